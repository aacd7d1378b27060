/*
 * Names, lists and rotates the backup files of one folder, and keeps the small JSON index stored
 * among them. dailyPath and timedPath build file names from a kind and a time, and parseName reads
 * them back. files() lists the files whose names parse and sorts them by that name time. It then
 * takes sheet counts and times from the index for entries whose size still matches, and sorts
 * again by time. expired() works on such a list to choose the paths rotation drops, while
 * readIndex and writeIndex load and store the index.
 */
#include "services/backup/backup_folder.h"

#include "models/error.h"
#include "platform/atomic_file.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

const QString indexName = u"indice-backup.json"_s;
const QString dailyPrefix = u"velmora-"_s;
const QString beforeImportPrefix = u"prima-importazione-"_s;
const QString beforeRestorePrefix = u"prima-ripristino-"_s;
const QString extension = u".vlm"_s;
const QString dayFormat = u"yyyy-MM-dd"_s;
const QString timeFormat = u"yyyy-MM-dd-HHmmss"_s;

// Rotation limits used by expired(): the newest daily copies always kept, the weeks whose newest
// daily copy is kept, and the age in days past which other copies go.
constexpr int keptDailies = 7;
constexpr int keptWeeks = 4;
constexpr int keptTimedDays = 30;

QString prefixOf(BackupKind kind)
{
    switch (kind) {
    case BackupKind::Daily:
        return dailyPrefix;
    case BackupKind::BeforeImport:
        return beforeImportPrefix;
    case BackupKind::BeforeRestore:
        return beforeRestorePrefix;
    }
    // Reached only for a value outside the three kinds; the prefix is then empty.
    return {};
}

} // namespace

QString backupKindLabel(BackupKind kind)
{
    switch (kind) {
    case BackupKind::Daily:
        return u"giornaliero"_s;
    case BackupKind::BeforeImport:
        return u"prima dell’importazione"_s;
    case BackupKind::BeforeRestore:
        return u"prima del ripristino"_s;
    }
    return {};
}

BackupFolder::BackupFolder(QString path) : m_path(std::move(path)) { }

QString BackupFolder::defaultPath(const QString &databasePath)
{
    return QFileInfo(databasePath).absoluteDir().filePath(u"backups"_s);
}

QString BackupFolder::dailyPath(QDate day) const
{
    return QDir(m_path).filePath(dailyPrefix + day.toString(dayFormat) + extension);
}

QString BackupFolder::timedPath(BackupKind kind, const QDateTime &time) const
{
    return QDir(m_path).filePath(prefixOf(kind) + time.toString(timeFormat) + extension);
}

std::optional<std::pair<BackupKind, QDateTime>> BackupFolder::parseName(const QString &name)
{
    if (!name.endsWith(extension))
        return std::nullopt;
    const QString stem = name.chopped(extension.size());
    // Timed kinds are tried first. The stem must be exactly prefix plus a time as long as the
    // format: "prima-ripristino-" followed by 17 characters such as "2025-03-12-101530", since
    // each letter of the format becomes one digit.
    for (const BackupKind kind : { BackupKind::BeforeImport, BackupKind::BeforeRestore }) {
        const QString prefix = prefixOf(kind);
        if (!stem.startsWith(prefix) || stem.size() != prefix.size() + timeFormat.size())
            continue;
        const QDateTime time = QDateTime::fromString(stem.mid(prefix.size()), timeFormat);
        if (time.isValid())
            return std::pair { kind, time };
    }
    if (stem.startsWith(dailyPrefix) && stem.size() == dailyPrefix.size() + dayFormat.size()) {
        const QDate day = QDate::fromString(stem.mid(dailyPrefix.size()), dayFormat);
        if (day.isValid())
            return std::pair { BackupKind::Daily, day.startOfDay() };
    }
    return std::nullopt;
}

QList<BackupFile> BackupFolder::files() const
{
    QList<BackupFile> files;
    // The glob only filters by extension; parseName then drops any name that is not one of the
    // three forms.
    const QFileInfoList entries = QDir(m_path).entryInfoList({ u"*"_s + extension }, QDir::Files);
    for (const QFileInfo &info : entries) {
        if (const auto parsed = parseName(info.fileName()))
            files.append(
                BackupFile { info.absoluteFilePath(), parsed->first, parsed->second, info.size(), std::nullopt });
    }
    // By the times of the names first: a daily copy's holds no time of day, and taking the index's
    // afterwards keeps it after a copy made later the same day at the same minute.
    std::sort(files.begin(), files.end(),
        [](const BackupFile &a, const BackupFile &b) { return a.time != b.time ? a.time > b.time : a.path > b.path; });
    const Index index = readIndex();
    for (BackupFile &file : files) {
        const auto known = index.files.constFind(QFileInfo(file.path).fileName());
        // A size that differs from the index means the file changed or was replaced since, so what
        // the index says of it is ignored.
        if (known == index.files.cend() || known->size != file.size)
            continue;
        file.sheetCount = known->sheetCount;
        // The index time is taken for a daily copy only when it falls on the day the name gives.
        if (file.kind == BackupKind::Daily && known->time.date() == file.time.date())
            file.time = known->time;
    }
    // Stable, so copies with equal times keep the path order of the first sort.
    std::stable_sort(
        files.begin(), files.end(), [](const BackupFile &a, const BackupFile &b) { return a.time > b.time; });
    return files;
}

QStringList BackupFolder::expired(const QList<BackupFile> &files, const QDateTime &now, const QString &keep)
{
    QList<const BackupFile *> dailies;
    QStringList dropped;
    const QDateTime timedLimit = now.addDays(-keptTimedDays);
    for (const BackupFile &file : files) {
        if (file.kind == BackupKind::Daily)
            dailies.append(&file);
        else if (file.time < timedLimit && file.path != keep)
            dropped.append(file.path);
    }
    // Newest day first, so `i` is each daily copy's rank, and the first copy seen in a week is
    // that week's newest.
    std::sort(dailies.begin(), dailies.end(),
        [](const BackupFile *a, const BackupFile *b) { return a->time.date() > b->time.date(); });
    const QDate today = now.date();
    // dayOfWeek is 1 for Monday, so on a Wednesday weekStart is two days earlier.
    const QDate weekStart = today.addDays(1 - today.dayOfWeek());
    QSet<qint64> weeksSeen;
    for (qsizetype i = 0; i < dailies.size(); ++i) {
        const BackupFile &file = *dailies[i];
        const QDate day = file.time.date();
        // 0 for the current week, -1 for the one before; a day after today falls in week 0.
        const qint64 days = day.toJulianDay() - weekStart.toJulianDay();
        // For days before weekStart, days -1 to -7 give week -1, and -8 gives -((6+8)/7) = -2.
        const qint64 week = days >= 0 ? 0 : -((6 - days) / 7);
        // Weeks 0 to -3 each keep their newest daily copy.
        const bool newestOfItsWeek = week > -keptWeeks && !weeksSeen.contains(week);
        weeksSeen.insert(week);
        // The first seven by date are kept whatever their week.
        if (i >= keptDailies && !newestOfItsWeek && file.path != keep)
            dropped.append(file.path);
    }
    return dropped;
}

BackupFolder::Index BackupFolder::readIndex() const
{
    Index index;
    QFile file(QDir(m_path).filePath(indexName));
    // A missing or unreadable index reads as empty.
    if (!file.open(QIODevice::ReadOnly))
        return index;
    // Text that is not JSON, or not an object, yields an empty object, so every field below stays
    // empty.
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    // The fingerprint is stored as a Latin-1 string and read back the same way, which keeps its
    // bytes as they were.
    index.fingerprint = root.value(u"fingerprint"_s).toString().toLatin1();
    index.latestDaily = root.value(u"latestDaily"_s).toString();
    const QJsonObject files = root.value(u"files"_s).toObject();
    for (auto it = files.begin(); it != files.end(); ++it) {
        const QJsonObject entry = it.value().toObject();
        index.files.insert(it.key(),
            Entry { qsizetype(entry.value(u"sheets"_s).toInteger()), entry.value(u"size"_s).toInteger(),
                QDateTime::fromString(entry.value(u"time"_s).toString(), Qt::ISODate) });
    }
    return index;
}

void BackupFolder::writeIndex(const Index &index) const
{
    QJsonObject files;
    for (auto it = index.files.begin(); it != index.files.end(); ++it) {
        files.insert(it.key(),
            QJsonObject { { u"sheets"_s, qint64(it->sheetCount) }, { u"size"_s, it->size },
                { u"time"_s, it->time.toString(Qt::ISODate) } });
    }
    const QJsonObject root { { u"fingerprint"_s, QString::fromLatin1(index.fingerprint) },
        { u"latestDaily"_s, index.latestDaily }, { u"files"_s, files } };
    // The index is written with owner-only access.
    writeFileAtomically(QDir(m_path).filePath(indexName), QJsonDocument(root).toJson(), AtomicFile::Access::OwnerOnly);
}

} // namespace velmora
