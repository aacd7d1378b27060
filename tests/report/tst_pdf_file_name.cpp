/*
 * Checks how PDF export file names are built, first from one sheet's surname, name and season
 * fields and then for a set of sheets whose names must not clash. The single-sheet tests write
 * fields into an empty sheet and compare what pdfExportFileName returns. The other tests cover the
 * UTF-8 byte cap, the suffixes pdfExportFileNames adds to tell clashing names apart, missing
 * fields, and safeFilePart on its own. The summary helper fixes the name and season, so in the set
 * tests only the surname, date and id vary.
 */
#include "support/sheet_fixture.h"

#include "data/assessment_definitions.h"
#include "services/pdf/pdf_file_name.h"

#include <QTest>

using namespace velmora;
using namespace Qt::StringLiterals;

namespace {

// Every summary has nome Anna and stagione 2025, so its base name is Surname_Anna_S2025 and any
// clash depends only on the surname, the date and the id.
SheetSummary summary(const QString &id, const QString &surname, const QString &date)
{
    return SheetSummary { .id = id,
        .fields = { { keys::cognome, surname }, { keys::dataScheda, date }, { keys::nome, u"Anna"_s },
            { keys::stagione, u"2025"_s } } };
}

} // namespace

class TestPdfFileName : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rows pin the rules. Blanks and unsafe characters become underscores. One leading S or s
    // is taken off the season before a single S is put back in front. Each empty part falls back
    // to Cognome, Nome or xxxx.
    void fileName_followsSurnameNameSeason_data()
    {
        QTest::addColumn<QString>("cognome");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("stagione");
        QTest::addColumn<QString>("expected");
        // The S is taken off first, leaving " 2024/2025". That becomes 2024_2025 and gets its S
        // back: S2024_2025.
        QTest::newRow("spaces and slash")
            << u"De Rossi"_s << u"Maria Luisa"_s << u"S 2024/2025"_s << u"De_Rossi_Maria_Luisa_S2024_2025.pdf"_s;
        QTest::newRow("plain season") << u"Rossi"_s << u"Anna"_s << u"2025"_s << u"Rossi_Anna_S2025.pdf"_s;
        QTest::newRow("lower s") << u"Rossi"_s << u"Anna"_s << u"s2025"_s << u"Rossi_Anna_S2025.pdf"_s;
        QTest::newRow("upper S") << u"Rossi"_s << u"Anna"_s << u"S2025"_s << u"Rossi_Anna_S2025.pdf"_s;
        // The S of "Stagione" is taken off as the prefix and then put back, so the word comes out
        // whole.
        QTest::newRow("word Stagione") << u"Rossi"_s << u"Anna"_s << u"Stagione 2025"_s
                                       << u"Rossi_Anna_Stagione_2025.pdf"_s;
        // The blank keeps the S from being first, so it is not taken off. Trimming then leaves
        // S2025, and the added prefix gives SS2025.
        QTest::newRow("blank before S") << u"Rossi"_s << u"Anna"_s << u" S2025"_s << u"Rossi_Anna_SS2025.pdf"_s;
        QTest::newRow("all empty") << QString() << QString() << QString() << u"Cognome_Nome_Sxxxx.pdf"_s;
        // The slash turns into an underscore and the underscores are stripped from the ends, which
        // leaves nothing, so the surname falls back to Cognome.
        QTest::newRow("only unsafe") << u"/__"_s << u"Anna"_s << u"2025"_s << u"Cognome_Anna_S2025.pdf"_s;
        QTest::newRow("colons and stars") << u"Rossi"_s << u"a:b*c"_s << u"2025"_s << u"Rossi_a_b_c_S2025.pdf"_s;
        QTest::newRow("tab") << u"Rossi"_s << u"Anna\tMaria"_s << u"2025"_s << u"Rossi_Anna_Maria_S2025.pdf"_s;
        QTest::newRow("only S") << u"Rossi"_s << u"Anna"_s << u"S"_s << u"Rossi_Anna_Sxxxx.pdf"_s;
        // Once the S is taken off and the blanks are trimmed, nothing is left, so the season falls
        // back to xxxx.
        QTest::newRow("S and blanks only") << u"Rossi"_s << u"Anna"_s << u"s \t "_s << u"Rossi_Anna_Sxxxx.pdf"_s;
        // Only one leading S is taken off; the second stays part of the season.
        QTest::newRow("second S kept") << u"Rossi"_s << u"Anna"_s << u"SS25"_s << u"Rossi_Anna_SS25.pdf"_s;
        // A no-break space, an em space, an ideographic space and U+FEFF all count as blanks.
        // Inside a part they become an underscore; at the ends they are trimmed away.
        QTest::newRow("unicode spaces") << u"De\u00A0Rossi"_s << u"\u2003Anna\u3000"_s << u"2025\uFEFF"_s
                                        << u"De_Rossi_Anna_S2025.pdf"_s;
        QTest::newRow("accents kept") << u"Rossì"_s << u"Niccolò"_s << u"2025"_s << u"Rossì_Niccolò_S2025.pdf"_s;
        // A path climb such as "../" loses its dots, slash and the underscore it would leave
        // behind, so only x remains.
        QTest::newRow("leading dots") << u"../x"_s << u"Anna"_s << u"2025"_s << u"x_Anna_S2025.pdf"_s;
        QTest::newRow("hidden surname") << u".Rossi"_s << u"Anna"_s << u"2025"_s << u"Rossi_Anna_S2025.pdf"_s;
        QTest::newRow("only dots") << u"..."_s << u".."_s << u"2025"_s << u"Cognome_.._S2025.pdf"_s;
        QTest::newRow("every unsafe char")
            << u"a\\b/c:d*e?f\"g<h>i|j"_s << u"Anna"_s << u"2025"_s << u"a_b_c_d_e_f_g_h_i_j_Anna_S2025.pdf"_s;
    }
    void fileName_followsSurnameNameSeason()
    {
        QFETCH(QString, cognome);
        QFETCH(QString, nome);
        QFETCH(QString, stagione);
        QFETCH(QString, expected);
        // Starting from an empty sheet keeps fields other than the three set here out of the name.
        AthleteSheet sheet = testing::emptySheet();
        testing::putField(sheet, keys::cognome, cognome);
        testing::putField(sheet, keys::nome, nome);
        testing::putField(sheet, keys::stagione, stagione);
        QCOMPARE(pdfExportFileName(sheet), expected);
    }

    // start is the whole name without ".pdf". "à" takes 2 UTF-8 bytes: 125 × 2 + 4 = 254 bytes,
    // and one more letter would make 256. The emoji takes 4: 62 × 4 + 4 = 252, and one more would
    // make 256. The _Nome_Sxxxx tail is cut away along with the rest.
    void fileName_fitsTheFileSystemsLimit_data()
    {
        QTest::addColumn<QString>("cognome");
        QTest::addColumn<QString>("start");
        QTest::newRow("two-byte letters") << u"à"_s.repeated(300) << u"à"_s.repeated(125);
        QTest::newRow("four-byte letters") << u"😀"_s.repeated(100) << u"😀"_s.repeated(62);
    }
    void fileName_fitsTheFileSystemsLimit()
    {
        QFETCH(QString, cognome);
        QFETCH(QString, start);
        AthleteSheet sheet = testing::emptySheet();
        testing::putField(sheet, keys::cognome, cognome);
        const QString name = pdfExportFileName(sheet);
        // The cap counts UTF-8 bytes, not QString characters; one emoji is two UTF-16 units but
        // four bytes.
        QVERIFY(name.toUtf8().size() <= 255);
        QVERIFY(name.endsWith(u".pdf"_s));
        QCOMPARE(name.chopped(4), start); // cut between whole characters, as long as it fits
    }

    // In the last row, sheet 3's season turns into S2025_2025-01-07, the same as sheet 1's name
    // with its date added. So sheet 1 also takes its id, and sheet 3 takes its own date.
    void fileNames_setApartClashesBySheetAlone_data()
    {
        QTest::addColumn<QList<SheetSummary>>("sheets");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("no clash") << QList<SheetSummary> { summary(u"1"_s, u"Rossi"_s, u"2025-01-07"_s),
            summary(u"2"_s, u"Bianchi"_s, u"2025-01-07"_s) }
                                  << QStringList { u"Rossi_Anna_S2025.pdf"_s, u"Bianchi_Anna_S2025.pdf"_s };
        // Rossi and ROSSI count as a clash even though the letters differ in case, so both names
        // get their sheet date, each keeping its own case.
        QTest::newRow("dates tell apart") << QList<SheetSummary> {
            summary(u"1"_s, u"Rossi"_s, u"2025-01-07"_s), summary(u"2"_s, u"ROSSI"_s, u"2025-03-02"_s)
        } << QStringList { u"Rossi_Anna_S2025_2025-01-07.pdf"_s, u"ROSSI_Anna_S2025_2025-03-02.pdf"_s };
        // Sheets 1 and 2 share a date, so the date alone cannot tell them apart and each also
        // takes its id. Sheet 3 needs only its date.
        QTest::newRow("same date: ids too")
            << QList<SheetSummary> { summary(u"1"_s, u"Rossi"_s, u"2025-01-07"_s),
                   summary(u"2"_s, u"Rossi"_s, u"2025-01-07"_s), summary(u"3"_s, u"Rossi"_s, u"2025-03-02"_s) }
            << QStringList { u"Rossi_Anna_S2025_2025-01-07_1.pdf"_s, u"Rossi_Anna_S2025_2025-01-07_2.pdf"_s,
                   u"Rossi_Anna_S2025_2025-03-02.pdf"_s };
        // A season that spells another sheet's suffixed name moves that sheet on too.
        QTest::newRow("suffix meets a plain name")
            << QList<SheetSummary> { summary(u"1"_s, u"Rossi"_s, u"2025-01-07"_s),
                   summary(u"2"_s, u"Rossi"_s, u"2025-03-02"_s),
                   SheetSummary { .id = u"3"_s,
                       .fields = { { keys::cognome, u"Rossi"_s }, { keys::dataScheda, u"2024-12-01"_s },
                           { keys::nome, u"Anna"_s }, { keys::stagione, u"2025 2025-01-07"_s } } } }
            << QStringList { u"Rossi_Anna_S2025_2025-01-07_1.pdf"_s, u"Rossi_Anna_S2025_2025-03-02.pdf"_s,
                   u"Rossi_Anna_S2025_2025-01-07_2024-12-01.pdf"_s };
    }
    void fileNames_setApartClashesBySheetAlone()
    {
        QFETCH(QList<SheetSummary>, sheets);
        QFETCH(QStringList, names);
        QCOMPARE(pdfExportFileNames(sheets), names);
        // The order of the set changes nothing.
        QList<SheetSummary> reversed(sheets.crbegin(), sheets.crend());
        QStringList reversedNames = pdfExportFileNames(reversed);
        std::reverse(reversedNames.begin(), reversedNames.end());
        QCOMPARE(reversedNames, names);
    }

    void fileName_treatsMissingFieldsAsEmpty()
    {
        AthleteSheet sheet = testing::emptySheet();
        // With the field map cleared, each part reads as empty and takes the same placeholders as
        // the all-empty row.
        testing::edit(sheet, [](AthleteSheet::Init &parts) { parts.fields.clear(); });
        QCOMPARE(pdfExportFileName(sheet), u"Cognome_Nome_Sxxxx.pdf"_s);
    }

    // The order shown is: trim, turn each run of unsafe characters into one underscore, then strip
    // underscores from the ends. Underscores inside the text stay as they are.
    void safeFilePart_collapsesRunsAndStripsUnderscores_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("run of unsafe") << u"a :: b"_s << u"a_b"_s;
        QTest::newRow("own underscores stripped") << u"__a_b__"_s << u"a_b"_s;
        QTest::newRow("inner underscores kept") << u"a__b"_s << u"a__b"_s;
        QTest::newRow("trimmed first") << u"  a  "_s << u"a"_s;
        // U+0085, the next-line character, counts as whitespace for the trim.
        QTest::newRow("next-line trimmed") << u"\u0085a\u0085"_s << u"a"_s;
        // " ? " trims to "?", which becomes "_". Stripping the ends then leaves nothing, so the
        // fallback X is returned.
        QTest::newRow("fallback") << u" ? "_s << u"X"_s;
    }
    void safeFilePart_collapsesRunsAndStripsUnderscores()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(safeFilePart(text, u"X"_s), expected);
    }
};

QTEST_MAIN(TestPdfFileName)
#include "tst_pdf_file_name.moc"
