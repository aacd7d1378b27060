#include "services/backup/backup_writer.h"

#include "database/raw_query.h"
#include "models/error.h"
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

void appendValue(QByteArray &out, sqlite3_stmt *stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        out += QByteArray::number(sqlite3_column_int64(stmt, column));
        break;
    case SQLITE_FLOAT:
        out += QByteArray::fromStdString(Json(sqlite3_column_double(stmt, column)).dump());
        break;
    case SQLITE_TEXT:
        appendString(
            out, reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)), sqlite3_column_bytes(stmt, column));
        break;
    case SQLITE_BLOB: {
        const auto *blob = static_cast<const unsigned char *>(sqlite3_column_blob(stmt, column));
        out += "{\"bytes\":\"";
        appendBase64(out, blob, sqlite3_column_bytes(stmt, column));
        out += "\"}";
        break;
    }
    default:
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

} // namespace

QByteArray writeDocument(SQLite::Database &db)
{
    QByteArray out;
    out.reserve(estimatedSize(db) + VlmBackupCodec::overhead);
    out += "{\"format\":1";
    for (const char *table : documentTables) {
        out += ",\"";
        out += table;
        out += "\":[";
        RawQuery query(db, (std::string("SELECT * FROM ") + table).c_str());
        sqlite3_stmt *stmt = query.get();
        // `{"name":` before the first value, `,"name":` before the others.
        std::vector<QByteArray> prefixes;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            const char *name = sqlite3_column_name(stmt, i);
            prefixes.push_back(QByteArray(i == 0 ? "{" : ","));
            appendString(prefixes.back(), name, int(qstrlen(name)));
            prefixes.back() += ':';
        }
        bool first = true;
        while (query.next()) {
            if (!first)
                out += ',';
            first = false;
            for (int i = 0; i < int(prefixes.size()); ++i) {
                out += prefixes[std::size_t(i)];
                appendValue(out, stmt, i);
            }
            out += '}';
        }
        out += ']';
    }
    out += '}';
    return out;
}

} // namespace velmora::backup
