/*
 * Runs the built command-line tool on files crafted for each case and checks its exit code, its
 * exact Italian standard error, and that the files it must not touch keep the same SHA-256
 * fingerprint. initTestCase builds the shared fixtures once: a pristine database, a symbolic link
 * to it, a backup, non-backup files, a folder, a FIFO and a sparse oversized file. init restores
 * the working database before every case and data row. Read-only cases make files unwritable with
 * chattr +i when running as root, or by removing write permission otherwise, or they run the tool
 * as nobody. Each change is undone through a returned Undo inside a scope guard, so later cases
 * find writable files.
 */
#include "backup/vlm_backup_codec.h"
#include "cli_runner.h"
#include "data/assessment_definitions.h"
#include "database/app_database.h"
#include "database/database_lock.h"
#include "platform/file_access.h"
#include "repositories/athlete_repository.h"
#include "services/pdf/pdf_file_name.h"
#include "support/sheet_fixture.h"
#include "support/test_database.h"
#include "support/test_files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <SQLiteCpp/SQLiteCpp.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace velmora;
using namespace Qt::StringLiterals;
using testing::makeDatabase;
using testing::writeFile;

namespace {

// What a file holds, or that there is none.
QByteArray fingerprint(const QString &path)
{
    // The isFile test comes first, so a FIFO is never opened. Opening one for reading would block
    // until a writer appeared.
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return QFileInfo::exists(path) ? "not a regular file" : "absent";
    // The hex digest stands for the whole content, so equal fingerprints mean unchanged bytes.
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
}

QByteArray head(const QString &path)
{
    QFile file(path);
    // Eight bytes are enough to check either the "%PDF-" start or the backup signature. A file
    // that cannot be opened yields an empty array, which matches neither.
    return file.open(QIODevice::ReadOnly) ? file.read(8) : QByteArray();
}

AthleteSheet namedSheet(const QString &id, const QString &surname, const QString &date)
{
    // fullSheet is keyed by the numeric form of the id: "1001" gives 1001.
    AthleteSheet sheet = testing::fullSheet(id.toInt());
    testing::putField(sheet, keys::cognome, surname);
    testing::putField(sheet, keys::nome, u"Anna"_s);
    testing::putField(sheet, keys::stagione, u"2025"_s);
    testing::putField(sheet, keys::dataScheda, date);
    // The sheet is rebuilt so that it keeps the timestamps and fields of the full sheet but takes
    // the given string id and a set author.
    return AthleteSheet(AthleteSheet::Init {
        .id = id,
        .createdAt = sheet.createdAt(),
        .updatedAt = sheet.updatedAt(),
        .fields = sheet.fields(),
        .authorFirstName = u"Laura"_s,
        .authorLastName = u"Bianchi"_s,
    });
}

// What undoes a change made for one case; empty when the change could not be made.
using Undo = std::function<void()>;

// Makes files and folders immutable, as on read-only media, root's writes included; nothing
// when this user or file system cannot.
Undo makeImmutable(const QStringList &paths)
{
    // chattr exits non-zero when the user or file system cannot set the immutable flag. The empty
    // Undo returned then tells the caller to skip the case.
    if (QProcess::execute(u"chattr"_s, QStringList { u"+i"_s } + paths) != 0)
        return {};
    // The paths are captured by value, so the undo still works after the caller's list is gone.
    return [paths] {
        QProcess::execute(u"chattr"_s, QStringList { u"-i"_s } + paths);
    };
}

// Takes away everyone's permission to write.
Undo removeWritePermission(const QStringList &paths)
{
    // Each path's permissions are saved before they are changed, so the undo restores exactly what
    // was there, not a guessed default.
    QList<QFile::Permissions> before;
    for (const QString &path : paths) {
        before.append(QFile::permissions(path));
        QFile::setPermissions(
            path, before.last() & ~(QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther | QFile::WriteUser));
    }
    return [paths, before] {
        for (qsizetype i = 0; i < paths.size(); ++i)
            QFile::setPermissions(paths[i], before[i]);
    };
}

// Makes a file or folder unwritable for this process, root included.
Undo makeReadOnly(const QStringList &paths)
{
    // Root ignores permission bits, so only the immutable flag stops its writes.
    return geteuid() == 0 ? makeImmutable(paths) : removeWritePermission(paths);
}

// How root runs a command as the unprivileged user nobody; empty when it cannot.
QStringList asNobody()
{
    // setpriv is preferred because it changes user and group and drops supplementary groups.
    if (!QStandardPaths::findExecutable(u"setpriv"_s).isEmpty())
        return { u"setpriv"_s, u"--reuid=65534"_s, u"--regid=65534"_s, u"--clear-groups"_s };
    // runuser -m keeps the environment, so the HOME and XDG folders that runCli sets still apply.
    if (!QStandardPaths::findExecutable(u"runuser"_s).isEmpty())
        return { u"runuser"_s, u"-m"_s, u"-u"_s, u"nobody"_s, u"--"_s };
    return {};
}

} // namespace

// The command-line tool never writes over what must live and says why it refused, in
// Italian; run as a user would, on files made for each case.
class TestCliFileSafety : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Every name lives inside the test's temporary folder.
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString database() const { return path(u"velmora.sqlite"_s); }
    QString pristine() const { return path(u"originale.sqlite"_s); }

    // Each run gets a home under the temporary folder and starts in that folder, so a report
    // written without -o lands there.
    testing::CliRun run(const QStringList &args) const { return testing::runCli(args, path(u"home"_s), m_dir.path()); }

private Q_SLOTS:
    void initTestCase()
    {
        // Test mode redirects this process's standard paths, so nothing here touches the user's
        // own data.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        // Other users reach what a case gives them (see readOnlyDatabase_isReadButNotWritten).
        QVERIFY(QFile::setPermissions(m_dir.path(),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                | QFile::ReadOther | QFile::ExeOther));
        makeDatabase(pristine(), { testing::fullSheet(1), testing::fullSheet(2) });
        // The symbolic link is created before the database exists, and it points at it once init
        // copies the database in.
        QVERIFY(QFile::link(database(), path(u"collegamento.sqlite"_s)));
        // init is called here so the working database exists before copia.vlm is exported from it.
        init();
        QCOMPARE(run({ u"export"_s, path(u"copia.vlm"_s), u"--db"_s, database() }).exitCode, 0);
        writeFile(path(u"note.txt"_s), "appunti, non un backup");
        writeFile(path(u"finto.pdf"_s), "non un PDF");
        writeFile(path(u"vecchio.pdf"_s), "%PDF-1.4 un report di prima");
        QVERIFY(QDir().mkpath(path(u"cartella"_s)));
        // A FIFO serves as a path that is neither a file nor a folder, for the import case that
        // must name it a pipe.
        QVERIFY(::mkfifo(QFile::encodeName(path(u"coda"_s)).constData(), 0600) == 0);
        QFile large(path(u"enorme.vlm"_s));
        QVERIFY(large.open(QIODevice::WriteOnly));
        // The file is one byte over maxReadableFileSize and only resized, not written.
        QVERIFY(large.resize(maxReadableFileSize + 1)); // sparse: no disk space used
    }

    // Every case starts from the same database, also after a case that destroyed it.
    void init()
    {
        // The -wal and -shm files left by an earlier case are removed too. Otherwise a fresh copy
        // could be paired with a stale log.
        for (const QString &file :
            { database(), database() + u"-wal"_s, database() + u"-shm"_s, path(u"stesso.sqlite"_s) })
            QFile::remove(file);
        QVERIFY(QFile::copy(pristine(), database()));
        // A second name only where a case asks for one: writing is refused through either.
        if (QByteArray(QTest::currentDataTag()).contains("hard link"))
            QVERIFY(::link(QFile::encodeName(database()).constData(),
                        QFile::encodeName(path(u"stesso.sqlite"_s)).constData())
                == 0);
    }

    void command_refusesOrReplaces_data()
    {
        // Each row gives the arguments, the expected exit code and error text, the files whose
        // fingerprints must not change, and optionally a file that must be replaced with a valid
        // PDF or backup.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("unchanged");
        QTest::addColumn<QString>("replaced");
        const QString db = database();
        const QString sheet = testing::fullSheet(1).id();
        // The --force rows show that forcing never allows writing over the database in use.
        const QString inUse = u"Impossibile scrivere il file %1: è il database in uso"_s;
        const QStringList dbFiles { db, db + u"-wal"_s, db + u"-shm"_s };

        QTest::newRow("export onto the database")
            << QStringList { u"export"_s, db, u"--db"_s, db } << 1 << u"Operazione non riuscita: "_s + inUse.arg(db)
            << dbFiles << QString();
        QTest::newRow("export onto the database, forced")
            << QStringList { u"export"_s, db, u"--db"_s, db, u"--force"_s } << 1 << inUse.arg(db) << dbFiles
            << QString();
        QTest::newRow("export onto its write-ahead log")
            << QStringList { u"export"_s, db + u"-wal"_s, u"--db"_s, db, u"--force"_s } << 1
            << u"Impossibile scrivere il file %1-wal: è un file di lavoro del database in uso"_s.arg(db) << dbFiles
            << QString();
        QTest::newRow("export onto a link to the database")
            << QStringList { u"export"_s, path(u"collegamento.sqlite"_s), u"--db"_s, db, u"--force"_s } << 1
            << inUse.arg(path(u"collegamento.sqlite"_s)) << dbFiles << QString();
        QTest::newRow("export onto a hard link to the database")
            << QStringList { u"export"_s, path(u"stesso.sqlite"_s), u"--db"_s, db, u"--force"_s } << 1
            << inUse.arg(path(u"stesso.sqlite"_s)) << dbFiles << QString();
        // With a second hard link present, the import must refuse to open the database for
        // writing.
        QTest::newRow("import into a database with a hard link")
            << QStringList { u"import"_s, path(u"copia.vlm"_s), u"--db"_s, db } << 1
            << DatabaseLock::unavailableMessage(u"il file del database ha più di un nome sul disco (collegamenti "
                                                u"fisici): scriverci da due nomi lo danneggerebbe"_s)
                + u'\n'
            << dbFiles << QString();
        QTest::newRow("export through the link to the database")
            << QStringList { u"export"_s, db, u"--db"_s, path(u"collegamento.sqlite"_s), u"--force"_s } << 1
            << inUse.arg(db) << dbFiles << QString();
        QTest::newRow("report onto the database")
            << QStringList { u"report"_s, sheet, u"-o"_s, db, u"--db"_s, db, u"--force"_s } << 1
            << u"Errore durante il salvataggio del PDF: "_s + inUse.arg(db) << dbFiles << QString();
        // Here only the reason is checked, as a substring, because the full message is not fixed
        // by this row.
        QTest::newRow("report onto its shared memory")
            << QStringList { u"report"_s, sheet, u"-o"_s, db + u"-shm"_s, u"--db"_s, db, u"--force"_s } << 1
            << u"è un file di lavoro del database in uso"_s << dbFiles << QString();

        QTest::newRow("export onto a file of another kind")
            << QStringList { u"export"_s, path(u"note.txt"_s), u"--db"_s, db } << 1
            << u"Impossibile scrivere il file %1: esiste già e non è un backup VLM; per sostituirlo usare --force"_s
                   .arg(path(u"note.txt"_s))
            << (dbFiles + QStringList { path(u"note.txt"_s) }) << QString();
        QTest::newRow("report onto a file of another kind")
            << QStringList { u"report"_s, sheet, u"-o"_s, path(u"finto.pdf"_s), u"--db"_s, db } << 1
            << u"esiste già e non è un file PDF; per sostituirlo usare --force"_s
            << (dbFiles + QStringList { path(u"finto.pdf"_s) }) << QString();
        QTest::newRow("report onto a folder")
            << QStringList { u"report"_s, sheet, u"-o"_s, path(u"cartella"_s), u"--db"_s, db, u"--force"_s } << 1
            << u"Impossibile scrivere il file %1: è una cartella"_s.arg(path(u"cartella"_s)) << dbFiles << QString();
        // A file that already starts with "%PDF-" counts as an earlier report and is replaced
        // without --force.
        QTest::newRow("report onto an earlier report")
            << QStringList { u"report"_s, sheet, u"-o"_s, path(u"vecchio.pdf"_s), u"--db"_s, db } << 0 << QString()
            << dbFiles << path(u"vecchio.pdf"_s);
        QTest::newRow("export onto a file of another kind, forced")
            << QStringList { u"export"_s, path(u"finto.pdf"_s), u"--db"_s, db, u"--force"_s } << 0 << QString()
            << dbFiles << path(u"finto.pdf"_s);

        const QString readFailure = u"Operazione non riuscita: Impossibile leggere il file %1: %2\n"_s;
        QTest::newRow("import a folder") << QStringList { u"import"_s, path(u"cartella"_s), u"--db"_s, db } << 1
                                         << readFailure.arg(path(u"cartella"_s), u"è una cartella"_s) << dbFiles
                                         << QString();
        QTest::newRow("import a pipe") << QStringList { u"import"_s, path(u"coda"_s), u"--db"_s, db } << 1
                                       << readFailure.arg(path(u"coda"_s), u"è una pipe, non un file"_s) << dbFiles
                                       << QString();
        QTest::newRow("import a device") << QStringList { u"import"_s, u"/dev/zero"_s, u"--db"_s, db } << 1
                                         << readFailure.arg(u"/dev/zero"_s, u"è un dispositivo, non un file"_s)
                                         << dbFiles << QString();
        // Read in pieces, a backup may be of any size: this one is refused by its first bytes.
        QTest::newRow("import an oversized file")
            << QStringList { u"import"_s, path(u"enorme.vlm"_s), u"--db"_s, db } << 1
            << u"Operazione non riuscita: File VLM non valido\n"_s << dbFiles << QString();
        // The rows with no database files to protect list only what exists, or nothing.
        QTest::newRow("a folder as the database")
            << QStringList { u"list"_s, u"--db"_s, path(u"cartella"_s) } << 1
            << u"Operazione non riuscita: Impossibile aprire il database %1: è una cartella\n"_s.arg(
                   path(u"cartella"_s))
            << QStringList() << QString();
        QTest::newRow("a text file as the database")
            << QStringList { u"list"_s, u"--db"_s, path(u"note.txt"_s) } << 1
            << u"Operazione non riuscita: Impossibile aprire il database %1: il file non è un database o è "
               u"danneggiato\n"_s.arg(path(u"note.txt"_s))
            << QStringList { path(u"note.txt"_s) } << QString();
        QTest::newRow("a name too long")
            << QStringList { u"export"_s, path(u"n"_s.repeated(300) + u".vlm"_s), u"--db"_s, db } << 1
            << u"Operazione non riuscita: Impossibile scrivere il file %1: il nome è troppo lungo\n"_s.arg(
                   path(u"n"_s.repeated(300) + u".vlm"_s))
            << dbFiles << QString();
        QTest::newRow("unknown sheet") << QStringList { u"report"_s, u"999"_s, u"--db"_s, db } << 1
                                       << u"Nessuna scheda con identificativo 999\n"_s << dbFiles << QString();

        const QString reportUsage
            = u"\nUso: velmora-cli report (SHEET_ID [-o FILE] [--compare OTHER_ID] | --all CARTELLA | [--athlete "
              u"\"COGNOME NOME\"] [--club SOCIETÀ] (--dir CARTELLA | --combined FILE)) [--latest] [--compare-previous] "
              u"[--card] [--logo FILE] [--force] [--db PERCORSO]\nPer l’aiuto: velmora-cli report --help\n"_s;
        QTest::newRow("report without a sheet")
            << QStringList { u"report"_s, u"--db"_s, db } << 2
            << u"Indicare l’identificativo di una scheda oppure --all CARTELLA, --dir CARTELLA o --combined FILE"_s
                + reportUsage
            << dbFiles << QString();
        QTest::newRow("report -o without a sheet")
            << QStringList { u"report"_s, u"-o"_s, path(u"x.pdf"_s), u"--db"_s, db } << 2
            << u"Indicare l’identificativo di una scheda oppure --all CARTELLA, --dir CARTELLA o --combined FILE"_s
                + reportUsage
            << dbFiles << QString();
        QTest::newRow("report of a sheet and --all")
            << QStringList { u"report"_s, sheet, u"--all"_s, path(u"tutti"_s), u"--db"_s, db } << 2
            << u"Indicare l’identificativo di una scheda oppure --all CARTELLA, non entrambi"_s + reportUsage << dbFiles
            << QString();
        QTest::newRow("report --all with -o")
            << QStringList { u"report"_s, u"--all"_s, path(u"tutti"_s), u"-o"_s, path(u"x.pdf"_s) } << 2
            << u"-o vale per una sola scheda: con --all i file vanno nella CARTELLA"_s + reportUsage << dbFiles
            << QString();
        QTest::newRow("export without a file") << QStringList { u"export"_s, u"--db"_s, db } << 2
                                               << u"Manca l’argomento FILE\nUso: velmora-cli export FILE [--force] "
                                                  u"[--athlete \"COGNOME NOME\" | --sheet ID...] "
                                                  u"[--password-file FILE | --no-password] [--db PERCORSO]\n"
                                                  u"Per l’aiuto: velmora-cli export --help\n"_s
                                               << dbFiles << QString();
        // This row and the next give no --db, so the tool uses the default database under the test
        // home. x.vlm must stay absent afterwards.
        QTest::newRow("a value for a switch") << QStringList { u"export"_s, path(u"x.vlm"_s), u"--force=sì"_s } << 2
                                              << u"--force non richiede un valore\nUso: velmora-cli export FILE "
                                                 u"[--force] [--athlete \"COGNOME NOME\" | --sheet ID...] "
                                                 u"[--password-file FILE | --no-password] [--db PERCORSO]\n"
                                                 u"Per l’aiuto: velmora-cli export --help\n"_s
                                              << QStringList { path(u"x.vlm"_s) } << QString();
        QTest::newRow("an option of another command")
            << QStringList { u"list"_s, u"--force"_s } << 2
            << u"Opzione sconosciuta: --force\nUso: velmora-cli list [--db PERCORSO]\n"
               u"Per l’aiuto: velmora-cli list --help\n"_s
            << QStringList() << QString();
    }
    void command_refusesOrReplaces()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QFETCH(QStringList, unchanged);
        QFETCH(QString, replaced);
        QList<QByteArray> before;
        for (const QString &file : unchanged)
            before.append(fingerprint(file));

        const testing::CliRun result = run(args);
        QCOMPARE(result.exitCode, exitCode);
        // Usage errors (exit 2) and messages ending in a newline must match the whole of standard
        // error. The others only need to appear in it.
        if (exitCode == 2 || message.endsWith(u'\n'))
            QCOMPARE(result.err, message);
        else
            QVERIFY2(result.err.contains(message), qPrintable(result.err));
        // Comparing every fingerprint catches a write, a deletion and a new file alike.
        for (qsizetype i = 0; i < unchanged.size(); ++i)
            QVERIFY2(fingerprint(unchanged[i]) == before[i], qPrintable(unchanged[i]));
        if (!replaced.isEmpty()) {
            const QByteArray start = head(replaced);
            // The expected start depends on the command and the name: a .pdf from report must
            // start with "%PDF-", and anything else must carry the backup signature.
            QVERIFY2(replaced.endsWith(u".pdf"_s) && args.first() == u"report"_s
                    ? start.startsWith("%PDF-")
                    : VlmBackupCodec::hasBackupSignature(start),
                start.constData());
        }
        // The database still opens with its sheets.
        QCOMPARE(run({ u"list"_s, u"--db"_s, database() }).out.count(u'\n'), 2);
    }

    // A database the user may read but not write: on read-only media (immutable, which binds
    // root too), or a colleague's files in a colleague's folder (as root, the tool runs as
    // nobody). Reading commands read it without leaving a file beside it; import says why not.
    void readOnlyDatabase_isReadButNotWritten_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        for (const QString &how : { u"immutable"_s, u"another user's"_s }) {
            const QString out = path(u"uscite "_s + how);
            // The helper adds the data tag and the "how" column, so each command row below
            // supplies only its arguments, exit code and message.
            const auto row = [&](const char *command) -> QTestData & {
                return QTest::addRow("%s, %s", command, qPrintable(how)) << how;
            };
            row("list") << QStringList { u"list"_s } << 0 << QString();
            row("export") << QStringList { u"export"_s, out + u"/da_sola_lettura.vlm"_s } << 0 << QString();
            row("report") << QStringList { u"report"_s, testing::fullSheet(1).id(), u"-o"_s,
                out + u"/da_sola_lettura.pdf"_s }
                          << 0 << QString();
            // Writing a batch of reports needs no write to the database, so it succeeds with both
            // sheets.
            row("report --all") << QStringList { u"report"_s, u"--all"_s, out + u"/tutti"_s } << 0
                                << u"2 report creati, 0 non riusciti\n"_s;
            // The message names the path under supporto, because that is where the case copies the
            // database.
            row("import") << QStringList { u"import"_s, path(u"copia.vlm"_s) } << 1
                          << u"Operazione non riuscita: Impossibile aprire il database %1: il database è di sola "
                             u"lettura: il file non consente di scrivere\n"_s.arg(path(u"supporto/velmora.sqlite"_s));
        }
    }
    void readOnlyDatabase_isReadButNotWritten()
    {
        QFETCH(QString, how);
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const QString folder = path(u"supporto"_s);
        const QString db = folder + u"/velmora.sqlite"_s;
        // The copy is made once and reused by every row. The flags are cleared again by the undo
        // at the end of each row.
        if (!QFile::exists(db)) {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(QFile::copy(database(), db));
        }
        // Readable by everyone, writable by its owner only; the outputs' folder by anyone.
        QVERIFY(QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        const auto everyone = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
            | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        QVERIFY(QFile::setPermissions(folder, everyone));
        const QString out = path(u"uscite "_s + how);
        QVERIFY(QDir().mkpath(out));
        QVERIFY(QFile::setPermissions(out, everyone | QFile::WriteGroup | QFile::WriteOther));

        Undo undo;
        // The guard undoes the change even when a QCOMPARE below returns early.
        const auto restore = qScopeGuard([&] {
            if (undo)
                undo();
        });
        QStringList runAs;
        if (how == u"immutable"_s) {
            undo = makeImmutable({ db, folder });
            if (!undo)
                QSKIP("chattr +i failed: this user or this file system cannot make a file immutable");
        } else if (geteuid() == 0) {
            runAs = asNobody();
            if (runAs.isEmpty())
                QSKIP("running as root with neither setpriv nor runuser to become another user");
            // Running --version as nobody first separates a tool nobody cannot reach from a real
            // failure of the case.
            if (testing::runCli({ u"--version"_s }, path(u"home"_s), m_dir.path(), runAs).exitCode != 0)
                QSKIP("nobody cannot run velmora-cli here: its folder is closed to other users");
        } else {
            // Without root, removing write permission binds even the owner, which stands in for
            // another user's files.
            undo = removeWritePermission({ db, folder });
        }
        const QByteArray before = fingerprint(db);

        const testing::CliRun result
            = testing::runCli(args + QStringList { u"--db"_s, db }, path(u"home"_s), m_dir.path(), runAs);
        QCOMPARE(result.err, message);
        QCOMPARE(result.exitCode, exitCode);
        QCOMPARE(fingerprint(db), before);
        // Only the database may remain in its folder: no -wal, -shm or journal file may be left
        // beside it.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList { u"velmora.sqlite"_s });
        // Reading commands must still list both sheets.
        if (args.first() == u"list"_s)
            QCOMPARE(result.out.count(u'\n'), 2);
    }

    void failure_namesPermissionAndLock()
    {
        const QString closed = path(u"chiusa"_s);
        QVERIFY(QDir().mkpath(closed));
        {
            // The undo is applied by the scope guard when the block ends, so the folder is
            // writable again before the lock test.
            const Undo undo = makeReadOnly({ closed });
            if (!undo)
                QSKIP("this file system cannot make a folder read-only for root");
            const auto restore = qScopeGuard(undo);
            const testing::CliRun refused = run({ u"export"_s, closed + u"/copia.vlm"_s, u"--db"_s, database() });
            QCOMPARE(refused.err,
                u"Operazione non riuscita: Impossibile scrivere il file %1/copia.vlm: permesso negato\n"_s.arg(closed));
        }
        // Another program in the middle of writing holds the database.
        SQLite::Database other(QFile::encodeName(database()).toStdString(), SQLite::OPEN_READWRITE);
        // BEGIN EXCLUSIVE holds the lock until `other` is destroyed at the end of the function, so
        // the list run below must find the database locked.
        other.exec("BEGIN EXCLUSIVE");
        const testing::CliRun locked = run({ u"list"_s, u"--db"_s, database() });
        QCOMPARE(locked.exitCode, 1);
        QCOMPARE(locked.err,
            u"Operazione non riuscita: Impossibile aprire il database %1: il database è bloccato da un altro "
            u"programma\n"_s.arg(database()));
    }

    void import_countsNewAndPresentSheets()
    {
        const QString backup = path(u"conteggi.vlm"_s);
        const QString target = path(u"conteggi.sqlite"_s);
        const testing::CliRun exported = run({ u"export"_s, backup, u"--db"_s, database() });
        QCOMPARE(exported.out, u"Database esportato: 2 schede\n"_s);
        makeDatabase(target, { testing::fullSheet(1) });
        // The target already holds sheet 1, so of the two exported sheets one is new and one is
        // already present.
        QCOMPARE(run({ u"import"_s, backup, u"--db"_s, target }).out,
            u"Database importato: 1 scheda nuova, 1 già presente\n"_s);
        // Importing again adds nothing, so both sheets now count as already present.
        QCOMPARE(run({ u"import"_s, backup, u"--db"_s, target }).out,
            u"Database importato: 0 schede nuove, 2 già presenti\n"_s);
    }

    void batch_goesOnPastAFailingSheet()
    {
        const QString out = path(u"lotto"_s);
        QVERIFY(QDir().mkpath(out));
        // Where the second sheet's report would go, a folder: that one sheet fails.
        const AthleteSheet second = testing::fullSheet(2);
        // A folder placed at the exact file name of the second sheet makes that sheet's PDF the
        // only write that fails.
        const QString blocked = out + u'/' + pdfExportFileName(second);
        QVERIFY(QDir().mkpath(blocked));
        const testing::CliRun result = run({ u"report"_s, u"--all"_s, out, u"--db"_s, database() });
        // One failure gives exit code 1, yet the batch must still produce the first report and a
        // summary of the counts.
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(result.err,
            u"Errore durante il salvataggio del PDF della scheda %1 (%2): Impossibile scrivere il file %3: è una "
            u"cartella\n1 report creato, 1 non riuscito\n"_s.arg(second.id(), second.displayName(), blocked));
        QCOMPARE(result.out.count(u'\n'), 1);
        // Standard output holds the path of the one report written, and that file must be a real
        // PDF.
        QVERIFY(head(out + u'/' + QFileInfo(result.out.trimmed()).fileName()).startsWith("%PDF-"));
    }

    void batch_namesDependOnTheSheetAlone()
    {
        const QString db = path(u"nomi.sqlite"_s);
        // The six sheets are shaped to test naming: two same-surname sheets on different dates,
        // two names differing only in case on one date, and two surnames made of path parts.
        makeDatabase(db,
            { namedSheet(u"1001"_s, u"Rossi"_s, u"2025-01-07"_s), namedSheet(u"1002"_s, u"rossi"_s, u"2025-03-02"_s),
                namedSheet(u"1003"_s, u"Rossi"_s, u"2025-03-02"_s),
                namedSheet(u"1004"_s, u"Bianchi"_s, u"2025-03-02"_s), namedSheet(u"1005"_s, u"../x"_s, u"2025-03-02"_s),
                namedSheet(u"1006"_s, u".."_s, u"2025-03-02"_s) });
        const QString out = path(u"nomi"_s);
        const testing::CliRun result = run({ u"report"_s, u"--all"_s, out, u"--db"_s, db });
        QCOMPARE(result.exitCode, 0);
        QStringList files = QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        // Per the expected names, a clash adds the date, and names differing only in letter case
        // on the same date also take the sheet id. "../x" is reduced to "x", and ".." falls back
        // to "Cognome".
        QCOMPARE(files,
            (QStringList { u"Bianchi_Anna_S2025.pdf"_s, u"Cognome_Anna_S2025.pdf"_s,
                u"Rossi_Anna_S2025_2025-01-07.pdf"_s, u"Rossi_Anna_S2025_2025-03-02_1003.pdf"_s,
                u"rossi_Anna_S2025_2025-03-02_1002.pdf"_s, u"x_Anna_S2025.pdf"_s }));
        // Alone, a sheet has the name it has among all.
        const testing::CliRun alone = run({ u"report"_s, u"1001"_s, u"--db"_s, db });
        // Without -o, the report goes into the working directory under the same name it gets
        // within the batch.
        QCOMPARE(alone.out, path(u"Rossi_Anna_S2025_2025-01-07.pdf"_s) + u'\n');
        QVERIFY(head(alone.out.trimmed()).startsWith("%PDF-"));
    }
};

QTEST_GUILESS_MAIN(TestCliFileSafety)
#include "tst_cli_file_safety.moc"
