/*
 * Checks the save and print paths of PdfOutputService against a FakePlatform that records each
 * save and print request it receives. savePdf builds the report bytes and offers them under the
 * sheet's file name; the test then checks those bytes in the file at the path the fake gives back.
 * printReport hands an already laid-out report to the platform under the same name. The last test
 * paints a report onto a QPrinter set to PDF output and compares it with the report's own PDF,
 * using PdfReader and the pdfimages tool.
 */
#include "support/fake_platform.h"
#include "support/sheet_fixture.h"

#include "data/assessment_definitions.h"
#include "models/error.h"
#include "services/pdf/pdf_output_service.h"

#include "pdf_reader.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;
using namespace velmora::testing;
using namespace Qt::StringLiterals;

namespace {

// By the file-name rules these fields give De_Rossi_Maria_S2025.pdf: the blank becomes an
// underscore, and the season's S is taken off and put back.
AthleteSheet namedSheet()
{
    AthleteSheet sheet = emptySheet();
    testing::putField(sheet, keys::cognome, u"De Rossi"_s);
    testing::putField(sheet, keys::nome, u"Maria"_s);
    testing::putField(sheet, keys::stagione, u"S 2025"_s);
    return sheet;
}

} // namespace

class TestPdfOutput : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void savePdf_offersReportUnderItsName()
    {
        QTemporaryDir dir;
        FakePlatform platform;
        platform.savePath = dir.filePath(u"scelto.pdf"_s);
        // std::nullopt stands for no stored logo.
        PdfOutputService(platform).savePdf(namedSheet(), std::nullopt);
        QCOMPARE(platform.saveCalls.size(), 1);
        const auto &call = platform.saveCalls.first();
        QCOMPARE(call.title, u"Salva scheda atleta"_s);
        QCOMPARE(call.proposedName, u"De_Rossi_Maria_S2025.pdf"_s);
        QCOMPARE(call.extensions, QStringList { u"pdf"_s });
        QVERIFY(call.bytes.startsWith("%PDF-"));
        QFile written(*platform.savePath);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // The file at the chosen path holds exactly the bytes offered in the save request.
        QCOMPARE(written.readAll(), call.bytes);
    }

    // A cancelled dialog is no save: no path comes back to be reported as written.
    void savePdf_cancelledReportsNoPath()
    {
        FakePlatform platform;
        // savePath is never set here, so the fake answers the dialog with no path and savePdf must
        // return std::nullopt. The bytes were still built and offered first.
        QCOMPARE(PdfOutputService(platform).savePdf(namedSheet(), std::nullopt), std::nullopt);
        QCOMPARE(platform.saveCalls.size(), 1);
        QVERIFY(platform.saveCalls.first().bytes.startsWith("%PDF-"));
    }

    // A stored logo that does not decode costs the report its logo, not the report.
    void savePdf_leavesOutLogoThatIsNotAnImage()
    {
        QTemporaryDir dir;
        FakePlatform platform;
        platform.savePath = dir.filePath(u"scelto.pdf"_s);
        // These bytes do not decode as an image. The call still returns the chosen path, so the
        // save went through.
        QCOMPARE(PdfOutputService(platform).savePdf(namedSheet(), QByteArray("GIF89a?")), platform.savePath);
        QCOMPARE(platform.saveCalls.size(), 1);
        QVERIFY(platform.saveCalls.first().bytes.startsWith("%PDF"));
    }

    void savePdf_failedWriteIsReported()
    {
        QTemporaryDir dir;
        FakePlatform platform;
        // The folder "manca" is never created inside the temporary directory, so the write has to
        // fail.
        platform.savePath = dir.filePath(u"manca/scelto.pdf"_s);
        try {
            PdfOutputService(platform).savePdf(namedSheet(), std::nullopt);
            QFAIL("writing into a missing folder succeeded");
        } catch (const std::exception &error) {
            // The failure comes out as an exception, whose message errorMessage reads.
            QVERIFY(errorMessage(error).startsWith(u"Impossibile scrivere il file "_s));
        }
    }

    void printPdf_handsBytesUnderFileName_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("printed") << true;
        QTest::newRow("cancelled") << false;
    }
    void printPdf_handsBytesUnderFileName()
    {
        QFETCH(bool, accepted);
        FakePlatform platform;
        platform.printAccepted = accepted;
        // The report is laid out once through the static layOutReport, so its page count can be
        // compared with what reaches the printer.
        const pdf::PdfDocument report = PdfOutputService::layOutReport(namedSheet(), std::nullopt);
        const std::optional<QString> printed = PdfOutputService(platform).printReport(namedSheet(), report);
        QCOMPARE(printed.has_value(), accepted);
        QCOMPARE(platform.printCalls.size(), 1);
        QCOMPARE(platform.printCalls.first().first, u"De_Rossi_Maria_S2025.pdf"_s);
        // Printing must go straight to the platform's print call and never through the save
        // dialog.
        QVERIFY(platform.saveCalls.isEmpty());
        if (accepted) {
            // The second item of the recorded call is the PDF data handed to print, read back here
            // to count its pages.
            const PdfReader paper(platform.printCalls.first().second);
            QCOMPARE(paper.pageCount(), report.pageCount());
            QVERIFY(paper.page(0).contains(u"De Rossi"_s));
        }
    }

    // The printer gets the pages painted on it by the code that writes the PDF: full A4 pages,
    // text that stays text, no picture of each page; and only the pages chosen.
    void print_paintsTextNotPictures()
    {
        const pdf::PdfDocument report = PdfOutputService::layOutReport(namedSheet(), std::nullopt);
        QTemporaryDir dir;
        // A QPrinter in PdfFormat writes what is painted on it to a file, which PdfReader can read
        // back like any report.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(u"stampa.pdf"_s));
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setFullPage(true);
        // The two printed pages must match the written report's second and third pages, as the
        // loop below compares printed page p with written page p + 1.
        report.paint(printer, 1, 2);
        QFile file(printer.outputFileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray paper = file.readAll();
        const PdfReader printed(paper);
        const PdfReader written(report.toPdf());
        QCOMPARE(printed.pageCount(), 2);
        // A width of 595 pt is A4, so the full page was used.
        QVERIFY(printed.info(u"Page size"_s).startsWith(u"595"_s));
        for (int page = 0; page < 2; ++page)
            QCOMPARE(printed.page(page).simplified(), written.page(page + 1).simplified());
        // Only the application's mark in each footer: no page rendered as a picture.
        const QString images = runTool(u"pdfimages"_s, { u"-list"_s, printed.path() });
        // Matches one pdfimages -list row for a 192 × 192 image, the application's mark.
        static const QRegularExpression imageRow(
            u"^\\s*\\d+\\s+\\d+\\s+image\\s+192\\s+192\\s"_s, QRegularExpression::MultilineOption);
        QCOMPARE(images.count(imageRow), 2);
        // Six lines: the listing's two heading lines and two rows for each of the two printed
        // pages. Two of the rows are the mark matched above.
        QCOMPARE(images.count(u"\n"_s), 2 + 2 * 2);
        // A size cap as a further check that the pages went in as vector text, not as pictures.
        QVERIFY(paper.size() < 1024 * 1024);
    }
};

QTEST_MAIN(TestPdfOutput)
#include "tst_pdf_output.moc"
