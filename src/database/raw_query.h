#pragma once

#include <QtGlobal>

#include <sqlite3.h>

namespace SQLite {
class Database;
}

namespace velmora {

// A read-only statement on the raw SQLite API, for loops over many rows where
// reading columns in place (no copies) is what makes loading fast.
class RawQuery final {
public:
    RawQuery(SQLite::Database &db, const char *sql);
    ~RawQuery();
    RawQuery(const RawQuery &) = delete;
    RawQuery &operator=(const RawQuery &) = delete;

    void bind(int index, qint64 value);
    // True while there is a row; throws on an SQLite error.
    bool next();
    sqlite3_stmt *get() const { return m_stmt; }

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
};

} // namespace velmora
