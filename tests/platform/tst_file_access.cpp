#include "models/error.h"
#include "platform/atomic_file.h"
#include "platform/database_files.h"
#include "platform/file_access.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace velmora;
using namespace Qt::StringLiterals;
using testing::readFile;
using testing::writeFile;

namespace {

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

    QString path(const QString &name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(QDir().mkpath(path(u"cartella"_s)));
        writeFile(path(u"cartella/dati.sqlite"_s), "dati");
        writeFile(path(u"altro.sqlite"_s), "altro");
        QVERIFY(QFile::link(path(u"cartella"_s), path(u"scorciatoia"_s)));
        QVERIFY(QFile::link(path(u"cartella/dati.sqlite"_s), path(u"collegamento"_s)));
        QVERIFY(QFile::link(path(u"cartella/manca.sqlite-wal"_s), path(u"collegamento-orfano"_s)));
        QVERIFY(::link(QFile::encodeName(path(u"cartella/dati.sqlite"_s)).constData(),
                    QFile::encodeName(path(u"copia-fisica"_s)).constData())
            == 0);
    }

    void isSameFile_comparesIdentity_data()
    {
        QTest::addColumn<QString>("other");
        QTest::addColumn<bool>("same");
        QTest::newRow("another spelling") << path(u"cartella/../cartella/./dati.sqlite"_s) << true;
        QTest::newRow("relative path") << QDir().relativeFilePath(path(u"cartella/dati.sqlite"_s)) << true;
        QTest::newRow("link to the file") << path(u"collegamento"_s) << true;
        QTest::newRow("hard link") << path(u"copia-fisica"_s) << true;
        QTest::newRow("through a linked folder") << path(u"scorciatoia/dati.sqlite"_s) << true;
        QTest::newRow("another file") << path(u"altro.sqlite"_s) << false;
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
        protectDatabaseFile(path(u"cartella/dati.sqlite"_s));
        const QString failure = failureOf([&] { writeFileAtomically(target, "sovrascritto"); });
        releaseDatabaseFile(path(u"cartella/dati.sqlite"_s));
        QCOMPARE(failure, u"Impossibile scrivere il file %1: %2"_s.arg(target, cause));
        QCOMPARE(readFile(path(u"cartella/dati.sqlite"_s)), QByteArray("dati"));
        QVERIFY(!QFile::exists(path(u"cartella/dati.sqlite-journal"_s)));
        // Released, it is a file like any other.
        QCOMPARE(failureOf([&] { checkWriteTarget(target); }), QString());
    }

    void write_throughALinkReplacesItsTargetAndKeepsItsPermissions()
    {
        const QString file = path(u"permessi.pdf"_s);
        writeFile(file, "vecchio");
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        QVERIFY(QFile::link(file, path(u"verso-permessi.pdf"_s)));
        writeFileAtomically(path(u"verso-permessi.pdf"_s), "nuovo");
        QCOMPARE(readFile(file), QByteArray("nuovo"));
        QVERIFY(QFileInfo(path(u"verso-permessi.pdf"_s)).isSymLink());
        struct stat info { };
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, 0640u);
        QCOMPARE(QDir(m_dir.path()).entryList({ u".velmora-*"_s }, QDir::Hidden | QDir::Files), QStringList());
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
        QTest::newRow("name too long") << path(u"a"_s.repeated(256)) << u"il nome è troppo lungo"_s;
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
