#include "database/raw_query.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>

namespace velmora {

RawQuery::RawQuery(SQLite::Database &db, const char *sql) : m_db(db.getHandle())
{
    const int rc = sqlite3_prepare_v2(m_db, sql, -1, &m_stmt, nullptr);
    if (rc != SQLITE_OK)
        throw SQLite::Exception(m_db, rc);
}

RawQuery::~RawQuery()
{
    sqlite3_finalize(m_stmt);
}

void RawQuery::bind(int index, qint64 value)
{
    const int rc = sqlite3_bind_int64(m_stmt, index, value);
    if (rc != SQLITE_OK)
        throw SQLite::Exception(m_db, rc);
}

bool RawQuery::next()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw SQLite::Exception(m_db, rc);
}

} // namespace velmora
