#pragma once

#include "backup/backup_file.h"
#include "models/error.h"
#include "services/backup/backup_contents.h"
#include "services/backup/backup_folder.h"
#include "services/backup/import_preview.h"
#include "velmora_export.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace velmora {

class Clock;

// A copy that could not be written or verified, or an import or restore refused because its
// copy failed. The message is complete, in Italian, for the user as it is.
class VELMORA_EXPORT BackupFailure : public Error {
public:
    using Error::Error;
};

// What an export wrote.
struct ExportResult {
    QString path;
    qsizetype sheetCount = 0;
};

// What a restore did.
struct RestoreResult {
    // The database as it was just before: restoring it undoes the restore.
    BackupFile previous;
    qsizetype sheetCount = 0;
};

// A backup file opened and checked: its tag, then every row as the database would take it, in
// one reading that keeps only what names each sheet. Preview, import and restore read it from
// there; each later reading checks again that the file is still the one authenticated.
class VELMORA_EXPORT OpenedBackup final {
public:
    // Throws Error for a file that cannot be read, FormatError for one that is no backup,
    // backup::PasswordRequired for a protected one without `password`, FormatError "Password
    // errata o file danneggiato" when it does not open with it. The password is not kept.
    explicit OpenedBackup(const QString &path, const backup::BackupPassword *password = nullptr);
    // The same for a file held in memory.
    explicit OpenedBackup(QByteArray file, const backup::BackupPassword *password = nullptr);

    // Whether the file at `path` is a protected backup, from its first bytes; false for anything
    // else (which opening then refuses).
    static bool isProtected(const QString &path);

    qsizetype sheetCount() const { return m_contents.sheetCount(); }
    backup::BackupReader &reader() { return m_reader; }
    const backup::BackupContents &contents() const { return m_contents; }

private:
    OpenedBackup(backup::BackupReader reader, const backup::BackupPassword *password);
    backup::BackupReader m_reader;
    backup::BackupContents m_contents;
};

// The backup of one database file, for the window and the command line alike: the export, the
// import (always after a copy of the database as it was), the restore, and the automatic copies
// with the folder they go to.
//
// Threads: every call but the folder rule and indexedCopies() reads or writes files and works
// through a connection of its own, so a window makes them on a worker; none may run on the
// window's thread. An OpenedBackup may move between threads, one at a time.
// Locks: one lock per process covers each automatic copy, the copy before an import together
// with the merge, and the copy before a restore together with the restore, so two of them never
// interleave. Another process is kept out by the database's own lock (DatabaseLock), which the
// window holds while it runs and the command line takes for import and restore.
class VELMORA_EXPORT BackupService {
public:
    // What a test puts between a copy and the disk: each piece before it is written, at its
    // offset in the file; it may change it, empty it or throw.
    using WriteHook = std::function<void(QByteArray &piece, qint64 offset)>;

    BackupService(QString databasePath, const Clock &clock, WriteHook hook = {});
    // Over the application's database file, opened on this (the window's) thread if it was not
    // yet. Throws DatabaseError.
    static BackupService ofApplicationDatabase(const Clock &clock);

    const QString &databasePath() const { return m_databasePath; }

    // `backups` beside the database file.
    static QString defaultFolder(const QString &databasePath);
    // Where the copies go: the folder chosen on this machine while it is a folder that can be
    // written, else the default. `unusableChoice` names a chosen folder that would not do.
    struct Folder {
        QString path;
        std::optional<QString> unusableChoice;
    };
    Folder folder() const;

    // Writes the backup of the database (with `sheetIds`, of those sheets only) to `path`,
    // atomically, protected by `password` when there is one (not empty). Throws DatabaseError,
    // or Error when the file cannot be written.
    ExportResult exportTo(const QString &path, const std::optional<QStringList> &sheetIds = std::nullopt,
        const backup::BackupPassword *password = nullptr) const;

    // What importing `backup` would do, athlete by athlete; writes nothing.
    ImportPreview preview(const OpenedBackup &backup) const;
    // A copy of the database, then the merge of `backup`: when the copy fails the database is
    // not touched (BackupFailure "Importazione non eseguita, …").
    MergeResult import(OpenedBackup &backup) const;
    // Opens, checks and imports the file at `path`.
    MergeResult importFile(const QString &path) const;
    // A copy of the database, then every sheet replaced by those of `backup` (the settings
    // stay). BackupFailure "Ripristino non eseguito, …" when the copy fails.
    RestoreResult restore(OpenedBackup &backup) const;

    // Today's daily copy (the day from the clock), unless the sheets are as the last verified
    // daily copy holds them. Throws BackupFailure "Backup automatico non riuscito: …", and then
    // remembers on this machine that today's copy is missing.
    std::optional<BackupFile> backUpIfChanged() const;
    // The copy before an import, made by import(); on its own for the command line's tests.
    BackupFile backUpBeforeImport() const;

    // Every copy in the default folder and the chosen one, newest first, with sheet counts:
    // a copy the index does not know is opened to count them.
    QList<BackupFile> copies() const;
    // The same without opening any file: what the window shows at once.
    QList<BackupFile> indexedCopies() const;
    // The sheets of the copy at `path`, opened and checked as an import would; nothing when it
    // cannot be opened.
    static std::optional<qsizetype> countSheets(const QString &path);
    // The copy called `name` in either folder, as `backups` lists it.
    std::optional<QString> copyNamed(const QString &name) const;

    // Removes the staging files a copy killed half way left in either folder, and narrows each
    // folder and its files to their owner (what an earlier version wrote as the umask said).
    void tidyFolders() const;

    // The failure of the last automatic copy on this machine, once: taken, it is not told again.
    static std::optional<QString> takeFailureNotice();
    // The day whose daily copy failed, while no later one was written.
    static std::optional<QDate> missingDay();

private:
    BackupFile writeCopy(BackupKind kind, const QString &path) const;
    BackupFile writeTimedCopy(BackupKind kind) const;

    QString m_databasePath;
    const Clock &m_clock;
    WriteHook m_hook;
};

} // namespace velmora
