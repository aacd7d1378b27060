/*
 * Checks the file-identity test and the atomic writer in one temporary folder laid out by
 * initTestCase. The folder holds a file, a second file, a link to the folder, a link to the file,
 * a dangling link and a hard link. isSameFile is checked on respellings, links and missing files.
 * The writer is checked for refusing a protected database and its side files, for writing through
 * a link while keeping the target's permissions, for removing only its own stale temporaries, and
 * for naming the cause of each failure. Failures come as thrown Error objects, and failureOf turns
 * them into their messages.
 */
#include "models/error.h"
#include "platform/atomic_file.h"
#include "platform/database_files.h"
#include "platform/file_access.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace velmora;
using namespace Qt::StringLiterals;
using testing::readFile;
using testing::writeFile;

namespace {

// Runs the action and returns the message of any Error it throws, or an empty string when it
// returns normally. Other exception types are not caught here.
QString failureOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Error &error) {
        return error.message();
    }
    return QString();
}

} // namespace

// Files are told apart by what they are, not by how their path is spelt.
class TestFileAccess : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Every path the tests use lies inside the one temporary folder.
    QString path(const QString &name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(QDir().mkpath(path(u"cartella"_s)));
        writeFile(path(u"cartella/dati.sqlite"_s), "dati");
        writeFile(path(u"altro.sqlite"_s), "altro");
        // QFile::link makes symbolic links, and scorciatoia gives the folder a second path.
        QVERIFY(QFile::link(path(u"cartella"_s), path(u"scorciatoia"_s)));
        QVERIFY(QFile::link(path(u"cartella/dati.sqlite"_s), path(u"collegamento"_s)));
        // The target of this link never exists, which the missing-file comparisons rely on.
        QVERIFY(QFile::link(path(u"cartella/manca.sqlite-wal"_s), path(u"collegamento-orfano"_s)));
        // link() makes a hard link: a second name for the same file that no comparison of paths
        // could match.
        QVERIFY(::link(QFile::encodeName(path(u"cartella/dati.sqlite"_s)).constData(),
                    QFile::encodeName(path(u"copia-fisica"_s)).constData())
            == 0);
    }

    void isSameFile_comparesIdentity_data()
    {
        QTest::addColumn<QString>("other");
        QTest::addColumn<bool>("same");
        QTest::newRow("another spelling") << path(u"cartella/../cartella/./dati.sqlite"_s) << true;
        // The relative path is resolved against the process's working folder.
        QTest::newRow("relative path") << QDir().relativeFilePath(path(u"cartella/dati.sqlite"_s)) << true;
        QTest::newRow("link to the file") << path(u"collegamento"_s) << true;
        QTest::newRow("hard link") << path(u"copia-fisica"_s) << true;
        QTest::newRow("through a linked folder") << path(u"scorciatoia/dati.sqlite"_s) << true;
        QTest::newRow("another file") << path(u"altro.sqlite"_s) << false;
        // A missing file beside the real one must not match it, even though the two paths share
        // all but a suffix.
        QTest::newRow("a missing file beside it") << path(u"cartella/dati.sqlite-wal"_s) << false;
    }
    void isSameFile_comparesIdentity()
    {
        QFETCH(QString, other);
        QFETCH(bool, same);
        QCOMPARE(isSameFile(path(u"cartella/dati.sqlite"_s), other), same);
    }

    void isSameFile_missingFilesByTheirPlace()
    {
        // A missing file has no identity of its own, so it is compared by where it would be. The
        // linked folder and the dangling link both lead to the same place, while the same name in
        // the parent folder is another place.
        QVERIFY(isSameFile(path(u"cartella/manca.sqlite-wal"_s), path(u"scorciatoia/manca.sqlite-wal"_s)));
        QVERIFY(isSameFile(path(u"cartella/manca.sqlite-wal"_s), path(u"collegamento-orfano"_s)));
        QVERIFY(!isSameFile(path(u"cartella/manca.sqlite-wal"_s), path(u"manca.sqlite-wal"_s)));
    }

    void write_refusesTheDatabaseInUse_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("cause");
        QTest::newRow("the file") << path(u"scorciatoia/dati.sqlite"_s) << u"è il database in uso"_s;
        QTest::newRow("a hard link") << path(u"copia-fisica"_s) << u"è il database in uso"_s;
        QTest::newRow("a journal yet to come")
            << path(u"cartella/dati.sqlite-journal"_s) << u"è un file di lavoro del database in uso"_s;
    }
    void write_refusesTheDatabaseInUse()
    {
        QFETCH(QString, target);
        QFETCH(QString, cause);
        // Any throw from the write is caught by failureOf, so the release always runs before a
        // QCOMPARE can return early. This keeps the file from staying protected for the rows that
        // follow.
        protectDatabaseFile(path(u"cartella/dati.sqlite"_s));
        const QString failure = failureOf([&] { writeFileAtomically(target, "sovrascritto"); });
        releaseDatabaseFile(path(u"cartella/dati.sqlite"_s));
        QCOMPARE(failure, u"Impossibile scrivere il file %1: %2"_s.arg(target, cause));
        // Whichever target was refused, the database keeps its bytes and no journal is created.
        QCOMPARE(readFile(path(u"cartella/dati.sqlite"_s)), QByteArray("dati"));
        QVERIFY(!QFile::exists(path(u"cartella/dati.sqlite-journal"_s)));
        // Released, it is a file like any other.
        QCOMPARE(failureOf([&] { checkWriteTarget(target); }), QString());
    }

    void write_throughALinkReplacesItsTargetAndKeepsItsPermissions()
    {
        const QString file = path(u"permessi.pdf"_s);
        writeFile(file, "vecchio");
        // Owner read/write and group read give 0640, the mode the replaced file must still have
        // afterwards.
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        QVERIFY(QFile::link(file, path(u"verso-permessi.pdf"_s)));
        // The write goes through the link, so the link must stay a link and the file it points to
        // gets the new content.
        writeFileAtomically(path(u"verso-permessi.pdf"_s), "nuovo");
        QCOMPARE(readFile(file), QByteArray("nuovo"));
        QVERIFY(QFileInfo(path(u"verso-permessi.pdf"_s)).isSymLink());
        struct stat info { };
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, 0640u);
        // No hidden .velmora- temporary is left in the folder after a write that succeeded.
        QCOMPARE(QDir(m_dir.path()).entryList({ u".velmora-*"_s }, QDir::Hidden | QDir::Files), QStringList());
    }

    // A write killed half-way leaves its temporary file; the next write into that folder
    // removes it, and nothing else.
    void write_removesOnlyItsOwnStaleTemporaries_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("old");
        QTest::addColumn<bool>("removed");
        // Together the rows show what is removed. The name must be hidden, must start with
        // .velmora- and must end with exactly .tmp. The digits must be lowercase hexadecimal;
        // sixteen are accepted and seventeen are not. The entry must also be an old regular file
        // of the current user.
        QTest::newRow("left by an ended process") << u".velmora-1f2e3d4c5b6a7980.tmp"_s << u"file"_s << true << true;
        QTest::newRow("being written by a running one") << u".velmora-1f2e.tmp"_s << u"file"_s << false << false;
        QTest::newRow("another user's") << u".velmora-2f2e.tmp"_s << u"foreign file"_s << true << false;
        QTest::newRow("a folder") << u".velmora-3f2e.tmp"_s << u"folder"_s << true << false;
        QTest::newRow("a link") << u".velmora-4f2e.tmp"_s << u"link"_s << true << false;
        QTest::newRow("not hexadecimal") << u".velmora-report.tmp"_s << u"file"_s << true << false;
        QTest::newRow("capital digits") << u".velmora-5F2E.tmp"_s << u"file"_s << true << false;
        QTest::newRow("too many digits") << u".velmora-1f2e3d4c5b6a79801.tmp"_s << u"file"_s << true << false;
        QTest::newRow("not hidden") << u"velmora-6f2e.tmp"_s << u"file"_s << true << false;
        QTest::newRow("a longer name") << u".velmora-7f2e.tmp.pdf"_s << u"file"_s << true << false;
    }
    void write_removesOnlyItsOwnStaleTemporaries()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(bool, old);
        QFETCH(bool, removed);
        // A folder of its own: each folder is cleaned once per process.
        const QString folder = path(u"avanzi/"_s + QString::fromLatin1(QTest::currentDataTag()));
        const QString entry = folder + u'/' + name;
        QVERIFY(QDir().mkpath(folder));
        if (kind == u"folder"_s) {
            QVERIFY(QDir().mkpath(entry));
        } else if (kind == u"link"_s) {
            writeFile(folder + u"/destinazione"_s, "non nostro");
            QVERIFY(QFile::link(folder + u"/destinazione"_s, entry));
        } else {
            writeFile(entry, QByteArray(4096, 'x'));
        }
        if (kind == u"foreign file"_s) {
            // Changing a file's owner needs root, so other runs skip this row.
            if (geteuid() != 0)
                QSKIP("only root can give a file to another user");
            QCOMPARE(::chown(QFile::encodeName(entry).constData(), 65534, 65534), 0);
        }
        if (old) {
            // Setting the entry's times an hour back makes it old. Rows that are not old keep a
            // fresh time, like a temporary another process is still writing.
            const struct timespec anHourAgo {
                ::time(nullptr) - 3600, 0
            };
            const struct timespec times[2] { anHourAgo, anHourAgo };
            // AT_SYMLINK_NOFOLLOW sets the times of the link itself, not those of the file it
            // points to.
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(entry).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
        }

        writeFileAtomically(folder + u"/rapporto.pdf"_s, "nuovo");
        // A link whose target is gone still counts as present, so a link that was left alone is
        // seen as not removed.
        QCOMPARE(QFileInfo(entry).exists() || QFileInfo(entry).isSymLink(), !removed);
        QCOMPARE(readFile(folder + u"/rapporto.pdf"_s), QByteArray("nuovo"));
        // The file the link points to keeps its content, which shows the cleaning did not follow
        // the link.
        if (kind == u"link"_s)
            QCOMPARE(readFile(folder + u"/destinazione"_s), QByteArray("non nostro"));
    }

    void write_namesTheCause_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("cause");
        QTest::newRow("missing folder") << path(u"manca/x.pdf"_s)
                                        << u"la cartella %1 non esiste"_s.arg(path(u"manca"_s));
        QTest::newRow("a folder") << path(u"cartella"_s) << u"è una cartella"_s;
        QTest::newRow("a file as folder")
            << path(u"altro.sqlite/x.pdf"_s) << u"una parte del percorso non è una cartella"_s;
        // A name of 256 characters is longer than the usual 255-byte limit for one name.
        QTest::newRow("name too long") << path(u"a"_s.repeated(256)) << u"il nome è troppo lungo"_s;
        // /dev/null exists and can be written, yet it is refused because it is not a regular file.
        QTest::newRow("a device") << u"/dev/null"_s << u"è un dispositivo, non un file"_s;
    }
    void write_namesTheCause()
    {
        QFETCH(QString, target);
        QFETCH(QString, cause);
        QCOMPARE(failureOf([&] { writeFileAtomically(target, "x"); }),
            u"Impossibile scrivere il file %1: %2"_s.arg(target, cause));
    }
};

QTEST_GUILESS_MAIN(TestFileAccess)
#include "tst_file_access.moc"
