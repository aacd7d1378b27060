/*
 * Reduces the sheets table to one hex SHA-256 value over every sheet's identifier and update time,
 * so two readings can be compared to see whether any sheet changed. sheetsFingerprint reads the
 * pairs, and fingerprintOf sorts and hashes them.
 */
#include "services/backup/sheet_fingerprint.h"

#include "database/schema.h"

#include <QCryptographicHash>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>

namespace velmora::backup {

QByteArray fingerprintOf(std::vector<SheetStamp> stamps)
{
    // Pairs sort by identifier, then by update text, so the order the query returns rows in does
    // not change the result.
    std::sort(stamps.begin(), stamps.end());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const auto &[id, updated] : stamps) {
        // Lengths first: no two lists hash the same text.
        hash.addData(QByteArray::number(qsizetype(id.size())) + ':');
        hash.addData(QByteArrayView(id.data(), qsizetype(id.size())));
        hash.addData(QByteArray::number(qsizetype(updated.size())) + ':');
        hash.addData(QByteArrayView(updated.data(), qsizetype(updated.size())));
    }
    // The result is 64 hexadecimal characters.
    return hash.result().toHex();
}

QByteArray sheetsFingerprint(SQLite::Database &db)
{
    namespace sheets = schema::sheets;
    SQLite::Statement query(
        db, schema::sql({ "SELECT ", sheets::id, ", ", sheets::updatedAt, " FROM ", sheets::table }));
    std::vector<SheetStamp> stamps;
    while (query.executeStep())
        stamps.emplace_back(query.getColumn(0).getString(), query.getColumn(1).getString());
    return fingerprintOf(std::move(stamps));
}

} // namespace velmora::backup
