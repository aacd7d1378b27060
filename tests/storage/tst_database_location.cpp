/*
 * Tests resolveDatabasePath, which takes the support directory and the default directory from a
 * DatabaseFactory, creates velmora under the support directory and returns the cleaned path of
 * velmora.sqlite inside it. When no database is there yet, it copies one found in the default
 * directory, together with its companion files, going through temporary ".migrating" names.
 * factoryFor builds factories from fixed paths inside a QTemporaryDir, so each case touches only
 * its own folder. The cases cover which files are copied, a copy that fails halfway, refusing to
 * overwrite the database AppDatabase has open, identical directories, factory functions that
 * throw, and opening a real version-1 file through AppDatabase.
 */
#include "database/app_database.h"
#include "database/database_error.h"
#include "database/database_location.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <SQLiteCpp/SQLiteCpp.h>

using namespace velmora;
using namespace Qt::StringLiterals;
using testing::readFile;
using testing::writeFile;

namespace {

// Both paths are captured by value, so the returned lambdas stay valid after the arguments are
// gone.
DatabaseFactory factoryFor(const QString &support, const QString &legacy)
{
    return { .applicationSupportDirectory = [support] { return support; },
        .defaultDatabaseDirectory =
            [legacy] {
                return legacy;
            } };
}

} // namespace

class TestDatabaseLocation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void createsDirectoryWithParents()
    {
        QTemporaryDir root;
        const QString support = root.filePath(u"a/b/support"_s);
        // The default directory does not exist here, so there is nothing to migrate.
        const QString path = resolveDatabasePath(factoryFor(support, root.filePath(u"docs"_s)));
        QCOMPARE(path, QDir::cleanPath(support + u"/velmora/velmora.sqlite"_s));
        // The intermediate a and b folders did not exist, so the directory must be created with
        // all its parents.
        QVERIFY(QFileInfo(support + u"/velmora"_s).isDir());
        // Resolving only creates the directory; the database file appears only when something
        // opens it.
        QVERIFY(!QFile::exists(path));
    }

    void migration_data()
    {
        QTest::addColumn<QStringList>("legacyFiles");
        QTest::addColumn<bool>("targetExists");
        QTest::addColumn<QStringList>("expectedCopies");
        const QString main = u"velmora.sqlite"_s;
        QTest::newRow("main with wal and shm") << QStringList { main, main + u"-wal"_s, main + u"-shm"_s } << false
                                               << QStringList { main, main + u"-wal"_s, main + u"-shm"_s };
        QTest::newRow("main with journal")
            << QStringList { main, main + u"-journal"_s } << false << QStringList { main, main + u"-journal"_s };
        // Companion files without the main database are not copied at all.
        QTest::newRow("companions without main")
            << QStringList { main + u"-wal"_s, main + u"-shm"_s } << false << QStringList {};
        // An existing target blocks the whole migration, so even the legacy main file is left
        // behind.
        QTest::newRow("target already there") << QStringList { main, main + u"-wal"_s } << true << QStringList {};
        QTest::newRow("nothing anywhere") << QStringList {} << false << QStringList {};
    }
    void migration()
    {
        QFETCH(QStringList, legacyFiles);
        QFETCH(bool, targetExists);
        QFETCH(QStringList, expectedCopies);
        QTemporaryDir root;
        const QString legacyDir = root.filePath(u"Documents"_s);
        const QString targetDir = root.filePath(u"support/velmora"_s);
        for (const auto &name : legacyFiles)
            writeFile(legacyDir + u'/' + name, "legacy " + name.toUtf8());
        if (targetExists)
            writeFile(targetDir + u"/velmora.sqlite"_s, "current");

        resolveDatabasePath(factoryFor(root.filePath(u"support"_s), legacyDir));

        // entryList sorts by name, so the expected list is sorted the same way before comparing.
        const QStringList present = QDir(targetDir).entryList(QDir::Files, QDir::Name);
        if (targetExists) {
            // Only the existing target remains, with its content unchanged, and no companion is
            // added beside it.
            QCOMPARE(present, QStringList { u"velmora.sqlite"_s });
            QCOMPARE(readFile(targetDir + u"/velmora.sqlite"_s), QByteArray("current"));
        } else {
            QStringList expected = expectedCopies;
            expected.sort();
            QCOMPARE(present, expected);
            for (const auto &name : expectedCopies)
                QCOMPARE(readFile(targetDir + u'/' + name), "legacy " + name.toUtf8());
        }
        // the legacy files are copied, never moved
        for (const auto &name : legacyFiles)
            QCOMPARE(readFile(legacyDir + u'/' + name), "legacy " + name.toUtf8());
    }

    void failedCopy_leavesNoDatabaseAtTarget_data()
    {
        QTest::addColumn<QString>("blocked"); // a temporary name made unusable
        QTest::newRow("main file") << u"velmora.sqlite.migrating"_s;
        QTest::newRow("companion") << u"velmora.sqlite-wal.migrating"_s;
    }
    void failedCopy_leavesNoDatabaseAtTarget()
    {
        QFETCH(QString, blocked);
        QTemporaryDir root;
        const QString legacyDir = root.filePath(u"Documents"_s);
        const QString targetDir = root.filePath(u"support/velmora"_s);
        writeFile(legacyDir + u"/velmora.sqlite"_s, "legacy main");
        writeFile(legacyDir + u"/velmora.sqlite-wal"_s, "legacy wal");
        // A directory holding a file sits at the temporary name, so that copy cannot be created
        // there or removed, and the migration throws.
        QVERIFY(QDir().mkpath(targetDir + u'/' + blocked + u"/occupied"_s));

        QVERIFY_THROWS_EXCEPTION(
            std::exception, resolveDatabasePath(factoryFor(root.filePath(u"support"_s), legacyDir)));
        // Whichever copy fails, neither the main file nor the wal reaches its final name, so no
        // partial database is left at the target.
        QVERIFY(!QFile::exists(targetDir + u"/velmora.sqlite"_s));
        QVERIFY(!QFile::exists(targetDir + u"/velmora.sqlite-wal"_s));
        QCOMPARE(readFile(legacyDir + u"/velmora.sqlite"_s), QByteArray("legacy main"));
    }

    // Only a database opened under a companion's name can stand there, but a migration must not
    // replace it either.
    void migration_refusesTheDatabaseInUse()
    {
        QTemporaryDir root;
        const QString legacyDir = root.filePath(u"Documents"_s);
        const QString targetDir = root.filePath(u"support/velmora"_s);
        writeFile(legacyDir + u"/velmora.sqlite"_s, "legacy main");
        writeFile(legacyDir + u"/velmora.sqlite-shm"_s, "legacy shm");
        QVERIFY(QDir().mkpath(targetDir));
        // AppDatabase opens its database under the -shm name, which is the name the legacy shm
        // file would be copied to.
        const QString inUse = targetDir + u"/velmora.sqlite-shm"_s;
        AppDatabase::instance().useFile(inUse);
        AppDatabase::instance().connection();
        const QByteArray before = readFile(inUse);

        try {
            resolveDatabasePath(factoryFor(root.filePath(u"support"_s), legacyDir));
            QFAIL("copied over the database in use");
        } catch (const DatabaseError &error) {
            // The message is compared exactly and names the cleaned path of the file in use.
            QCOMPARE(error.message(),
                u"Impossibile copiare il database in %1: è il database in uso"_s.arg(QDir::cleanPath(inUse)));
        }
        QCOMPARE(readFile(inUse), before);
        // Refusing the companion also stops the main file, so the migration is all or nothing.
        QVERIFY(!QFile::exists(targetDir + u"/velmora.sqlite"_s));
        // Resets AppDatabase to its default file, so later cases do not open the -shm database.
        AppDatabase::instance().useFile(std::nullopt);
    }

    void sameDirectory_copiesNothing()
    {
        QTemporaryDir root;
        const QString dir = root.filePath(u"support/velmora"_s);
        writeFile(dir + u"/velmora.sqlite-wal"_s, "wal");
        // The "./" and the trailing slash clean to the target directory itself, so nothing is
        // copied and the lone wal file stays as it was.
        resolveDatabasePath(factoryFor(root.filePath(u"support"_s), root.filePath(u"support/./velmora/"_s)));
        QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList { u"velmora.sqlite-wal"_s });
    }

    void unknownLegacyDirectory_isSilent()
    {
        QTemporaryDir root;
        // The default directory function throws; resolveDatabasePath must swallow that and still
        // return the target path.
        DatabaseFactory factory { .applicationSupportDirectory = [&] { return root.filePath(u"s"_s); },
            .defaultDatabaseDirectory = []() -> QString {
                throw std::runtime_error("no");
            } };
        const QString path = resolveDatabasePath(factory);
        QVERIFY(path.endsWith(u"/velmora/velmora.sqlite"_s));
    }

    void missingSupportDirectory_propagates()
    {
        // Without a support directory there is no target, so this exception must reach the caller.
        DatabaseFactory factory { .applicationSupportDirectory = []() -> QString { throw std::runtime_error("none"); },
            .defaultDatabaseDirectory =
                [] {
                    return QString();
                } };
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, resolveDatabasePath(factory));
    }

    void migratedLegacyDatabase_opensWithItsRows()
    {
        QTemporaryDir root;
        const QString legacyDir = root.filePath(u"Documents"_s);
        QDir().mkpath(legacyDir);
        // VELMORA_TEST_DATA is the test data folder given by the build.
        QVERIFY(QFile::copy(QStringLiteral(VELMORA_TEST_DATA "/velmora_v1.sqlite"), legacyDir + u"/velmora.sqlite"_s));
        // The copied fixture is made writable by its owner, as a real legacy database would be.
        QFile::setPermissions(legacyDir + u"/velmora.sqlite"_s, QFile::ReadOwner | QFile::WriteOwner);
        AppDatabase &database = AppDatabase::instance();
        // setFactory makes the next connection resolve its path through this factory, so opening
        // the connection runs the migration.
        database.setFactory(factoryFor(root.filePath(u"support"_s), legacyDir));
        SQLite::Database &db = database.connection();
        // Both rows of the fixture must be readable through the migrated database at the support
        // path.
        QCOMPARE(db.execAndGet("SELECT count(*) FROM athlete_sheets").getInt(), 2);
        QCOMPARE(database.path(), QDir::cleanPath(root.filePath(u"support/velmora/velmora.sqlite"_s)));
        // the legacy file itself is untouched: still version 1
        SQLite::Database legacy((legacyDir + u"/velmora.sqlite"_s).toStdString());
        QCOMPARE(legacy.execAndGet("PRAGMA user_version").getInt(), 1);
        // Restores the default factory so later cases resolve the usual location.
        database.setFactory(createDatabaseFactory());
    }
};

// Runs the location cases without a GUI application; the moc include serves the Q_OBJECT class
// declared in this file.
QTEST_GUILESS_MAIN(TestDatabaseLocation)
#include "tst_database_location.moc"
