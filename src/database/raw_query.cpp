/*
 * Runs one prepared SQLite statement on the raw handle of a SQLiteCpp connection and reads result
 * columns straight from SQLite's own buffers. The constructor prepares the statement. Callers then
 * bind parameters, call next until it returns false and read the current row's columns in between,
 * and may reset to run it again. Each failing prepare, bind or step throws SQLite::Exception built
 * from the connection handle, so the message is the connection's last error.
 */
#include "database/raw_query.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

namespace velmora {

namespace {

void check(sqlite3 *db, int rc)
{
    if (rc != SQLITE_OK)
        throw SQLite::Exception(db, rc);
}

} // namespace

RawQuery::RawQuery(SQLite::Database &db, const std::string &sql) : m_db(db.getHandle())
{
    check(m_db, sqlite3_prepare_v2(m_db, sql.c_str(), int(sql.size()), &m_stmt, nullptr));
}

RawQuery::~RawQuery()
{
    sqlite3_finalize(m_stmt);
}

void RawQuery::bind(int index, qint64 value)
{
    check(m_db, sqlite3_bind_int64(m_stmt, index, value));
}

// SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the view may end as soon as
// bindText returns.
void RawQuery::bindText(int index, QByteArrayView utf8)
{
    check(m_db,
        sqlite3_bind_text64(m_stmt, index, utf8.data(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8));
}

bool RawQuery::next()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Any result other than a row or the end, such as a busy database or a constraint failure,
    // throws.
    throw SQLite::Exception(m_db, rc);
}

void RawQuery::reset()
{
    sqlite3_reset(m_stmt);
}

int RawQuery::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

const char *RawQuery::columnName(int column) const
{
    return sqlite3_column_name(m_stmt, column);
}

RawQuery::Type RawQuery::type(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return Type::Integer;
    case SQLITE_FLOAT:
        return Type::Real;
    case SQLITE_TEXT:
        return Type::Text;
    case SQLITE_BLOB:
        return Type::Blob;
    default:
        return Type::Null;
    }
}

qint64 RawQuery::integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

double RawQuery::real(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}

QByteArrayView RawQuery::text(int column) const
{
    // Text is fetched before its length because the byte count SQLite reports after converting a
    // number or blob to text is the count of the converted text.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    return QByteArrayView(text, sqlite3_column_bytes(m_stmt, column));
}

QByteArrayView RawQuery::blob(int column) const
{
    const auto *bytes = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
    return QByteArrayView(bytes, sqlite3_column_bytes(m_stmt, column));
}

} // namespace velmora
