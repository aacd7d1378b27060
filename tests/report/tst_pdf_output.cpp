#include "support/fake_platform.h"
#include "support/sheet_fixture.h"

#include "data/assessment_definitions.h"
#include "models/error.h"
#include "services/pdf/pdf_output_service.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;
using namespace velmora::testing;
using namespace Qt::StringLiterals;

namespace {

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
        PdfOutputService(platform).savePdf(namedSheet(), std::nullopt);
        QCOMPARE(platform.saveCalls.size(), 1);
        const auto &call = platform.saveCalls.first();
        QCOMPARE(call.title, u"Salva scheda atleta"_s);
        QCOMPARE(call.proposedName, u"De_Rossi_Maria_S2025.pdf"_s);
        QCOMPARE(call.extensions, QStringList { u"pdf"_s });
        QVERIFY(call.bytes.startsWith("%PDF-"));
        QFile written(*platform.savePath);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), call.bytes);
    }

    // A cancelled dialog is no save: no path comes back to be reported as written.
    void savePdf_cancelledReportsNoPath()
    {
        FakePlatform platform;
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
        QCOMPARE(PdfOutputService(platform).savePdf(namedSheet(), QByteArray("GIF89a?")), platform.savePath);
        QCOMPARE(platform.saveCalls.size(), 1);
        QVERIFY(platform.saveCalls.first().bytes.startsWith("%PDF"));
    }

    void savePdf_failedWriteIsReported()
    {
        QTemporaryDir dir;
        FakePlatform platform;
        platform.savePath = dir.filePath(u"manca/scelto.pdf"_s);
        try {
            PdfOutputService(platform).savePdf(namedSheet(), std::nullopt);
            QFAIL("writing into a missing folder succeeded");
        } catch (const std::exception &error) {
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
        const QByteArray report = PdfOutputService::buildReport(namedSheet(), std::nullopt);
        QVERIFY(report.startsWith("%PDF-"));
        const std::optional<QString> printed = PdfOutputService(platform).printReport(namedSheet(), report);
        QCOMPARE(printed.has_value(), accepted);
        QCOMPARE(platform.printCalls.size(), 1);
        QCOMPARE(platform.printCalls.first().first, u"De_Rossi_Maria_S2025.pdf"_s);
        QCOMPARE(platform.printCalls.first().second, report);
        QVERIFY(platform.saveCalls.isEmpty());
    }
};

QTEST_MAIN(TestPdfOutput)
#include "tst_pdf_output.moc"
