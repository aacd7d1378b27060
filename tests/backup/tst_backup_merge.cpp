/*
 * Tests how an import merges a foreign backup into a database that already holds sheets. merge
 * seals a Json document and imports it under a chosen clock. It then reads back, in rowid order,
 * the sheets that were not there before, and maps each one to its id in the document by the
 * surname, name and date in its first field rows. If that count differs from what the import
 * reported, it aborts the test process. The tests use merge, column and storedSheets to check
 * which sheets were added or skipped, their new ids, authors, imported flags, child rows, settings
 * and times.
 */
#include "backup/backup_test_support.h"
#include "database/app_database.h"
#include "repositories/athlete_repository.h"
#include "repositories/technician_repository.h"
#include "services/backup/backup_service.h"
#include "support/fake_clock.h"
#include "support/sheet_fixture.h"
#include "support/test_database.h"

#include <QRegularExpression>
#include <QTest>

#include <SQLiteCpp/SQLiteCpp.h>

using namespace velmora;
using namespace Qt::StringLiterals;
using testing::Json;

namespace {

// Declared here because merge uses it before its definition.
QStringList column(const std::string &sql);

// What a merge did: the ids in the file of the sheets it added, in the order they went in, with
// the ids they were given; and how many it found present.
struct Merged {
    // Ids in the document of the added sheets, in rowid order.
    QStringList inserted;
    // Database ids given to those sheets, matching inserted index for index.
    QStringList newIds;
    // The number of sheets the import reported as already present.
    qsizetype skipped = 0;
};

// The sheet of `document` whose first field rows give these names and date.
QString backupIdOf(const Json &document, const QString &surname, const QString &name, const QString &date)
{
    // Returns the first sheet whose three key fields equal the given values exactly, or an empty
    // string if none does.
    for (const Json &sheet : document["athlete_sheets"]) {
        const std::string id = sheet["id"];
        QString values[3];
        bool found[3] = {};
        for (const Json &field : document["athlete_fields"]) {
            if (field["athlete_id"] != id)
                continue;
            const std::string key = field["field_key"];
            // Only the first row for each key counts, which matches the rule tested in
            // merge_sheetKeyTakesTheFirstFieldRow; other field keys get slot -1 and are ignored.
            const int slot = key == "cognome" ? 0 : key == "nome" ? 1 : key == "dataScheda" ? 2 : -1;
            if (slot >= 0 && !found[slot]) {
                found[slot] = true;
                values[slot] = QString::fromStdString(field["value"].get<std::string>());
            }
        }
        if (values[0] == surname && values[1] == name && values[2] == date)
            return QString::fromStdString(id);
    }
    return {};
}

// The default FakeClock lives until the full call expression ends, which is long enough for the
// import.
Merged merge(const Json &document, const Clock &clock = testing::FakeClock())
{
    // Ids present before the import, so that only the rows it adds are reported.
    const QStringList before = column("SELECT id FROM athlete_sheets");
    const MergeResult result = testing::importBytes(testing::seal(testing::text(document)), &clock);
    Merged merged;
    merged.skipped = result.present;
    // Rowid order gives insertion order, and correlated subqueries fetch each sheet's surname,
    // name and date.
    SQLite::Statement added(AppDatabase::instance().connection(),
        "SELECT id, (SELECT value FROM athlete_fields f WHERE f.athlete_id = s.id AND field_key = 'cognome'), "
        "(SELECT value FROM athlete_fields f WHERE f.athlete_id = s.id AND field_key = 'nome'), "
        "(SELECT value FROM athlete_fields f WHERE f.athlete_id = s.id AND field_key = 'dataScheda') "
        "FROM athlete_sheets s ORDER BY rowid");
    while (added.executeStep()) {
        const QString id = QString::fromUtf8(added.getColumn(0).getText());
        if (before.contains(id))
            continue;
        merged.newIds << id;
        merged.inserted << backupIdOf(document, QString::fromUtf8(added.getColumn(1).getText()),
            QString::fromUtf8(added.getColumn(2).getText()), QString::fromUtf8(added.getColumn(3).getText()));
    }
    // A mismatch stops the whole test process instead of failing one check.
    if (merged.inserted.size() != result.added)
        qFatal("the merge reported %lld sheets, the database holds %lld", qlonglong(result.added),
            qlonglong(merged.inserted.size()));
    return merged;
}

QStringList column(const std::string &sql)
{
    QStringList values;
    SQLite::Statement query(AppDatabase::instance().connection(), sql);
    while (query.executeStep())
        values << QString::fromUtf8(query.getColumn(0).getText());
    return values;
}

struct StoredSheet {
    QString id;
    QString authorFirst;
    QString authorLast;
    // Stays -1 until it is read from is_imported.
    int imported = -1;
};

QList<StoredSheet> storedSheets()
{
    QList<StoredSheet> sheets;
    SQLite::Statement query(AppDatabase::instance().connection(),
        "SELECT id, author_first_name, author_last_name, is_imported FROM athlete_sheets "
        "ORDER BY rowid");
    while (query.executeStep()) {
        sheets.append(
            { QString::fromUtf8(query.getColumn(0).getText()), QString::fromUtf8(query.getColumn(1).getText()),
                QString::fromUtf8(query.getColumn(2).getText()), query.getColumn(3).getInt() });
    }
    return sheets;
}

// Removes both author names from every sheet, so the import has to fill them in.
Json withoutAuthor(Json document)
{
    for (Json &sheet : document["athlete_sheets"]) {
        sheet.erase("author_first_name");
        sheet.erase("author_last_name");
    }
    return document;
}

} // namespace

// Merge tests. Each slot starts from its own database and drives imports through merge or
// importBytes.
class TestBackupMerge : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Importing the database's own export finds all four sheets present, including the sheet that
    // was stamped with the technician afterwards. No row changes.
    void merge_ownExportInsertsNothing()
    {
        testing::TestDatabase file;
        for (int seed = 1; seed <= 3; ++seed)
            AthleteRepository().save(testing::fullSheet(seed, 128));
        AthleteRepository().save(testing::emptySheet());
        TechnicianRepository().save({ u"Laura"_s, u"Bianchi"_s }); // stamps the sheet without author
        const QByteArray before = testing::databaseSnapshot();
        const MergeResult result = testing::importBytes(testing::exportBytes());
        QCOMPARE(result.added, 0);
        QCOMPARE(result.present, 4);
        QCOMPARE(testing::databaseSnapshot(), before);
    }

    // What a merge reports: the sheets it added with their new ids, in the order of the file,
    // and the ids in the file of those it skipped.
    void merge_reportsWhatItDid_data()
    {
        QTest::addColumn<QStringList>("local"); // "surname/name/date" stored before
        QTest::addColumn<QStringList>("backup"); // "id:surname/name/date"
        QTest::addColumn<QStringList>("inserted"); // backup ids
        QTest::addColumn<QStringList>("skipped"); // backup ids
        QTest::newRow("empty backup") << QStringList() << QStringList() << QStringList() << QStringList();
        QTest::newRow("all new") << QStringList { u"Blu/Bruno/2025-01-01"_s }
                                 << QStringList { u"a:Neri/Ada/2025-02-01"_s, u"b:Rossi/Mario/2025-02-01"_s }
                                 << QStringList { u"a"_s, u"b"_s } << QStringList();
        // Matching ignores letter case, so a lower-case surname and an upper-case name still match
        // the stored sheet and both file sheets are skipped.
        QTest::newRow("all duplicates") << QStringList { u"Neri/Ada/2025-02-01"_s, u"Rossi/Mario/2025-02-01"_s }
                                        << QStringList { u"b:rossi/MARIO/2025-02-01"_s, u"a:Neri/Ada/2025-02-01"_s }
                                        << QStringList() << QStringList { u"b"_s, u"a"_s };
        // The same names with a different date count as a different sheet, so b is added alongside
        // c.
        QTest::newRow("mixed") << QStringList { u"Neri/Ada/2025-02-01"_s }
                               << QStringList { u"a:Neri/Ada/2025-02-01"_s, u"b:Neri/Ada/2025-03-01"_s,
                                      u"c:Blu/Bruno/2025-02-01"_s }
                               << QStringList { u"b"_s, u"c"_s } << QStringList { u"a"_s };
        // Within one file, c matches a despite surrounding spaces and case, and d repeats b, so
        // only the first sheet of each pair is added.
        QTest::newRow("duplicates within the file")
            << QStringList()
            << QStringList { u"a:Neri/Ada/2025-02-01"_s, u"b:Blu/Bruno/2025-02-01"_s, u"c: neri /ada/2025-02-01"_s,
                   u"d:Blu/Bruno/2025-02-01"_s }
            << QStringList { u"a"_s, u"b"_s } << QStringList { u"c"_s, u"d"_s };
    }
    void merge_reportsWhatItDid()
    {
        QFETCH(QStringList, local);
        QFETCH(QStringList, backup);
        QFETCH(QStringList, inserted);
        QFETCH(QStringList, skipped);
        testing::TestDatabase file;
        Json localDocument = testing::emptyDocument();
        // Local sheets are stored through a merge of their own document, so they are already
        // present before the measured merge runs.
        for (qsizetype i = 0; i < local.size(); ++i) {
            const QStringList parts = local[i].split(u'/');
            testing::addSheet(localDocument, "local" + std::to_string(i), parts[0].toStdString(),
                parts[1].toStdString(), parts[2].toStdString());
        }
        merge(localDocument);
        Json document = testing::emptyDocument();
        for (const QString &entry : backup) {
            const QString id = entry.section(u':', 0, 0);
            const QStringList parts = entry.section(u':', 1).split(u'/');
            testing::addSheet(
                document, id.toStdString(), parts[0].toStdString(), parts[1].toStdString(), parts[2].toStdString());
        }

        // A fixed clock value. New ids are import_ followed by that value and the zero-based count
        // of inserted sheets, so the first is import_1736245800123456_0.
        testing::FakeClock clock(1'736'245'800'123'456LL);
        const Merged result = merge(document, clock);
        for (qsizetype i = 0; i < result.newIds.size(); ++i)
            QCOMPARE(result.newIds[i], u"import_1736245800123456_%1"_s.arg(i));
        QCOMPARE(result.inserted, inserted);
        // Only the skipped count is compared; the ids listed in the data show which file sheets
        // those are.
        QCOMPARE(result.skipped, skipped.size());
    }

    // Two sheets for the same names on different dates are both added. Importing the same file
    // again adds nothing and changes no row.
    void merge_sameForeignFileTwiceInsertsOnce()
    {
        testing::TestDatabase file;
        Json document = testing::emptyDocument();
        testing::addSheet(document, "1", "Rossi", "Mario", "2025-01-07", "Marco", "Verdi");
        testing::addSheet(document, "2", "Rossi", "Mario", "2025-03-07", "Marco", "Verdi");
        QCOMPARE(merge(document).inserted.size(), 2);
        const QByteArray afterFirst = testing::databaseSnapshot();
        QCOMPARE(merge(document).inserted.size(), 0);
        QCOMPARE(testing::databaseSnapshot(), afterFirst);
    }

    void merge_sameSheetTwiceInOneFileInsertsTheFirst_data()
    {
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("authorLast");
        QTest::newRow("identical") << u"Rossi"_s << u"Mario"_s << u"Verdi"_s;
        QTest::newRow("case and spaces") << u"  ROSSI "_s << u"mario\t"_s << u" verdi"_s;
        QTest::newRow("accented capitals") << u"ROSSÌ"_s << u"MARIO"_s << u"VERDI"_s;
    }
    // The second sheet differs from the first only in the case or spacing of its surname, name and
    // author last name, and in its assessment notes. Only the first is inserted, as shown by the
    // notes still holding the fixture's ok.
    void merge_sameSheetTwiceInOneFileInsertsTheFirst()
    {
        QFETCH(QString, surname);
        QFETCH(QString, name);
        QFETCH(QString, authorLast);
        testing::TestDatabase file;
        Json document = testing::emptyDocument();
        testing::addSheet(
            document, "1", surname == u"ROSSÌ"_s ? "Rossì" : "Rossi", "Mario", "2025-01-07", "Marco", "Verdi");
        testing::addSheet(
            document, "2", surname.toStdString(), name.toStdString(), "2025-01-07", "Marco", authorLast.toStdString());
        document["assessments"][1]["notes"] = "seconda";
        QCOMPARE(merge(document).inserted.size(), 1);
        QCOMPARE(column("SELECT notes FROM assessments"), QStringList { u"ok"_s });
    }

    void merge_marksSheetsOfOtherTechnicians_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<int>("inFile");
        QTest::addColumn<int>("imported");
        QTest::newRow("own") << u"Laura"_s << u"Bianchi"_s << 1 << 0;
        QTest::newRow("own, case and spaces") << u" laura "_s << u"BIANCHI"_s << 0 << 0;
        QTest::newRow("other last name") << u"Laura"_s << u"Bianchini"_s << 0 << 1;
        QTest::newRow("other first name") << u"Marco"_s << u"Bianchi"_s << 0 << 1;
        QTest::newRow("names swapped") << u"Bianchi"_s << u"Laura"_s << 1 << 1;
    }
    // With a local technician stored, is_imported is set from the author and not from the file.
    // Own sheets get 0 even when the file says 1, matching ignores case and spaces, swapped names
    // count as another technician, and the names are stored as the file wrote them.
    void merge_marksSheetsOfOtherTechnicians()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(int, inFile);
        QFETCH(int, imported);
        testing::TestDatabase file;
        testing::storeLocalTechnician(u"Laura"_s, u"Bianchi"_s);
        Json document = testing::emptyDocument();
        testing::addSheet(document, "1", "Rossi", "Mario", "2025-01-07", first.toStdString(), last.toStdString());
        document["athlete_sheets"][0]["is_imported"] = inFile;
        QCOMPARE(merge(document).inserted.size(), 1);
        const StoredSheet stored = storedSheets().first();
        QCOMPARE(stored.imported, imported);
        QCOMPARE(stored.authorFirst, first);
        QCOMPARE(stored.authorLast, last);
    }

    // Without an author, a sheet takes the backup technician's names. A null first name takes the
    // technician's first name but keeps the file's last name. A blank technician keeps its blank
    // first name and gets Tecnico non indicato as last name. With no technician at all, the first
    // name is left empty. A blank author keeps its blank first name and gets the placeholder, even
    // when a technician is given.
    void merge_fillsMissingAuthors_data()
    {
        QTest::addColumn<Json>("document");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        Json base = testing::emptyDocument();
        testing::addSheet(base, "1", "Rossi", "Mario", "2025-01-07");
        Json withTechnician = withoutAuthor(base);
        testing::setBackupTechnician(withTechnician, "Gino", "Neri");
        QTest::newRow("backup technician") << withTechnician << u"Gino"_s << u"Neri"_s;
        Json nullAuthor = base;
        nullAuthor["athlete_sheets"][0]["author_first_name"] = nullptr;
        nullAuthor["athlete_sheets"][0]["author_last_name"] = "Rosa";
        testing::setBackupTechnician(nullAuthor, "Gino", "Neri");
        QTest::newRow("null first name") << nullAuthor << u"Gino"_s << u"Rosa"_s;
        Json blankTechnician = withoutAuthor(base);
        testing::setBackupTechnician(blankTechnician, "  ", "");
        QTest::newRow("blank technician") << blankTechnician << u"  "_s << u"Tecnico non indicato"_s;
        QTest::newRow("no technician") << withoutAuthor(base) << QString() << u"Tecnico non indicato"_s;
        Json blankAuthor = base;
        blankAuthor["athlete_sheets"][0]["author_first_name"] = " ";
        blankAuthor["athlete_sheets"][0]["author_last_name"] = "";
        testing::setBackupTechnician(blankAuthor, "Gino", "Neri");
        QTest::newRow("blank author") << blankAuthor << u" "_s << u"Tecnico non indicato"_s;
    }
    void merge_fillsMissingAuthors()
    {
        QFETCH(Json, document);
        QFETCH(QString, first);
        QFETCH(QString, last);
        // No local technician is stored, so every sheet in these rows is marked imported.
        testing::TestDatabase file;
        QCOMPARE(merge(document).inserted.size(), 1);
        const StoredSheet stored = storedSheets().first();
        QCOMPARE(stored.authorFirst, first);
        QCOMPARE(stored.authorLast, last);
        QCOMPARE(stored.imported, 1);
        // Stored with the names it was given, it is recognised on the next import.
        QCOMPARE(merge(document).inserted.size(), 0);
    }

    // The suffix counts inserted sheets, not positions in the file. a-again is skipped as a
    // duplicate of a, so b, third in the file, gets _1.
    void merge_identifiersCountInsertedSheets()
    {
        testing::TestDatabase file;
        Json document = testing::emptyDocument();
        testing::addSheet(document, "a", "Neri", "Ada", "2025-02-01");
        testing::addSheet(document, "a-again", "neri", "ada", "2025-02-01");
        testing::addSheet(document, "b", "Blu", "Bruno", "2025-02-01");
        QCOMPARE(merge(document).inserted.size(), 2);
        const QList<StoredSheet> stored = storedSheets();
        QCOMPARE(stored.size(), 2);
        // Sixteen digits for the clock value, followed by the insertion index.
        const QRegularExpression first(u"^import_\\d{16}_0$"_s);
        const QRegularExpression second(u"^import_\\d{16}_1$"_s);
        QVERIFY2(first.match(stored[0].id).hasMatch(), qPrintable(stored[0].id));
        QVERIFY2(second.match(stored[1].id).hasMatch(), qPrintable(stored[1].id));
        // The second stored sheet's child rows come from b, so its nome is Bruno.
        QCOMPARE(column("SELECT value FROM athlete_fields WHERE athlete_id = '" + stored[1].id.toStdString()
                     + "' AND field_key = 'nome'"),
            QStringList { u"Bruno"_s });
    }

    // The same names and date with different authors make two separate sheets.
    void merge_differentAuthorsAreDifferentSheets()
    {
        testing::TestDatabase file;
        Json document = testing::emptyDocument();
        testing::addSheet(document, "1", "Rossi", "Mario", "2025-01-07", "Laura", "Bianchi");
        // The copied row keeps the id 1, so both sheet rows in the file share it.
        Json other = document["athlete_sheets"][0];
        other["author_first_name"] = "Marco";
        other["author_last_name"] = "Verdi";
        document["athlete_sheets"].push_back(other);
        QCOMPARE(merge(document).inserted.size(), 2);
        // Both rows carry the old identifier "1": each new sheet gets all its child rows.
        QCOMPARE(column("SELECT count(*) FROM athlete_fields GROUP BY athlete_id"), (QStringList { u"3"_s, u"3"_s }));
        QCOMPARE(column("SELECT count(*) FROM assessments GROUP BY athlete_id"), (QStringList { u"1"_s, u"1"_s }));
    }

    void merge_sheetKeyTakesTheFirstFieldRow()
    {
        testing::TestDatabase file;
        Json document = testing::emptyDocument();
        testing::addSheet(document, "1", "Rossi", "Mario", "2025-01-07");
        QCOMPARE(merge(document).inserted.size(), 1);
        // The same sheet again, with a second surname row that would fail if it were inserted.
        document["athlete_fields"].push_back(
            { { "athlete_id", "1" }, { "field_key", "cognome" }, { "value", "Verdi" } });
        QCOMPARE(merge(document).inserted.size(), 0);
    }

    // A sheet's field rows are copied in the order they appear in the file. Rows that point at no
    // sheet in the file, whether by an unknown id or by a number, are dropped.
    void merge_copiesChildRowsOfItsSheetInDocumentOrder()
    {
        testing::TestDatabase file;
        Json document = testing::emptyDocument();
        testing::addSheet(document, "a", "Neri", "Ada", "2025-02-01");
        testing::addSheet(document, "b", "Blu", "Bruno", "2025-02-01");
        Json &fields = document["athlete_fields"];
        fields.push_back({ { "athlete_id", "a" }, { "field_key", "zeta" }, { "value", "1" } });
        fields.push_back({ { "athlete_id", "b" }, { "field_key", "beta" }, { "value", "2" } });
        fields.push_back({ { "athlete_id", "a" }, { "field_key", "alfa" }, { "value", "3" } });
        fields.push_back({ { "athlete_id", "nessuna" }, { "field_key", "x" }, { "value", "4" } });
        fields.push_back({ { "athlete_id", 7 }, { "field_key", "y" }, { "value", "5" } });
        QCOMPARE(merge(document).inserted.size(), 2);
        const QString a = storedSheets().first().id;
        QCOMPARE(
            column("SELECT field_key FROM athlete_fields WHERE athlete_id = '" + a.toStdString() + "' ORDER BY rowid"),
            (QStringList { u"cognome"_s, u"nome"_s, u"dataScheda"_s, u"zeta"_s, u"alfa"_s }));
        // Nine rows: three key fields for each sheet, plus zeta, alfa and beta.
        QCOMPARE(column("SELECT count(*) FROM athlete_fields"), QStringList { u"9"_s });
        // No copied row keeps an id from the file; every one points at an import_ id.
        QCOMPARE(
            column("SELECT count(*) FROM athlete_fields WHERE athlete_id NOT LIKE 'import_%'"), QStringList { u"0"_s });
    }

    // Settings in the file leave the local settings and their order unchanged, whether they hold
    // different values, empty values or unknown keys.
    void merge_leavesSettingsUntouched()
    {
        testing::TestDatabase file;
        testing::storeLocalTechnician(u"Laura"_s, u"Bianchi"_s);
        AppDatabase::instance().connection().exec(
            "INSERT INTO settings VALUES ('theme_mode', 'dark'), ('branding_organization', 'Arcieri Roma'), "
            "('branding_logo', 'iVBORw0KGgo=')");
        const QStringList before = column("SELECT setting_key || '=' || value FROM settings ORDER BY rowid");
        Json document = testing::emptyDocument();
        testing::addSheet(document, "1", "Rossi", "Mario", "2025-01-07");
        testing::setBackupTechnician(document, "Gino", "Neri");
        for (const auto &[key, value] : { std::pair { "theme_mode", "light" }, { "branding_organization", "Altro" },
                 { "branding_logo", "" }, { "sconosciuta", "x" } })
            document["settings"].push_back({ { "setting_key", key }, { "value", value } });
        QCOMPARE(merge(document).inserted.size(), 1);
        QCOMPARE(column("SELECT setting_key || '=' || value FROM settings ORDER BY rowid"), before);
    }

    // Created and updated times are stored exactly as the file wrote them, one with six decimals
    // and one with three, and are not replaced by the import time.
    void merge_keepsTheTimesOfTheFile()
    {
        testing::TestDatabase file;
        AthleteRepository().save(testing::fullSheet(1)); // updated in 2023
        Json document = testing::emptyDocument();
        testing::addSheet(document, "1", "Rossi", "Mario", "2025-01-07");
        document["athlete_sheets"][0]["created_at"] = "2026-05-01T08:00:00.000001";
        document["athlete_sheets"][0]["updated_at"] = "2026-05-02T09:00:00.000";
        QCOMPARE(merge(document).inserted.size(), 1);
        const QList<AthleteSheet> sheets = AthleteRepository().findAll();
        QCOMPARE(sheets.first().createdAt().toString(), u"2026-05-01T08:00:00.000001"_s);
        QCOMPARE(sheets.first().updatedAt().toString(), u"2026-05-02T09:00:00.000"_s);
        QCOMPARE(sheets.first().displayName(), u"Rossi Mario"_s);
    }
};

QTEST_GUILESS_MAIN(TestBackupMerge)
#include "tst_backup_merge.moc"
