/*
 * Tests that previewing a backup reports, for each athlete, how many sheets it would add or find
 * already present, and that these counts match the import that follows. Each case builds the local
 * database by importing one generated document, then encrypts a second document, previews it and
 * imports it. The preview must leave both the database rows and its files on disk unchanged.
 * Namesake cases check that the preview notes a same-named athlete with another birth date or
 * card, and that the import then keeps two athletes. Further cases cover a damaged file failing
 * without writes, and an export of chosen sheet ids reimporting exactly those sheets into an empty
 * database.
 */
#include "backup/backup_test_support.h"
#include "backup/vlm_backup_codec.h"
#include "data/assessment_definitions.h"
#include "database/app_database.h"
#include "models/athlete_groups.h"
#include "repositories/athlete_repository.h"
#include "services/backup/backup_service.h"
#include "support/fake_clock.h"
#include "support/sheet_fixture.h"
#include "support/test_database.h"

#include <QCryptographicHash>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

#include <SQLiteCpp/SQLiteCpp.h>

using namespace velmora;
using namespace Qt::StringLiterals;
using testing::Json;

namespace {

// "id:Surname/Name/date", with "/AuthorLast" when not the default author.
void addSheets(Json &document, const QStringList &entries)
{
    // The id is the text before the first colon, and the rest splits on slashes.
    // "c:Neri/Ada/2025-02-01/Verdi" gives id c, surname Neri, name Ada, that date and author Laura
    // Verdi, while an entry with three parts keeps author Laura Bianchi. Spaces and case pass
    // through unchanged, so rows can test how the merge matches names.
    for (const QString &entry : entries) {
        const QStringList parts = entry.section(u':', 1).split(u'/');
        testing::addSheet(document, entry.section(u':', 0, 0).toStdString(), parts[0].toStdString(),
            parts[1].toStdString(), parts[2].toStdString(), "Laura",
            parts.size() > 3 ? parts[3].toStdString() : "Bianchi");
    }
}

// "Name (authors): added/present", each athlete's sheets being the two together.
QStringList described(const ImportPreview &preview)
{
    QStringList lines;
    for (const AthleteImport &athlete : preview.athletes) {
        // An extra line appears only when added and present do not sum to the athlete's sheets, so
        // a mismatch makes the comparison with the expected lines fail and shows the total.
        if (athlete.added + athlete.present != athlete.sheets)
            lines << u"%1: %2 schede"_s.arg(athlete.name).arg(athlete.sheets);
        lines << u"%1 (%2): %3/%4"_s.arg(athlete.name, athlete.authors.join(u", "_s))
                     .arg(athlete.added)
                     .arg(athlete.present);
    }
    return lines;
}

// The database file and its log as bytes on disk, and the count of commits another
// connection has seen: equal states mean nothing was written, committed or not.
struct DiskState {
    QByteArray hash;
    qint64 size = 0;
    int dataVersion = 0;
    friend bool operator==(const DiskState &, const DiskState &) = default;
};

DiskState diskState(const QString &path, SQLite::Database &observer)
{
    DiskState state;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The write-ahead log beside the database is hashed too, since a commit may sit there before
    // reaching the main file. A file that does not open adds nothing, so an absent log and an
    // empty one hash alike.
    for (const QString &file : { path, path + u"-wal"_s }) {
        QFile f(file);
        if (f.open(QIODevice::ReadOnly)) {
            hash.addData(&f);
            state.size += f.size();
        }
    }
    state.hash = hash.result();
    // data_version on the observer connection changes when another connection commits, which
    // catches a commit that leaves the files' bytes as they were.
    state.dataVersion = observer.execAndGet("PRAGMA data_version").getInt();
    return state;
}

} // namespace

class TestBackupPreview : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Test mode makes QStandardPaths resolve to test locations, so the user's real data is never
    // touched.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The preview's counts are those of the import that follows, and until then nothing
    // reaches the disk.
    void preview_countsWhatTheMergeThenDoes_data()
    {
        // Each entry is parsed by addSheets. The athletes column holds the lines described()
        // should produce, in preview order.
        QTest::addColumn<QStringList>("local"); // "id:Surname/Name/date[/AuthorLast]" stored before
        QTest::addColumn<QStringList>("backup");
        QTest::addColumn<QStringList>("athletes");
        QTest::newRow("all new") << QStringList { u"l1:Blu/Bruno/2025-01-01"_s }
                                 << QStringList { u"a:Neri/Ada/2025-02-01"_s, u"b:Neri/Ada/2025-03-01"_s }
                                 << QStringList { u"Neri Ada (Bianchi Laura): 2/0"_s };
        // Names match regardless of case: the backup's "neri/ADA" meets the local "Neri/Ada", and
        // the athlete is listed with the spelling of the backup's first sheet.
        QTest::newRow("all present") << QStringList { u"l1:Neri/Ada/2025-02-01"_s, u"l2:Neri/Ada/2025-03-01"_s }
                                     << QStringList { u"a:neri/ADA/2025-02-01"_s, u"b:Neri/Ada/2025-03-01"_s }
                                     << QStringList { u"neri ADA (Bianchi Laura): 0/2"_s };
        // Sheet c has the date of a present sheet but another author, so it counts as added: 2
        // added (b, c) and 1 present (a).
        QTest::newRow("mixed") << QStringList { u"l1:Neri/Ada/2025-02-01"_s }
                               << QStringList { u"a:Neri/Ada/2025-02-01"_s, u"b:Neri/Ada/2025-03-01"_s,
                                      u"c:Neri/Ada/2025-02-01/Verdi"_s }
                               << QStringList { u"Neri Ada (Bianchi Laura, Verdi Laura): 2/1"_s };
        // Surrounding spaces and case are ignored within the file too: the first of the three
        // equal sheets is added and the other two count as present.
        QTest::newRow("duplicates inside the file")
            << QStringList()
            << QStringList { u"a:Neri/Ada/2025-02-01"_s, u"b: neri /ada/2025-02-01"_s, u"c:Neri/Ada/2025-02-01"_s }
            << QStringList { u"Neri Ada (Bianchi Laura): 1/2"_s };
        QTest::newRow("two athletes") << QStringList { u"l1:Blu/Bruno/2025-01-01"_s }
                                      << QStringList { u"a:Blu/Bruno/2025-01-01"_s, u"b:Neri/Ada/2025-02-01/Verdi"_s,
                                             u"c:Blu/Bruno/2025-04-01"_s }
                                      << QStringList { u"Blu Bruno (Bianchi Laura): 1/1"_s,
                                             u"Neri Ada (Verdi Laura): 1/0"_s };
        // With no sheets in the backup, no athlete is listed.
        QTest::newRow("empty backup") << QStringList { u"l1:Blu/Bruno/2025-01-01"_s } << QStringList() << QStringList();
    }
    void preview_countsWhatTheMergeThenDoes()
    {
        QFETCH(QStringList, local);
        QFETCH(QStringList, backup);
        QFETCH(QStringList, athletes);
        testing::TestDatabase file;
        Json localDocument = testing::emptyDocument();
        addSheets(localDocument, local);
        const testing::FakeClock clock;
        // The local sheets are written by a real import, so the preview meets data stored the way
        // the merge stores it.
        testing::importBytes(testing::seal(testing::text(localDocument)), &clock);
        Json document = testing::emptyDocument();
        addSheets(document, backup);
        // The backup is sealed with the plain codec, with no password.
        const QByteArray sealed = VlmBackupCodec().encrypt(testing::text(document));

        // The observer is a separate connection opened before the preview, so its data_version
        // sees any commit the preview makes.
        SQLite::Database observer(file.path().toStdString());
        const DiskState before = diskState(file.path(), observer);
        const QByteArray rows = testing::databaseSnapshot();
        const ImportPreview preview = testing::previewBytes(sealed);
        // Both checks are needed: the snapshot compares rows, while the disk state catches a write
        // or commit that leaves the rows as they were.
        QCOMPARE(testing::databaseSnapshot(), rows);
        QCOMPARE(diskState(file.path(), observer), before);

        QCOMPARE(described(preview), athletes);
        const MergeResult merged = testing::importBytes(sealed);
        // preview.sheets counts every sheet in the file, duplicates included. Added and present
        // must equal what the import then reports.
        QCOMPARE(preview.sheets, backup.size());
        QCOMPARE(preview.added, merged.added);
        QCOMPARE(preview.present, merged.present);
    }

    // An athlete of the file whose name a local one has, but who is someone else (another birth
    // date, another card): said in the preview, and after the import the two stand apart.
    void preview_marksNamesakes_data()
    {
        QTest::addColumn<QString>("localBirth");
        QTest::addColumn<QString>("localCard");
        QTest::addColumn<QString>("incomingBirth");
        QTest::addColumn<QString>("incomingCard");
        QTest::addColumn<QString>("note");
        QTest::addColumn<int>("athletesAfter");
        // The expected notes are the preview's exact text; an empty note means no namesake.
        const QString birth = u"Omonimo: stesso nome, data di nascita diversa"_s;
        const QString card = u"Omonimo: stesso nome, tessera diversa"_s;
        QTest::newRow("other birth date") << u"1984-03-05"_s << QString() << u"2007-06-01"_s << QString() << birth << 2;
        // "5/3/1984" is read as the local 1984-03-05, so there is no namesake and one athlete
        // after the import.
        QTest::newRow("birth date typed otherwise")
            << u"1984-03-05"_s << QString() << u"5/3/1984"_s << QString() << QString() << 1;
        QTest::newRow("same birth date") << u"1984-03-05"_s << QString() << u"1984-03-05"_s << QString() << QString()
                                         << 1;
        // A birth date on one side only is no conflict: no note, one athlete.
        QTest::newRow("birth date only here")
            << u"1984-03-05"_s << QString() << QString() << QString() << QString() << 1;
        QTest::newRow("other card") << QString() << u"FT-1"_s << QString() << u"FT-2"_s << card << 2;
        // A differing card makes a namesake even when the birth dates agree.
        QTest::newRow("other card, same birth date")
            << u"1984-03-05"_s << u"FT-1"_s << u"1984-03-05"_s << u"FT-2"_s << card << 2;
    }
    void preview_marksNamesakes()
    {
        QFETCH(QString, localBirth);
        QFETCH(QString, localCard);
        QFETCH(QString, incomingBirth);
        QFETCH(QString, incomingCard);
        QFETCH(QString, note);
        QFETCH(int, athletesAfter);
        // Adds the birth date and card as athlete_fields rows under the sheet's id, only for
        // non-empty values, so an empty column leaves that field absent.
        const auto marked = [](Json &document, const std::string &id, const QString &birth, const QString &card) {
            if (!birth.isEmpty())
                document["athlete_fields"].push_back(
                    { { "athlete_id", id }, { "field_key", "dataNascita" }, { "value", birth.toStdString() } });
            if (!card.isEmpty())
                document["athlete_fields"].push_back(
                    { { "athlete_id", id }, { "field_key", "idAtleta" }, { "value", card.toStdString() } });
        };
        testing::TestDatabase file;
        Json local = testing::emptyDocument();
        testing::addSheet(local, "l1", "Rossi", "Mario", "2025-01-07");
        marked(local, "l1", localBirth, localCard);
        testing::importBytes(testing::seal(testing::text(local)));
        Json document = testing::emptyDocument();
        // The incoming sheet has the local name in other case and another author, so only birth
        // date and card can set the two apart.
        testing::addSheet(document, "a", "ROSSI", "mario", "2025-03-01", "Marco", "Verdi");
        marked(document, "a", incomingBirth, incomingCard);
        const QByteArray sealed = testing::seal(testing::text(document));

        const ImportPreview preview = testing::previewBytes(sealed);
        QCOMPARE(preview.athletes.size(), 1);
        QCOMPARE(preview.athletes.first().namesake, note);
        testing::importBytes(sealed);
        // Athletes are counted after grouping the stored summaries, so two means the import kept
        // the namesake separate.
        QCOMPARE(athletes::group(AthleteRepository().summaries()).size(), athletesAfter);
    }

    void preview_ofDamagedFile_failsAndWritesNothing()
    {
        testing::TestDatabase file;
        const QByteArray rows = testing::databaseSnapshot();
        QByteArray sealed = VlmBackupCodec().encrypt(testing::text(testing::emptyDocument()));
        // Flipping the lowest bit of the last byte is enough to make the file fail.
        sealed[sealed.size() - 1] = char(sealed.back() ^ 1);
        const QString failure = testing::failureOf([&] { testing::previewBytes(sealed); });
        QCOMPARE(failure, u"File VLM danneggiato o non autentico"_s);
        QCOMPARE(testing::databaseSnapshot(), rows);
    }

    // A backup of some sheets is a backup like any other: imported into an empty database
    // it gives exactly those sheets, photos and all.
    void exportOfSomeSheets_importsExactlyThose_data()
    {
        QTest::addColumn<QList<int>>("chosen"); // positions among the stored sheets
        QTest::newRow("one athlete") << QList<int> { 0, 1 };
        QTest::newRow("one sheet") << QList<int> { 1 };
        QTest::newRow("sheets of two athletes") << QList<int> { 0, 2 };
        QTest::newRow("none") << QList<int> {};
    }
    void exportOfSomeSheets_importsExactlyThose()
    {
        QFETCH(QList<int>, chosen);
        QList<AthleteSheet> stored { testing::fullSheet(1, 300), testing::fullSheet(2, 500), testing::fullSheet(3) };
        // The first two are of one athlete.
        testing::putField(stored[1], keys::cognome, stored[0].field(keys::cognome));
        testing::putField(stored[1], keys::nome, stored[0].field(keys::nome));
        QStringList ids;
        // Positions become the ids to export; "one athlete" picks 0 and 1, which share a name.
        for (int i : chosen)
            ids << stored[i].id();
        QByteArray sealed;
        {
            testing::TestDatabase source;
            testing::storeLocalTechnician(u"Laura"_s, u"Bianchi"_s);
            for (const AthleteSheet &sheet : stored)
                AthleteRepository().save(sheet);
            // The extra id belongs to no stored sheet, and the sheetCount check below shows the
            // export skips it rather than failing. The source database goes out of scope before
            // the target one is created.
            sealed = testing::exportBytes(ids + QStringList { u"nessuna"_s });
        }
        // With nothing chosen, the export still yields a backup that opens, with zero sheets.
        QCOMPARE(OpenedBackup(sealed).sheetCount(), chosen.size());

        testing::TestDatabase target;
        QCOMPARE(testing::importBytes(sealed).added, chosen.size());
        QList<AthleteSheet> imported = AthleteRepository().findAll();
        QCOMPARE(imported.size(), chosen.size());
        for (AthleteSheet &sheet : imported) {
            // Sheets are paired with their originals by creation time, which the round trip keeps.
            const auto original = std::find_if(stored.cbegin(), stored.cend(),
                [&](const AthleteSheet &candidate) { return candidate.createdAt() == sheet.createdAt(); });
            QVERIFY(original != stored.cend());
            QVERIFY(ids.contains(original->id()));
            // The id and imported flag are taken from the original so the comparison judges every
            // other field.
            sheet.setId(original->id());
            sheet.setImported(original->isImported());
            QCOMPARE(sheet, *original);
        }
    }
};

QTEST_GUILESS_MAIN(TestBackupPreview)
#include "tst_backup_preview.moc"
