// How much memory opening, importing and restoring large backup files takes, measured as the
// peak resident size of the processes that do it: it is bounded by the largest single value (a
// photo), never by the size of the file.
#include "backup/backup_file.h"
#include "backup/document_writer.h"
#include "backup/vlm_backup_codec.h"
#include "cli/cli_runner.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

using namespace velmora;
using namespace Qt::StringLiterals;

namespace {

constexpr long limitKb = 400 * 1024;

struct Run {
    int exitCode = -1;
    long peakKb = 0;
};

// Runs `program` with `args` in a home of its own and returns its exit code and the most memory
// it held at once, as the system counted it.
Run measured(const QString &program, const QStringList &args, const QString &home)
{
    std::vector<std::string> strings { QFile::encodeName(program).toStdString() };
    for (const QString &arg : args)
        strings.push_back(QFile::encodeName(arg).toStdString());
    std::vector<char *> argv;
    for (std::string &s : strings)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, home);
    environment.insert(u"XDG_DATA_HOME"_s, home + u"/.local/share"_s);
    environment.insert(u"XDG_CONFIG_HOME"_s, home + u"/.config"_s);
    std::vector<std::string> variables;
    for (const QString &entry : environment.toStringList())
        variables.push_back(entry.toStdString());
    std::vector<char *> envp;
    for (std::string &s : variables)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage { };
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child)
        return {};
    return { WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss };
}

// A file of `size` bytes that begins with `head` and holds nothing else: sparse, so it costs no
// disk.
void writeSparse(const QString &path, const QByteArray &head, qint64 size)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(head), head.size());
    QVERIFY(file.resize(size));
}

// A sealed backup of `sheets` sheets, written a piece at a time: `fields` field rows each, and
// `notes` bytes of notes on each of its 40 assessments.
void writeBackup(const QString &path, qint64 sheets, int fields, int notes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    backup::BackupSealer sealer([&](QByteArrayView bytes) { file.write(bytes.data(), bytes.size()); });
    backup::DocumentWriter writer([&](QByteArray &piece) { sealer.write(piece); });
    const auto idOf = [](qint64 sheet) {
        // Appended, not "s" + …: GCC 12 warns wrongly on that form (-Wrestrict).
        std::string id = "s";
        return id.append(std::to_string(sheet));
    };
    writer.beginTable("athlete_sheets");
    for (qint64 s = 0; s < sheets; ++s) {
        writer.beginRow();
        writer.member("id");
        writer.text(idOf(s));
        writer.member("created_at");
        writer.text("2025-01-07T10:00:00.000");
        writer.member("updated_at");
        writer.text("2025-01-07T10:00:00.000");
        writer.member("author_first_name");
        writer.text("Laura");
        writer.member("author_last_name");
        writer.text("Bianchi");
        writer.endRow();
    }
    writer.endTable();
    writer.beginTable("athlete_fields");
    const std::string filler(40, 'x');
    for (qint64 s = 0; s < sheets; ++s) {
        const std::string id = idOf(s);
        for (int f = 0; f < fields; ++f) {
            writer.beginRow();
            writer.member("athlete_id");
            writer.text(id);
            writer.member("field_key");
            writer.text(f == 0 ? "cognome" : f == 1 ? "nome" : f == 2 ? "dataScheda" : "campo" + std::to_string(f));
            writer.member("value");
            writer.text(f == 0 ? "Rossi" + std::to_string(s % 1000)
                    : f == 1   ? "Mario" + std::to_string(s)
                    : f == 2   ? "2025-01-07"
                               : filler);
            writer.endRow();
        }
    }
    writer.endTable();
    writer.beginTable("athlete_checks");
    writer.endTable();
    writer.beginTable("assessments");
    if (notes >= 0) {
        const std::string note(std::size_t(notes), 'n');
        for (qint64 s = 0; s < sheets; ++s) {
            const std::string id = idOf(s);
            for (int section = 2; section <= 4; ++section) {
                for (int item = 1; item <= (section == 4 ? 16 : 12); ++item) {
                    char itemId[16];
                    std::snprintf(itemId, sizeof itemId, "sec%d_%02d", section, item);
                    writer.beginRow();
                    writer.member("athlete_id");
                    writer.text(id);
                    writer.member("assessment_id");
                    writer.text(itemId);
                    writer.member("score");
                    writer.integer(item % 6);
                    writer.member("priority");
                    writer.text("A");
                    writer.member("notes");
                    writer.text(note);
                    writer.endRow();
                }
            }
        }
    }
    writer.endTable();
    writer.beginTable("settings");
    writer.endTable();
    writer.finish();
    sealer.finish();
}

} // namespace

class TestBackupMemory : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString home() const { return m_dir.filePath(u"home"_s); }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    Run cli(const QStringList &args) const { return measured(QStringLiteral(VELMORA_CLI), args, home()); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Refused without being read whole: at once when it is no backup, after one reading of
    // its tag otherwise.
    void hugeFile_isRefusedInLittleMemory_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::newRow("no backup") << QByteArray("not a backup");
        QTest::newRow("wrong tag") << QByteArray("VLM\x01", 4);
    }
    void hugeFile_isRefusedInLittleMemory()
    {
        QFETCH(QByteArray, head);
        const QString file = path(u"enorme.vlm"_s);
        writeSparse(file, head, qint64(2) << 30);
        for (const QStringList &args : { QStringList { u"import"_s, file, u"--db"_s, path(u"uno.sqlite"_s) },
                 QStringList { u"import"_s, u"--dry-run"_s, file, u"--db"_s, path(u"uno.sqlite"_s) } }) {
            const Run run = cli(args);
            QCOMPARE(run.exitCode, 1);
            QVERIFY2(run.peakKb < limitKb, qPrintable(u"%1 KB"_s.arg(run.peakKb)));
        }
        QFile::remove(file);
    }

    // A million small sheets: the file is some hundreds of megabytes, the import holds a few
    // tens of bytes a sheet.
    void millionSmallSheets_importInBoundedMemory()
    {
        const QString file = path(u"milione.vlm"_s);
        writeBackup(file, 1'000'000, 3, -1);
        const Run run = cli({ u"import"_s, file, u"--db"_s, path(u"milione.sqlite"_s) });
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.peakKb < limitKb, qPrintable(u"%1 KB"_s.arg(run.peakKb)));
        qInfo("import of %lld MB: %ld KB resident at most", QFileInfo(file).size() >> 20, run.peakKb);
        QFile::remove(file);
        for (const QString &name : QDir(m_dir.path()).entryList({ u"milione.sqlite*"_s }))
            QFile::remove(path(name));
    }

    // A database of 20,000 full sheets (some 200 MB): restoring a copy of it, and the copy the
    // window writes as it closes, stay in bounded memory.
    void largeDatabase_restoreAndCopyInBoundedMemory()
    {
        const QString file = path(u"ventimila.vlm"_s);
        writeBackup(file, 20'000, 30, 100);
        const QString database = path(u"grande/velmora.sqlite"_s);
        QVERIFY(QDir().mkpath(path(u"grande"_s)));
        QCOMPARE(cli({ u"import"_s, file, u"--db"_s, database }).exitCode, 0);
        const Run restore = cli({ u"restore"_s, file, u"--db"_s, database });
        QCOMPARE(restore.exitCode, 0);
        QVERIFY2(restore.peakKb < limitKb, qPrintable(u"%1 KB"_s.arg(restore.peakKb)));
        qInfo("restore of %lld MB: %ld KB resident at most", QFileInfo(file).size() >> 20, restore.peakKb);

        const Run copy = measured(QStringLiteral(BACKUP_WRITER), { database, u"--once"_s }, home());
        QCOMPARE(copy.exitCode, 0);
        QVERIFY2(copy.peakKb < limitKb, qPrintable(u"%1 KB"_s.arg(copy.peakKb)));
        qInfo("daily copy: %ld KB resident at most", copy.peakKb);
    }
};

QTEST_GUILESS_MAIN(TestBackupMemory)
#include "tst_backup_memory.moc"
