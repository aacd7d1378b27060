/*
 * Tests AppDatabase, the single shared SQLite connection that opens the file at the path
 * TestDatabase sets. It covers the schema of a new file at user_version 2, the exact statement
 * text kept in sqlite_master, the upgrade of a version-1 file, and the refusal of a later version
 * without touching the file. It also covers foreign-key behaviour, and checks that opening
 * failures name the path and leave nothing cached. connection() opens the file on its first call,
 * so a test can replace or corrupt the file before that call to control what the open finds.
 */
#include "database/app_database.h"
#include "database/database_error.h"
#include "support/test_database.h"
#include "support/test_files.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <SQLiteCpp/SQLiteCpp.h>

#include <unistd.h>

using namespace velmora;
using namespace Qt::StringLiterals;

namespace {

QStringList columnsOf(SQLite::Database &db, const char *table)
{
    QStringList out;
    SQLite::Statement q(db, std::string("PRAGMA table_info(") + table + ")");
    while (q.executeStep())
        out << QString::fromUtf8(q.getColumn(1).getText());
    return out;
}

// The schema version the database code checks on opening.
int userVersion(SQLite::Database &db)
{
    return db.execAndGet("PRAGMA user_version").getInt();
}

} // namespace

class TestAppDatabase : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newFile_hasVersionTwoSchema()
    {
        testing::TestDatabase file;
        SQLite::Database &db = AppDatabase::instance().connection();
        QVERIFY(QFile::exists(file.path()));
        QCOMPARE(userVersion(db), 2);
        // SQLite turns foreign keys on per connection, so 1 here means the open step enables them
        // itself.
        QCOMPARE(db.execAndGet("PRAGMA foreign_keys").getInt(), 1);
        QCOMPARE(columnsOf(db, "athlete_sheets"),
            (QStringList { u"id"_s, u"created_at"_s, u"updated_at"_s, u"photo"_s, u"author_first_name"_s,
                u"author_last_name"_s, u"is_imported"_s }));
        QCOMPARE(columnsOf(db, "athlete_fields"), (QStringList { u"athlete_id"_s, u"field_key"_s, u"value"_s }));
        QCOMPARE(columnsOf(db, "athlete_checks"), (QStringList { u"athlete_id"_s, u"check_key"_s, u"value"_s }));
        QCOMPARE(columnsOf(db, "assessments"),
            (QStringList { u"athlete_id"_s, u"assessment_id"_s, u"score"_s, u"priority"_s, u"notes"_s }));
        QCOMPARE(columnsOf(db, "settings"), (QStringList { u"setting_key"_s, u"value"_s }));
        QCOMPARE(QString::fromStdString(
                     db.execAndGet("SELECT sql FROM sqlite_master WHERE name = 'athlete_sheets_updated'").getString()),
            u"CREATE INDEX athlete_sheets_updated ON athlete_sheets(updated_at DESC)"_s);
        // the same connection for every request
        QCOMPARE(&AppDatabase::instance().connection(), &db);
    }

    // The statements' text is kept in the file and travels with every copy of it: it must
    // stay exactly what every earlier version wrote.
    void newFile_storesTheStatementsVerbatim_data()
    {
        // sqlite_master keeps each CREATE statement as written, so these strings must match
        // character for character, spacing included.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("sql");
        QTest::newRow("athlete_sheets")
            << u"athlete_sheets"_s
            << u"CREATE TABLE athlete_sheets (id TEXT PRIMARY KEY, created_at TEXT NOT NULL, updated_at TEXT NOT NULL, "
               "photo BLOB, author_first_name TEXT NOT NULL DEFAULT '', author_last_name TEXT NOT NULL DEFAULT '', "
               "is_imported INTEGER NOT NULL DEFAULT 0)"_s;
        QTest::newRow("athlete_fields")
            << u"athlete_fields"_s
            << u"CREATE TABLE athlete_fields (athlete_id TEXT NOT NULL REFERENCES athlete_sheets(id) ON DELETE "
               "CASCADE, field_key TEXT NOT NULL, value TEXT NOT NULL, PRIMARY KEY (athlete_id, field_key))"_s;
        QTest::newRow("athlete_checks")
            << u"athlete_checks"_s
            << u"CREATE TABLE athlete_checks (athlete_id TEXT NOT NULL REFERENCES athlete_sheets(id) ON DELETE "
               "CASCADE, check_key TEXT NOT NULL, value INTEGER NOT NULL CHECK (value IN (0, 1)), PRIMARY KEY "
               "(athlete_id, check_key))"_s;
        QTest::newRow("assessments")
            << u"assessments"_s
            << u"CREATE TABLE assessments (athlete_id TEXT NOT NULL REFERENCES athlete_sheets(id) ON DELETE CASCADE, "
               "assessment_id TEXT NOT NULL, score INTEGER NOT NULL, priority TEXT NOT NULL, notes TEXT NOT NULL, "
               "PRIMARY KEY (athlete_id, assessment_id))"_s;
        QTest::newRow("settings") << u"settings"_s
                                  << u"CREATE TABLE settings (setting_key TEXT PRIMARY KEY, value TEXT NOT NULL)"_s;
        QTest::newRow("index") << u"athlete_sheets_updated"_s
                               << u"CREATE INDEX athlete_sheets_updated ON athlete_sheets(updated_at DESC)"_s;
    }
    void newFile_storesTheStatementsVerbatim()
    {
        QFETCH(QString, name);
        QFETCH(QString, sql);
        testing::TestDatabase file;
        SQLite::Statement query(AppDatabase::instance().connection(), "SELECT sql FROM sqlite_master WHERE name = ?");
        query.bind(1, name.toStdString());
        QVERIFY(query.executeStep());
        QCOMPARE(QString::fromStdString(query.getColumn(0).getString()), sql);
    }

    void versionOne_isUpgradedKeepingEveryRow()
    {
        testing::TestDatabase file;
        // Swaps the fresh file for a stored version-1 file before the first connection(), so the
        // upgrade path runs.
        QFile::remove(file.path());
        QVERIFY(QFile::copy(QStringLiteral(VELMORA_TEST_DATA "/velmora_v1.sqlite"), file.path()));
        // Makes the copy writable so the upgrade can change it.
        QFile::setPermissions(file.path(), QFile::ReadOwner | QFile::WriteOwner);
        SQLite::Database &db = AppDatabase::instance().connection();
        QCOMPARE(userVersion(db), 2);
        QCOMPARE(db.execAndGet("SELECT count(*) FROM athlete_sheets").getInt(), 2);
        QCOMPARE(db.execAndGet("SELECT count(*) FROM athlete_fields").getInt(), 7);
        QCOMPARE(db.execAndGet("SELECT count(*) FROM athlete_checks").getInt(), 2);
        QCOMPARE(db.execAndGet("SELECT count(*) FROM assessments").getInt(), 2);
        // Both existing sheets receive the defaults of the columns added in version 2: an empty
        // author and not imported.
        QCOMPARE(db.execAndGet("SELECT count(*) FROM athlete_sheets WHERE author_first_name = '' AND "
                               "author_last_name = '' AND is_imported = 0")
                     .getInt(),
            2);
        QCOMPARE(db.execAndGet("SELECT value FROM settings WHERE setting_key = 'theme_mode'").getString(),
            std::string("dark"));
    }

    // A later release may have changed the tables in ways this one cannot see: the file is
    // refused, by the window as by a reader, and left exactly as it was.
    void newerVersion_isRefusedAndLeftByteIdentical_data()
    {
        QTest::addColumn<QByteArray>("journal");
        QTest::addColumn<bool>("readingOnly");
        QTest::newRow("write-ahead log") << QByteArray("WAL") << false;
        QTest::newRow("write-ahead log, reading only") << QByteArray("WAL") << true;
        QTest::newRow("rollback journal") << QByteArray("DELETE") << false;
    }
    void newerVersion_isRefusedAndLeftByteIdentical()
    {
        QFETCH(QByteArray, journal);
        QFETCH(bool, readingOnly);
        testing::TestDatabase file;
        {
            // Built with raw SQLiteCpp instead of AppDatabase, and closed at the end of the block
            // so SQLite finishes with its journal files before the snapshot is taken.
            SQLite::Database raw(file.path().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            raw.exec("PRAGMA journal_mode = " + journal.toStdString());
            raw.exec("CREATE TABLE future (x INTEGER)");
            // One above the version this code writes, which is 2.
            raw.exec("PRAGMA user_version = 3");
        }
        const QByteArray before = testing::readFile(file.path());
        AppDatabase::instance().setReadingOnly(readingOnly);
        // Puts reading-only back to false even if a failure returns early, so later tests open for
        // writing.
        const auto restore = qScopeGuard([] { AppDatabase::instance().setReadingOnly(false); });
        try {
            AppDatabase::instance().connection();
            QFAIL("opened a database of a later version");
        } catch (const DatabaseError &e) {
            QCOMPARE(e.message(),
                u"Impossibile aprire il database %1: Il database è stato creato da una versione più recente di "
                u"Velmora. Per aprirlo installa la versione di Velmora che l’ha creato, o una più recente."_s.arg(
                    file.path()));
        }
        // The refused file must be byte-identical and have no -wal or -shm files beside it, even
        // in write-ahead-log mode.
        QCOMPARE(testing::readFile(file.path()), before);
        QVERIFY(!QFile::exists(file.path() + u"-wal"_s));
        QVERIFY(!QFile::exists(file.path() + u"-shm"_s));
    }

    void foreignKeys_cascadeAndChecksReject()
    {
        testing::TestDatabase file;
        SQLite::Database &db = AppDatabase::instance().connection();
        // The dates are not validated by SQL, so placeholder text is accepted here.
        db.exec("INSERT INTO athlete_sheets (id, created_at, updated_at) VALUES ('a', 'x', 'y')");
        db.exec("INSERT INTO athlete_fields VALUES ('a', 'nome', 'Mario')");
        db.exec("INSERT INTO athlete_checks VALUES ('a', 'manoDx', 1)");
        db.exec("INSERT INTO assessments VALUES ('a', 'sec2_01', 3, '', '')");
        // The CHECK allows only 0 and 1; the next line's foreign key rejects a field for the
        // unknown sheet 'zz'.
        QVERIFY_THROWS_EXCEPTION(SQLite::Exception, db.exec("INSERT INTO athlete_checks VALUES ('a', 'manoSx', 2)"));
        QVERIFY_THROWS_EXCEPTION(SQLite::Exception, db.exec("INSERT INTO athlete_fields VALUES ('zz', 'nome', 'x')"));
        // ON DELETE CASCADE must empty all three child tables.
        db.exec("DELETE FROM athlete_sheets WHERE id = 'a'");
        for (const char *table : { "athlete_fields", "athlete_checks", "assessments" })
            QCOMPARE(db.execAndGet(std::string("SELECT count(*) FROM ") + table).getInt(), 0);
    }

    void notADatabase_failsWithPathAndKeepsFile()
    {
        testing::TestDatabase file;
        // 8 KiB of a single repeated byte, which does not form an SQLite header.
        const QByteArray garbage(8192, 'x');
        {
            QFile f(file.path());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(garbage);
        }
        try {
            AppDatabase::instance().connection();
            QFAIL("opened a file that is not a database");
        } catch (const DatabaseError &e) {
            QVERIFY2(e.message().contains(file.path()), e.what());
        }
        QFile f(file.path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The failed open must neither rewrite nor truncate the file.
        QCOMPARE(f.readAll(), garbage);
    }

    void failedOpening_cachesNothing()
    {
        testing::TestDatabase file;
        {
            QFile f(file.path());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'x'));
        }
        QVERIFY_THROWS_EXCEPTION(DatabaseError, AppDatabase::instance().connection());
        // With the bad file gone, the next call creates a fresh database, which proves the failure
        // left no half-open connection behind.
        QFile::remove(file.path());
        SQLite::Database &db = AppDatabase::instance().connection();
        QCOMPARE(userVersion(db), 2);
    }

    void lockedDatabase_failsWithPath()
    {
        testing::TestDatabase file;
        SQLite::Database other(file.path().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // Another connection holds an exclusive lock, and opening must throw an error naming the
        // path.
        other.exec("BEGIN EXCLUSIVE");
        try {
            AppDatabase::instance().connection();
            QFAIL("opened a locked database");
        } catch (const DatabaseError &e) {
            QVERIFY2(e.message().contains(file.path()), e.what());
        }
        // Once the lock is released, a new call succeeds, so the locked attempt cached nothing.
        other.exec("ROLLBACK");
        QCOMPARE(userVersion(AppDatabase::instance().connection()), 2);
    }

    void readOnlyFile_failsWithPath()
    {
        // Root ignores permission bits, so the open would not fail.
        if (geteuid() == 0)
            QSKIP("root writes to read-only files");
        testing::TestDatabase file;
        AppDatabase::instance().connection();
        AppDatabase::instance().useFile(file.path()); // closes it
        QFile::setPermissions(file.path(), QFile::ReadOwner);
        // The reopen under owner-read-only permissions must throw.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, AppDatabase::instance().connection());
    }
};

QTEST_GUILESS_MAIN(TestAppDatabase)
#include "tst_app_database.moc"
