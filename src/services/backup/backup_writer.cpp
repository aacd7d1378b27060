#include "services/backup/backup_writer.h"

#include "database/raw_query.h"
#include "database/schema.h"
#include "models/error.h"
#include "repositories/settings_repository.h"
#include "services/backup/backup_document.h"
#include "services/backup/vlm_backup_codec.h"

#include <SQLiteCpp/Database.h>
#include <openssl/evp.h>

#include <string>
#include <vector>

namespace velmora::backup {

using namespace Qt::StringLiterals;

namespace {

// Text that JSON carries as it stands: printable ASCII other than the quote and backslash.
bool isPlainAscii(const char *text, int size)
{
    for (int i = 0; i < size; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\')
            return false;
    }
    return true;
}

// Escaped as nlohmann's serializer escapes it, which also refuses malformed UTF-8.
void appendString(QByteArray &out, const char *text, int size)
{
    if (isPlainAscii(text, size)) {
        out += '"';
        out.append(text, size);
        out += '"';
        return;
    }
    try {
        out += QByteArray::fromStdString(Json(std::string(text, std::size_t(size))).dump());
    } catch (const Json::type_error &) {
        throw Error(u"Il database contiene un testo che non è UTF-8 valido: impossibile esportarlo"_s);
    }
}

void appendBase64(QByteArray &out, const unsigned char *bytes, int size)
{
    const qsizetype start = out.size();
    const qsizetype encoded = 4 * ((qsizetype(size) + 2) / 3);
    out.resize(start + encoded + 1); // EVP_EncodeBlock writes a terminating NUL
    EVP_EncodeBlock(reinterpret_cast<unsigned char *>(out.data() + start), bytes, size);
    out.resize(start + encoded);
}

void appendValue(QByteArray &out, const RawQuery &query, int column)
{
    switch (query.type(column)) {
    case RawQuery::Type::Integer:
        out += QByteArray::number(query.integer(column));
        break;
    case RawQuery::Type::Real:
        out += QByteArray::fromStdString(Json(query.real(column)).dump());
        break;
    case RawQuery::Type::Text: {
        const QByteArrayView text = query.text(column);
        appendString(out, text.data(), int(text.size()));
        break;
    }
    case RawQuery::Type::Blob: {
        const QByteArrayView blob = query.blob(column);
        out += "{\"bytes\":\"";
        appendBase64(out, reinterpret_cast<const unsigned char *>(blob.data()), int(blob.size()));
        out += "\"}";
        break;
    }
    case RawQuery::Type::Null:
        out += "null";
        break;
    }
}

// Generous on purpose: reserved pages that are never written cost no memory, while a
// buffer that has to grow copies everything written so far.
qsizetype estimatedSize(SQLite::Database &db)
{
    const qint64 pages = db.execAndGet("PRAGMA page_count").getInt64();
    const qint64 pageSize = db.execAndGet("PRAGMA page_size").getInt64();
    return qsizetype(pages * pageSize * 2 + (1 << 20));
}

// "SELECT * FROM table", narrowed to the rows a partial document holds, with the values
// to bind in order.
std::string selectRows(std::string_view table, const std::optional<QStringList> &sheetIds, QStringList &values)
{
    std::string sql = schema::sql({ "SELECT * FROM ", table });
    if (!sheetIds)
        return sql;
    std::string_view column;
    if (table == schema::sheets::table) {
        column = schema::sheets::id;
        values = *sheetIds;
    } else if (table == schema::settings::table) {
        column = schema::settings::key;
        values = { settingKeys::technicianFirstName, settingKeys::technicianLastName };
    } else {
        column = schema::fields::athleteId;
        values = *sheetIds;
    }
    sql += schema::sql({ " WHERE ", column, " IN (" });
    for (qsizetype i = 0; i < values.size(); ++i)
        sql += (i == 0 ? "?" : ",?");
    return sql + ")";
}

} // namespace

DocumentText writeDocument(SQLite::Database &db, const std::optional<QStringList> &sheetIds)
{
    DocumentText document;
    QByteArray &out = document.bytes;
    // A few sheets grow the buffer less than reserving for the whole database would cost.
    if (!sheetIds)
        out.reserve(estimatedSize(db) + VlmBackupCodec::overhead);
    out += "{\"format\":1";
    for (const auto table : schema::tables) {
        out += ",\"";
        out.append(table.data(), qsizetype(table.size()));
        out += "\":[";
        QStringList values;
        RawQuery query(db, selectRows(table, sheetIds, values));
        for (qsizetype i = 0; i < values.size(); ++i)
            query.bindText(int(i + 1), values[i].toUtf8());
        // `{"name":` before the first value, `,"name":` before the others.
        std::vector<QByteArray> prefixes;
        for (int i = 0; i < query.columnCount(); ++i) {
            const char *name = query.columnName(i);
            prefixes.push_back(QByteArray(i == 0 ? "{" : ","));
            appendString(prefixes.back(), name, int(qstrlen(name)));
            prefixes.back() += ':';
        }
        bool first = true;
        const bool sheets = table == schema::sheets::table;
        while (query.next()) {
            if (sheets)
                ++document.sheetCount;
            if (!first)
                out += ',';
            first = false;
            for (int i = 0; i < int(prefixes.size()); ++i) {
                out += prefixes[std::size_t(i)];
                appendValue(out, query, i);
            }
            out += '}';
        }
        out += ']';
    }
    out += '}';
    return document;
}

} // namespace velmora::backup
