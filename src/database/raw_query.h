#pragma once

#include <QByteArrayView>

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

    // Columns of the current row, read in place: valid until the next step.
    int type(int column) const { return sqlite3_column_type(m_stmt, column); }
    qint64 integer(int column) const { return sqlite3_column_int64(m_stmt, column); }
    QByteArrayView blob(int column) const
    {
        const auto *bytes = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
        return QByteArrayView(bytes, sqlite3_column_bytes(m_stmt, column));
    }
    QByteArrayView text(int column) const
    {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        return QByteArrayView(text, sqlite3_column_bytes(m_stmt, column));
    }

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
};

} // namespace velmora
