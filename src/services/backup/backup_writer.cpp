#include "services/backup/backup_writer.h"

#include "database/raw_query.h"
#include "database/schema.h"
#include "models/error.h"
#include "platform/large_buffer.h"
#include "repositories/settings_repository.h"
#include "services/backup/backup_document.h"
#include "services/backup/vlm_backup_codec.h"

#include <SQLiteCpp/Database.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <future>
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

qsizetype base64Size(qsizetype size)
{
    return 4 * ((size + 2) / 3);
}

// Standard Base64 with padding into `out`, which has room for base64Size(bytes) characters.
// Two characters per table entry: photos make this most of a backup's text.
void encodeBase64(char *out, QByteArrayView bytes)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    static const auto pairs = [] {
        std::array<std::array<char, 2>, 4096> table {};
        for (std::size_t i = 0; i < table.size(); ++i)
            table[i] = { alphabet[i >> 6], alphabet[i & 63] };
        return table;
    }();
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype whole = bytes.size() / 3 * 3;
    for (qsizetype i = 0; i < whole; i += 3, out += 4) {
        const std::uint32_t group = std::uint32_t(in[i]) << 16 | std::uint32_t(in[i + 1]) << 8 | in[i + 2];
        std::memcpy(out, pairs[group >> 12].data(), 2);
        std::memcpy(out + 2, pairs[group & 0xfff].data(), 2);
    }
    const qsizetype rest = bytes.size() - whole;
    if (rest == 0)
        return;
    const std::uint32_t group = std::uint32_t(in[whole]) << 16 | (rest == 2 ? std::uint32_t(in[whole + 1]) << 8 : 0);
    out[0] = alphabet[group >> 18];
    out[1] = alphabet[(group >> 12) & 63];
    out[2] = rest == 2 ? alphabet[(group >> 6) & 63] : '=';
    out[3] = '=';
}

// BLOBs whose Base64 is written later into room kept in the document. Their bytes are put
// aside in one buffer: one allocation, let go at once, rather than one per photo handed from
// thread to thread through the allocator that the window's thread uses too.
struct PendingBlobs {
    struct Place {
        qsizetype at; // in the document
        qsizetype from; // in `bytes`
        qsizetype size;
    };
    QByteArray bytes;
    std::vector<Place> places;
};

// With `pending`, the BLOB's room is kept and its bytes put aside, to be encoded off the
// connection; without, it is encoded here.
void appendValue(QByteArray &out, const RawQuery &query, int column, PendingBlobs *pending)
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
        const qsizetype at = out.size();
        if (pending) {
            // Touched here, so that the encoding thread finds its room already mapped.
            out.append(base64Size(blob.size()), '=');
            pending->places.push_back({ at, pending->bytes.size(), blob.size() });
            pending->bytes.append(blob);
        } else {
            out.resize(at + base64Size(blob.size()));
            encodeBase64(out.data() + at, blob);
        }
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

// `,"table":[…]` with every row of `table` (of the sheets `sheetIds`); the number of rows.
qsizetype appendTable(QByteArray &out, SQLite::Database &db, std::string_view table,
    const std::optional<QStringList> &sheetIds, PendingBlobs *pending)
{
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
    qsizetype count = 0;
    while (query.next()) {
        if (count++ > 0)
            out += ',';
        for (int i = 0; i < int(prefixes.size()); ++i) {
            out += prefixes[std::size_t(i)];
            appendValue(out, query, i, pending);
        }
        out += '}';
    }
    out += ']';
    return count;
}

} // namespace

DocumentText writeDocument(SQLite::Database &db, const std::optional<QStringList> &sheetIds)
{
    DocumentText document;
    QByteArray &out = document.bytes;
    PendingBlobs photos;
    // A few sheets grow the buffer less than reserving for the whole database would cost.
    if (!sheetIds) {
        const qsizetype estimate = estimatedSize(db);
        reserveLarge(out, estimate + VlmBackupCodec::overhead);
        // The photos are part of the database file, so they fit in its size.
        reserveLarge(photos.bytes, estimate / 2);
    }
    out += "{\"format\":1";
    static_assert(schema::tables[0] == schema::sheets::table);
    document.sheetCount = appendTable(out, db, schema::sheets::table, sheetIds, &photos);
    // The photos are encoded into the room kept for them while this thread, which alone uses
    // the connection, reads the other tables into a text of their own.
    char *const text = out.data();
    std::future<void> encoding = std::async(std::launch::async, [&photos, text] {
        for (const PendingBlobs::Place &photo : photos.places)
            encodeBase64(text + photo.at, QByteArrayView(photos.bytes).sliced(photo.from, photo.size));
    });
    QByteArray others;
    for (std::size_t i = 1; i < std::size(schema::tables); ++i)
        appendTable(others, db, schema::tables[i], sheetIds, nullptr);
    encoding.get();
    out += others;
    out += '}';
    return document;
}

} // namespace velmora::backup
