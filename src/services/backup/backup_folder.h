#pragma once

#include "velmora_export.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

// Why a copy was made, as its file name says.
enum class BackupKind {
    // velmora-YYYY-MM-DD.vlm: the automatic one, at most one a day.
    Daily,
    // prima-importazione-YYYY-MM-DD-HHMMSS.vlm: the database as it was before an import.
    BeforeImport,
    // prima-ripristino-YYYY-MM-DD-HHMMSS.vlm: the database as it was before a restore.
    BeforeRestore,
};

// "giornaliero", "prima dell’importazione", "prima del ripristino".
VELMORA_EXPORT QString backupKindLabel(BackupKind kind);

// One backup file of the folder.
struct BackupFile {
    QString path;
    BackupKind kind = BackupKind::Daily;
    // Local time it was written; a daily copy written by another installation shows midnight.
    QDateTime time;
    qint64 size = 0;
    // Nothing when the file cannot be opened as a backup, or was not opened yet.
    std::optional<qsizetype> sheetCount;
};

// The folder of the automatic backups and what is known of its files: the naming, the
// rotation and the small index file kept among them (the fingerprint of the database the
// last verified daily copy holds, and each verified file's sheet count and time, so that a
// listing need not open every file). Only files of the three name forms are ever touched.
class VELMORA_EXPORT BackupFolder {
public:
    explicit BackupFolder(QString path);

    // `backups` beside the database file.
    static QString defaultPath(const QString &databasePath);

    const QString &path() const { return m_path; }
    QString dailyPath(QDate day) const;
    QString timedPath(BackupKind kind, const QDateTime &time) const;

    // The kind and name time of the file called `name`; nothing for any other file.
    static std::optional<std::pair<BackupKind, QDateTime>> parseName(const QString &name);

    // Every backup of the folder, newest first, with the sheet counts and times the index
    // knows; a file it does not know (copied in, or changed since) has no count.
    QList<BackupFile> files() const;

    // The files of `files` that rotation drops at `now`: daily copies beyond the 7 newest
    // that are not the newest of the current calendar week (Monday first) or of the 3 before
    // it, and other copies older than 30 days. `keep` is never among them.
    static QStringList expired(const QList<BackupFile> &files, const QDateTime &now, const QString &keep);

    // The index: what is read from a missing or damaged one is empty.
    struct Entry {
        qsizetype sheetCount = 0;
        qint64 size = 0;
        QDateTime time;
    };
    struct Index {
        // Of the database held by `latestDaily`.
        QByteArray fingerprint;
        QString latestDaily;
        QHash<QString, Entry> files;
    };
    Index readIndex() const;
    // Atomically; throws Error.
    void writeIndex(const Index &index) const;

private:
    QString m_path;
};

} // namespace velmora
