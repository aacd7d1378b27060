#pragma once

#include "services/backup/backup_service.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>

namespace velmora::testing {

using Json = nlohmann::ordered_json;

// The compact JSON text of a value.
inline QByteArray text(const Json &value)
{
    return QByteArray::fromStdString(value.dump());
}

// Every row of the five tables with the type and bytes of each value, in storage order:
// equal snapshots mean the database was not changed at all.
QByteArray databaseSnapshot();

// A random source that hands out `seed`, seed + 1, ... so the nonce is known.
std::function<void(unsigned char *, std::size_t)> countingRandom(unsigned char seed = 0);

// {"format": 1} and the five tables, all empty.
Json emptyDocument();

// A sheet row as the export writes it (no photo), with its three identity fields, one check
// and one assessment. Authors are left out when empty.
void addSheet(Json &document, const std::string &id, const std::string &surname, const std::string &name,
    const std::string &date, const std::string &authorFirst = "Laura", const std::string &authorLast = "Bianchi");

// Sets the two technician settings of a document.
void setBackupTechnician(Json &document, const std::string &first, const std::string &last);

// Stores the local technician's names as the settings repository does.
void storeLocalTechnician(const QString &first, const QString &last);

// The backup service over the test database (the shared connection's file), with `clock` or
// the system's.
BackupService backupService(const Clock *clock = nullptr);

// `plaintext` sealed as a backup file with the built-in keys.
QByteArray seal(const QByteArray &plaintext);
// A file of the temporary folder holding `bytes`; its path.
QString fileHolding(const QByteArray &bytes, const QString &name = QStringLiteral("backup.vlm"));

// The import and its preview, through the service, of a backup file's bytes.
MergeResult importBytes(const QByteArray &file, const Clock *clock = nullptr);
ImportPreview previewBytes(const QByteArray &file);
// The backup file of the test database (with `sheetIds`, of those sheets only), as bytes.
QByteArray exportBytes(const std::optional<QStringList> &sheetIds = std::nullopt);

// A backup file an import and a restore must refuse, and what they say: all of `expected`, or
// a message that contains it.
struct BadBackup {
    QByteArray name;
    QByteArray file;
    QString expected;
    bool exact = false;
};
// Into a database holding one full sheet; every fault of the text, the document and its rows.
QList<BadBackup> badBackups();

// The bytes of the database file and of its write-ahead log, hashed: equal before and after
// means nothing was written.
QByteArray databaseFilesHash(const QString &databasePath);

// The message of what `call` throws; "(nessun errore)" when it succeeds.
QString failureOf(const std::function<void()> &call);

} // namespace velmora::testing
