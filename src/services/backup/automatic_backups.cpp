#include "services/backup/automatic_backups.h"

#include "database/app_database.h"
#include "database/database_error.h"
#include "database/schema.h"
#include "models/clock.h"
#include "platform/atomic_file.h"
#include "platform/file_access.h"
#include "services/backup/backup_document.h"
#include "services/backup/backup_rows.h"
#include "services/backup/backup_writer.h"
#include "services/backup/row_inserter.h"
#include "services/backup/sheet_fingerprint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <future>
#include <unordered_set>
#include <utility>

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

// One copy at a time in this process: the window's quit and its daily timer may overlap.
QMutex &backupMutex()
{
    static QMutex mutex;
    return mutex;
}

const QString stagingSuffix = u".nuovo"_s;

// Hidden, and of no name form a listing or rotation knows.
QString stagingPath(const QString &finalPath)
{
    const QFileInfo info(finalPath);
    return info.absoluteDir().filePath(u'.' + info.fileName() + stagingSuffix);
}

// What a killed copy left behind; only one process writes a folder (the database lock).
void removeStagingLeftovers(const QString &folder)
{
    const QStringList names
        = QDir(folder).entryList({ u".*.vlm"_s + stagingSuffix }, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString &name : names)
        QFile::remove(QDir(folder).filePath(name));
}

void makeFolder(const QString &folder)
{
    std::error_code error;
    std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), error);
    if (!error)
        return;
    const QFileInfo existing(folder);
    const QString cause = existing.exists() && !existing.isDir() ? u"esiste già un file con quel nome"_s
                                                                 : fileErrorCause(error.value());
    throw Error(u"impossibile creare la cartella %1: %2"_s.arg(QDir::toNativeSeparators(folder), cause));
}

// Read back in pieces, so that the check costs no second copy of the file in memory.
void checkFileHolds(const QString &path, QByteArrayView expected)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(u"impossibile rileggerlo: %1"_s.arg(file.errorString()));
    constexpr qsizetype piece = qsizetype(4) << 20;
    QByteArray buffer(piece, Qt::Uninitialized);
    qsizetype offset = 0;
    for (;;) {
        const qint64 read = file.read(buffer.data(), piece);
        if (read < 0)
            throw Error(u"impossibile rileggerlo: %1"_s.arg(file.errorString()));
        if (read == 0)
            break;
        if (offset + read > expected.size()
            || std::memcmp(buffer.constData(), expected.data() + offset, std::size_t(read)) != 0)
            throw Error(u"il contenuto riletto non è quello scritto"_s);
        offset += qsizetype(read);
    }
    if (offset != expected.size())
        throw Error(u"il file riletto è più corto di quello scritto"_s);
}

template<typename Body> decltype(auto) failingAs(const QString &prefix, Body &&body)
{
    try {
        return body();
    } catch (const BackupFailure &) {
        throw;
    } catch (const std::bad_alloc &) {
        throw BackupFailure(prefix + u"memoria insufficiente"_s);
    } catch (const std::exception &error) {
        throw BackupFailure(prefix + errorMessage(error));
    }
}

const QString dailyFailure = u"Backup automatico non riuscito: "_s;
const QString importFailure = u"Importazione non eseguita, il backup prima dell’importazione non è riuscito: "_s;
const QString restoreFailure = u"Ripristino non eseguito, il backup del database attuale non è riuscito: "_s;

} // namespace

AutomaticBackups::AutomaticBackups(
    QString databasePath, QString folder, const Clock &clock, VlmBackupCodec codec, FileWriter writer) :
    m_databasePath(std::move(databasePath)),
    m_folder(std::move(folder)),
    m_clock(clock),
    m_codec(std::move(codec)),
    m_writer(writer ? std::move(writer) : FileWriter(writeFileAtomically))
{
}

BackupFile AutomaticBackups::write(SQLite::Database &db, BackupKind kind, const QString &path) const
{
    const QString folder = m_folder.path();
    makeFolder(folder);
    removeStagingLeftovers(folder);

    backup::DocumentText document = withDatabaseContext(u"Impossibile leggere il database"_s, [&] {
        // One snapshot: a save on another connection meanwhile is in this copy whole or not at all.
        SQLite::Transaction reading(db);
        return backup::writeDocument(db);
    });
    const qsizetype expected = document.sheetCount;
    const QString staging = stagingPath(path);
    // Sealed on all cores into a buffer of its own: the text stays, to be parsed.
    QByteArray sealed = m_codec.encrypt(document.bytes);
    // Parsed, and every row decoded, as an import would, while the file is written, synced and
    // read back: most of the verification's time overlaps with the writing's.
    std::future<BackupContents> parsing
        = std::async(std::launch::async, parseBackupContents, std::exchange(document.bytes, QByteArray()));
    m_writer(staging, sealed);
    BackupContents contents;
    try {
        // What the file holds is what was sealed, byte for byte, and its tag holds: opening it
        // gives back the text parsed above.
        checkFileHolds(staging, sealed);
        m_codec.authenticate(sealed);
        sealed = QByteArray();
        contents = parsing.get();
        if (contents.sheetCount != expected) {
            throw Error(u"contiene %1 schede invece di %2"_s.arg(contents.sheetCount).arg(expected));
        }
    } catch (const std::exception &error) {
        QFile::remove(staging);
        throw Error(
            u"la verifica del file %1 non è riuscita: %2"_s.arg(QDir::toNativeSeparators(path), errorMessage(error)));
    }
    if (std::rename(QFile::encodeName(staging).constData(), QFile::encodeName(path).constData()) != 0) {
        const int error = errno;
        QFile::remove(staging);
        throw Error(
            u"Impossibile scrivere il file %1: %2"_s.arg(QDir::toNativeSeparators(path), fileErrorCause(error)));
    }

    const QDateTime now = m_clock.now().dateTime();
    const QFileInfo written(path);
    const auto parsed = BackupFolder::parseName(written.fileName());
    BackupFile file { written.absoluteFilePath(), kind, kind == BackupKind::Daily ? now : parsed->second,
        written.size(), contents.sheetCount };

    // Only now that the new copy is known good.
    BackupFolder::Index index = m_folder.readIndex();
    for (const QString &dropped : BackupFolder::expired(m_folder.files(), now, file.path)) {
        QFile::remove(dropped);
        index.files.remove(QFileInfo(dropped).fileName());
    }
    for (auto it = index.files.begin(); it != index.files.end();) {
        it = QFileInfo::exists(QDir(folder).filePath(it.key())) ? std::next(it) : index.files.erase(it);
    }
    index.files.insert(written.fileName(), BackupFolder::Entry { file.sheetCount.value_or(0), file.size, file.time });
    if (kind == BackupKind::Daily) {
        index.fingerprint = contents.fingerprint;
        index.latestDaily = written.fileName();
    }
    m_folder.writeIndex(index);
    return file;
}

BackupFile AutomaticBackups::writeTimed(SQLite::Database &db, BackupKind kind) const
{
    // Two in one second: the later one takes the next free second, the earlier state stays.
    QDateTime time = m_clock.now().dateTime();
    QString path = m_folder.timedPath(kind, time);
    while (QFileInfo::exists(path)) {
        time = time.addSecs(1);
        path = m_folder.timedPath(kind, time);
    }
    return write(db, kind, path);
}

std::optional<BackupFile> AutomaticBackups::backUpIfChanged() const
{
    const QMutexLocker lock(&backupMutex());
    return failingAs(dailyFailure, [&]() -> std::optional<BackupFile> {
        const auto db = AppDatabase::openWorkerConnection(m_databasePath);
        const QByteArray fingerprint
            = withDatabaseContext(u"Impossibile leggere il database"_s, [&] { return backup::sheetsFingerprint(*db); });
        const BackupFolder::Index index = m_folder.readIndex();
        if (index.fingerprint == fingerprint && !index.latestDaily.isEmpty()
            && QFileInfo::exists(QDir(m_folder.path()).filePath(index.latestDaily)))
            return std::nullopt;
        return write(*db, BackupKind::Daily, m_folder.dailyPath(m_clock.now().date()));
    });
}

BackupFile AutomaticBackups::backUpBeforeImport() const
{
    const QMutexLocker lock(&backupMutex());
    return failingAs(importFailure, [&] {
        const auto db = AppDatabase::openWorkerConnection(m_databasePath);
        return writeTimed(*db, BackupKind::BeforeImport);
    });
}

MergeResult AutomaticBackups::importWithBackup(QByteArray file) const
{
    // Checked whole before anything is written.
    const backup::Document document = backup::parseBackupDocument(m_codec.decrypt(std::move(file)));
    backUpBeforeImport();
    const auto db = AppDatabase::openWorkerConnection(m_databasePath);
    return BackupMerger(*db, m_clock).merge(document);
}

RestoreResult AutomaticBackups::restore(const QString &backupPath) const
{
    const backup::Document document
        = backup::parseBackupDocument(m_codec.decrypt(readWholeFile(backupPath, u"il backup"_s).bytes));
    // Checked whole before the copy of the current database is made.
    const std::vector<backup::Row> sheets = backup::decodeRows(document, schema::sheets::table);
    std::unordered_set<std::string> ids;
    for (const backup::Row &sheet : sheets) {
        const backup::Cell *id = backup::findMember(sheet, schema::sheets::id);
        if (!id || !id->isText())
            throw FormatError(u"Scheda non valida: l’identificativo non è un testo"_s);
        ids.insert(id->value->get_ref<const std::string &>());
    }
    std::vector<std::pair<std::string_view, std::vector<backup::Row>>> children;
    for (const auto table : schema::childTables)
        children.emplace_back(table, backup::decodeRows(document, table));

    const QMutexLocker lock(&backupMutex());
    const auto db = AppDatabase::openWorkerConnection(m_databasePath);
    RestoreResult result;
    result.previous = failingAs(restoreFailure, [&] { return writeTimed(*db, BackupKind::BeforeRestore); });
    withDatabaseContext(u"Ripristino del backup non riuscito"_s, [&] {
        SQLite::Transaction transaction(*db);
        for (const auto table : schema::childTables)
            db->exec(schema::sql({ "DELETE FROM ", table }));
        db->exec(schema::sql({ "DELETE FROM ", schema::sheets::table }));
        backup::RowInserter inserter(*db);
        for (const backup::Row &sheet : sheets)
            inserter.insert(schema::sheets::table, sheet);
        // In the backup's order, so that the tables read back as they were written; rows of no
        // sheet are left out, as the import leaves them.
        for (const auto &[table, rows] : children) {
            for (const backup::Row &row : rows) {
                const backup::Cell *owner = backup::findMember(row, schema::fields::athleteId);
                if (owner && owner->isText() && ids.contains(owner->value->get_ref<const std::string &>()))
                    inserter.insert(table, row);
            }
        }
        transaction.commit();
    });
    result.sheetCount = qsizetype(sheets.size());
    return result;
}

QList<BackupFile> AutomaticBackups::list() const
{
    return m_folder.list(m_codec);
}

} // namespace velmora
