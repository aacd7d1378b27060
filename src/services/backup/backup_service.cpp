/*
 * Backs up the database file, exports it, and imports or restores backup files into it.
 * OpenedBackup unlocks a reader and reads its contents once, when it is built. Preview, import and
 * restore then work from those contents and that reader. BackupService sends every daily or timed
 * copy through writeCopy: the document is sealed into an owner-only atomic file, read back from
 * its temporary path and counted, and only then committed, after which expired copies are dropped
 * and the folder index is rewritten. import, restore and backUpIfChanged hold one process-wide
 * mutex from the safety copy through the database change. A failed daily copy is recorded in
 * machine settings for takeFailureNotice and missingDay.
 */
#include "services/backup/backup_service.h"

#include "backup/document_writer.h"
#include "database/app_database.h"
#include "database/database_error.h"
#include "models/clock.h"
#include "platform/atomic_file.h"
#include "platform/file_access.h"
#include "platform/machine_settings.h"
#include "platform/private_files.h"
#include "services/backup/backup_export.h"
#include "services/backup/backup_merge.h"
#include "services/backup/sheet_fingerprint.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>

#include <SQLiteCpp/Database.h>

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

// One copy, merge or restore at a time in this process: the window's quit, its daily timer and
// an import may overlap.
QMutex &backupMutex()
{
    // A function-local static is built on first use, and its initialisation is thread-safe. Every
    // BackupService in the process shares this one mutex, since none holds its own.
    static QMutex mutex;
    return mutex;
}

// These prefixes begin BackupFailure messages. backUpIfChanged strips dailyFailure by its length
// before it stores the cause, so its text and that slicing stay tied together.
const QString dailyFailure = u"Backup automatico non riuscito: "_s;
const QString importFailure = u"Importazione non eseguita, il backup prima dell’importazione non è riuscito: "_s;
const QString restoreFailure = u"Ripristino non eseguito, il backup del database attuale non è riuscito: "_s;
// These are machine-settings keys: the cause of the last failed automatic copy, which
// takeFailureNotice reads once and removes, and the ISO day of that failure, which is cleared when
// a later daily copy succeeds.
const QString failureKey = u"backups/failure"_s;
const QString missingDayKey = u"backups/missingDay"_s;

// Runs body and turns any standard exception into a BackupFailure carrying prefix; decltype(auto)
// returns exactly what body returns. A BackupFailure passes unchanged, so nested calls add no
// second prefix. bad_alloc must be caught before std::exception, which would otherwise take it,
// because it gets a fixed message. Exceptions outside std::exception pass through untouched.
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

// False for a missing path and for a regular file, not only for a read-only folder.
bool isWritableFolder(const QString &path)
{
    const QFileInfo info(path);
    return info.isDir() && info.isWritable();
}

// Takes the reader by value and moves it back out, so callers can chain it straight from
// BackupReader::open or from a constructor argument.
backup::BackupReader unlocked(backup::BackupReader reader, const backup::BackupPassword *password = nullptr)
{
    if (password)
        reader.unlock(*password);
    else
        reader.unlock();
    return reader;
}

backup::BackupContents contentsOf(backup::BackupReader &reader)
{
    // The stream is kept outside the try so the catch can still call checkRest on it; read pulls
    // each piece through the lambda.
    backup::BackupReader::Stream stream = reader.plaintext();
    try {
        return backup::BackupContents::read([&stream] { return stream.next(); });
    } catch (const FormatError &) {
        // A damaged file or a wrong password makes any fault: that is what is said.
        stream.checkRest();
        throw;
    }
}

} // namespace

// contentsOf reads from m_reader, so m_reader must stay declared before m_contents: members are
// initialised in declaration order, not in the order of this list.
OpenedBackup::OpenedBackup(backup::BackupReader reader, const backup::BackupPassword *password) :
    m_reader(unlocked(std::move(reader), password)), m_contents(contentsOf(m_reader))
{
}

OpenedBackup::OpenedBackup(const QString &path, const backup::BackupPassword *password) :
    OpenedBackup(backup::BackupReader::open(path), password)
{
}

// The memory source takes ownership of the bytes, so the caller's array can go away once this
// returns.
OpenedBackup::OpenedBackup(QByteArray file, const backup::BackupPassword *password) :
    OpenedBackup(backup::BackupReader(std::make_unique<backup::MemorySource>(std::move(file))), password)
{
}

// Any failure to open, whatever its cause, reports false. The real error surfaces later, when
// OpenedBackup is built.
bool OpenedBackup::isProtected(const QString &path)
{
    try {
        return backup::BackupReader::open(path).isProtected();
    } catch (const std::exception &) {
        return false;
    }
}

// Only a reference to the clock is kept, so the clock must outlive this service and every copy of
// it.
BackupService::BackupService(QString databasePath, const Clock &clock, WriteHook hook) :
    m_databasePath(std::move(databasePath)), m_clock(clock), m_hook(std::move(hook))
{
}

BackupService BackupService::ofApplicationDatabase(const Clock &clock)
{
    return BackupService(AppDatabase::instance().path(), clock);
}

QString BackupService::defaultFolder(const QString &databasePath)
{
    return BackupFolder::defaultPath(databasePath);
}

// A chosen folder is used only while it is an existing, writable directory. Otherwise the default
// path is returned and the chosen one is reported as unusableChoice, which stays empty when
// nothing was chosen.
BackupService::Folder BackupService::folder() const
{
    const std::optional<QString> chosen = backupFolder::chosen();
    if (chosen && isWritableFolder(*chosen))
        return { *chosen, std::nullopt };
    return { defaultFolder(m_databasePath), chosen };
}

ExportResult BackupService::exportTo(
    const QString &path, const std::optional<QStringList> &sheetIds, const backup::BackupPassword *password) const
{
    // The reading connection is opened before the password check, so a missing database fails
    // first, even when the password is empty.
    const auto db = AppDatabase::openReadingConnection(m_databasePath);
    // The athletes' data: the coach's alone until they hand the file on.
    AtomicFile file(path, AtomicFile::Access::OwnerOnly);
    const auto output = [&file](QByteArrayView bytes) {
        file.write(bytes);
    };
    // An empty password is refused before any byte reaches the sealer, and nothing is committed to
    // path.
    if (password && password->isEmpty())
        throw Error(u"La password del backup non può essere vuota"_s);
    backup::BackupSealer sealer = password ? backup::BackupSealer(output, *password) : backup::BackupSealer(output);
    // Each piece goes from the writer through the sealer into the atomic file; no buffer holds the
    // whole document.
    backup::DocumentWriter writer([&sealer](QByteArray &piece) { sealer.write(piece); });
    const qsizetype sheets = backup::writeDocument(*db, writer, sheetIds);
    // finish comes before commit so that whatever the sealer still holds reaches the file before
    // it replaces path.
    sealer.finish();
    file.commit();
    return { path, sheets };
}

ImportPreview BackupService::preview(const OpenedBackup &backup) const
{
    return withDatabaseContext(u"Anteprima dell’importazione non riuscita"_s, [&] {
        const auto db = AppDatabase::openReadingConnection(m_databasePath);
        return backup::MergePlan(backup.contents(), *db).preview(*db);
    });
}

MergeResult BackupService::import(OpenedBackup &backup) const
{
    // The lock is held from the safety copy through the merge, so an automatic copy cannot slip in
    // between them.
    const QMutexLocker lock(&backupMutex());
    const auto db = withDatabaseContext(
        u"Importazione del backup non riuscita"_s, [&] { return AppDatabase::openWorkerConnection(m_databasePath); });
    // What the file cannot give is said before a copy is made for nothing.
    std::optional<backup::MergePlan> plan;
    // If building the plan throws, the exception leaves import here, so plan is always set on the
    // lines below.
    withDatabaseContext(u"Importazione del backup non riuscita"_s, [&] { plan.emplace(backup.contents(), *db); });
    // A problem in the child tables only refuses the import when the plan adds sheets; it is
    // raised before any copy is written.
    if (plan->added() > 0 && backup.contents().childTablesProblem())
        throw FormatError(*backup.contents().childTablesProblem());
    // A failed copy throws a BackupFailure with the import prefix before merge runs, so the
    // database is not touched.
    failingAs(importFailure, [&] { return writeTimedCopy(BackupKind::BeforeImport); });
    return withDatabaseContext(u"Importazione del backup non riuscita"_s,
        [&] { return backup::merge(*db, backup.reader(), backup.contents(), *plan, m_clock); });
}

MergeResult BackupService::importFile(const QString &path) const
{
    OpenedBackup backup(path);
    return import(backup);
}

RestoreResult BackupService::restore(OpenedBackup &backup) const
{
    const QMutexLocker lock(&backupMutex());
    RestoreResult result;
    // The copy is written before the worker connection opens. Returning it in previous lets a
    // later restore of that file undo this one.
    result.previous = failingAs(restoreFailure, [&] { return writeTimedCopy(BackupKind::BeforeRestore); });
    withDatabaseContext(u"Ripristino del backup non riuscito"_s, [&] {
        const auto db = AppDatabase::openWorkerConnection(m_databasePath);
        backup::restore(*db, backup.reader(), backup.contents());
    });
    result.sheetCount = backup.sheetCount();
    return result;
}

std::optional<BackupFile> BackupService::backUpIfChanged() const
{
    const QMutexLocker lock(&backupMutex());
    try {
        return failingAs(dailyFailure, [&]() -> std::optional<BackupFile> {
            const Folder target = folder();
            const BackupFolder copies(target.path);
            const QByteArray fingerprint = withDatabaseContext(u"Impossibile leggere il database"_s, [&] {
                const auto db = AppDatabase::openReadingConnection(m_databasePath);
                return backup::sheetsFingerprint(*db);
            });
            const BackupFolder::Index index = copies.readIndex();
            // Both conditions must hold: the index must name a latest daily copy, and that file
            // must still be on disk. If the file was deleted, a new copy is written even when the
            // fingerprint matches.
            const bool latestExists
                = !index.latestDaily.isEmpty() && QFileInfo::exists(QDir(target.path).filePath(index.latestDaily));
            if (latestExists && index.fingerprint == fingerprint)
                return std::nullopt;
            // A database that never had a sheet has nothing to keep yet.
            if (!latestExists && fingerprint == backup::fingerprintOf({}))
                return std::nullopt;
            // The daily name comes from the clock's date. missingDayKey is removed only after
            // writeCopy has returned, so a failed copy leaves it in place.
            BackupFile file = writeCopy(BackupKind::Daily, copies.dailyPath(m_clock.now().date()));
            machineSettings().remove(missingDayKey);
            return file;
        });
    } catch (const BackupFailure &failure) {
        QSettings settings = machineSettings();
        // Only the cause is stored, with the daily prefix cut off by its length. The exception is
        // then rethrown unchanged, so the caller still sees the full message.
        settings.setValue(failureKey, failure.message().mid(dailyFailure.size()));
        settings.setValue(missingDayKey, m_clock.now().date().toString(Qt::ISODate));
        throw;
    }
}

BackupFile BackupService::backUpBeforeImport() const
{
    const QMutexLocker lock(&backupMutex());
    return failingAs(importFailure, [&] { return writeTimedCopy(BackupKind::BeforeImport); });
}

BackupFile BackupService::writeTimedCopy(BackupKind kind) const
{
    const BackupFolder copies(folder().path);
    // Two in one second: the later one takes the next free second, the earlier state stays.
    QDateTime time = m_clock.now().dateTime();
    QString path = copies.timedPath(kind, time);
    while (QFileInfo::exists(path)) {
        time = time.addSecs(1);
        path = copies.timedPath(kind, time);
    }
    return writeCopy(kind, path);
}

BackupFile BackupService::writeCopy(BackupKind kind, const QString &path) const
{
    const QFileInfo target(path);
    const QString folderPath = target.absolutePath();
    // The default folder is created through privateFiles. Any other folder is created with plain
    // mkpath, which leaves its permissions as they are.
    if (folderPath == QFileInfo(defaultFolder(m_databasePath)).absoluteFilePath())
        privateFiles::makeFolder(folderPath);
    else
        QDir().mkpath(folderPath);
    // Tidying runs before the new staging file exists, so it cannot remove this copy's own
    // temporary file.
    tidyFolders();

    AtomicFile file(path, AtomicFile::Access::OwnerOnly);
    // offset counts the bytes the sealer handed over, not what the hook left. For example, with
    // pieces of 100 and 50 bytes the hook sees offsets 0 and 100, even if it emptied the first
    // piece.
    qint64 offset = 0;
    backup::BackupSealer sealer([&](QByteArrayView bytes) {
        if (m_hook) {
            // The hook gets its own copy of the bytes so it can change or empty them before they
            // are written.
            QByteArray piece(bytes.data(), bytes.size());
            m_hook(piece, offset);
            file.write(piece);
        } else {
            file.write(bytes);
        }
        offset += bytes.size();
    });
    const qsizetype expected = withDatabaseContext(u"Impossibile leggere il database"_s, [&] {
        const auto db = AppDatabase::openReadingConnection(m_databasePath);
        backup::DocumentWriter writer([&sealer](QByteArray &piece) { sealer.write(piece); });
        return backup::writeDocument(*db, writer);
    });
    sealer.finish();
    // The file is finished and closed so the read-back below sees every byte that was written.
    file.close();

    QByteArray fingerprint;
    qsizetype sheets = 0;
    try {
        // Opened, authenticated and read back as an import would, from the disk.
        backup::BackupReader reader = unlocked(backup::BackupReader::open(file.temporaryPath()));
        const backup::BackupContents contents = contentsOf(reader);
        sheets = contents.sheetCount();
        // For example, 12 sheets written but 11 read back throws here, and the copy is never
        // committed.
        if (sheets != expected)
            throw Error(u"contiene %1 schede invece di %2"_s.arg(sheets).arg(expected));
        if (kind == BackupKind::Daily)
            fingerprint = contents.fingerprint();
    } catch (const std::exception &error) {
        throw Error(
            u"la verifica del file %1 non è riuscita: %2"_s.arg(QDir::toNativeSeparators(path), errorMessage(error)));
    }
    file.commit();

    const QDateTime now = m_clock.now().dateTime();
    const QFileInfo written(path);
    const auto parsed = BackupFolder::parseName(written.fileName());
    // A daily copy is stamped with the current time. A timed copy takes the time in its name,
    // which may have been moved on by writeTimedCopy; the name always parses because it came from
    // dailyPath or timedPath.
    BackupFile result { written.absoluteFilePath(), kind, kind == BackupKind::Daily ? now : parsed->second,
        written.size(), sheets };

    // Only now that the new copy is known good.
    const BackupFolder copies(folderPath);
    BackupFolder::Index index = copies.readIndex();
    // Expiry is judged against now, and the new copy's path is passed so it is not chosen. Each
    // removed file also leaves the index.
    for (const QString &dropped : BackupFolder::expired(copies.files(), now, result.path)) {
        QFile::remove(dropped);
        index.files.remove(QFileInfo(dropped).fileName());
    }
    // Index entries whose files are gone from the folder are dropped as well, not only those
    // removed just above.
    for (auto it = index.files.begin(); it != index.files.end();)
        it = QFileInfo::exists(QDir(folderPath).filePath(it.key())) ? std::next(it) : index.files.erase(it);
    index.files.insert(written.fileName(), BackupFolder::Entry { sheets, result.size, result.time });
    // Only a daily copy updates the fingerprint and latestDaily, so a timed copy never satisfies
    // backUpIfChanged's check.
    if (kind == BackupKind::Daily) {
        index.fingerprint = fingerprint;
        index.latestDaily = written.fileName();
    }
    copies.writeIndex(index);
    return result;
}

namespace {

// The default folder and the chosen one, each once.
QStringList foldersOf(const QString &databasePath)
{
    // Unlike folder(), the chosen folder is not required to be writable here, so listing and
    // tidying still reach a read-only choice.
    const QString standard = BackupService::defaultFolder(databasePath);
    QStringList folders { standard };
    if (const std::optional<QString> chosen = backupFolder::chosen();
        chosen && QFileInfo(*chosen).isDir() && !isSameFile(*chosen, standard))
        folders.append(*chosen);
    return folders;
}

} // namespace

QList<BackupFile> BackupService::indexedCopies() const
{
    QList<BackupFile> files;
    for (const QString &path : foldersOf(m_databasePath))
        files += BackupFolder(path).files();
    // With stable_sort, copies with equal times keep the default folder's copies ahead of the
    // chosen folder's.
    std::stable_sort(
        files.begin(), files.end(), [](const BackupFile &a, const BackupFile &b) { return a.time > b.time; });
    return files;
}

QList<BackupFile> BackupService::copies() const
{
    QList<BackupFile> files = indexedCopies();
    for (BackupFile &file : files) {
        // Only copies the index gave no count are opened. A copy that cannot be opened stays
        // without a count.
        if (!file.sheetCount)
            file.sheetCount = countSheets(file.path);
    }
    return files;
}

std::optional<qsizetype> BackupService::countSheets(const QString &path)
{
    try {
        return OpenedBackup(path).sheetCount();
    } catch (const std::exception &) {
        // Listed all the same: the coach sees it is there and cannot be opened.
        return std::nullopt;
    }
}

std::optional<QString> BackupService::copyNamed(const QString &name) const
{
    // The name must be a bare file name that parses as a copy's name; for example, "../x" fails
    // because its file name differs from the whole name.
    if (name.isEmpty() || QFileInfo(name).fileName() != name || !BackupFolder::parseName(name))
        return std::nullopt;
    QStringList folders = foldersOf(m_databasePath);
    // The folder copies go to first, as `backups` lists both.
    std::reverse(folders.begin(), folders.end());
    for (const QString &folderPath : folders) {
        const QString path = QDir(folderPath).filePath(name);
        if (QFileInfo(path).isFile())
            return path;
    }
    return std::nullopt;
}

void BackupService::tidyFolders() const
{
    for (const QString &folderPath : foldersOf(m_databasePath)) {
        // A folder the coach chose (synced, shared) keeps who may open it; the copies in it do not.
        privateFiles::narrowFolder(folderPath, folderPath == defaultFolder(m_databasePath));
        removeLeftoverTemporaries(folderPath);
        // The staging names of earlier versions.
        const QDir dir(folderPath);
        // QDir::Hidden is needed because these names start with a dot. Symlinks are skipped, so no
        // file outside the folder is removed.
        for (const QString &name : dir.entryList({ u".*.vlm.nuovo"_s }, QDir::Files | QDir::Hidden | QDir::NoSymLinks))
            QFile::remove(dir.filePath(name));
    }
}

std::optional<QString> BackupService::takeFailureNotice()
{
    QSettings settings = machineSettings();
    const QString cause = settings.value(failureKey).toString();
    // An empty stored cause counts as no failure, and nothing is removed.
    if (cause.isEmpty())
        return std::nullopt;
    // The key is removed on reading, so each failure is reported once.
    settings.remove(failureKey);
    return u"L’ultimo backup automatico non è riuscito: "_s + cause;
}

std::optional<QDate> BackupService::missingDay()
{
    // A missing key gives an empty string, which parses to an invalid date and so to no day.
    const QDate day = QDate::fromString(machineSettings().value(missingDayKey).toString(), Qt::ISODate);
    return day.isValid() ? std::optional(day) : std::nullopt;
}

} // namespace velmora
