#pragma once

#include <QByteArrayView>

#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace SQLite {
class Database;
}

namespace velmora {

// A statement that reads its columns in place, without copies: for loops over many rows.
// Throws SQLite::Exception on an SQLite error.
class RawQuery final {
public:
    enum class Type { Integer, Real, Text, Blob, Null };

    RawQuery(SQLite::Database &db, const std::string &sql);
    ~RawQuery();
    RawQuery(const RawQuery &) = delete;
    RawQuery &operator=(const RawQuery &) = delete;

    // Parameters count from 1, as in SQL.
    void bind(int index, qint64 value);
    void bindText(int index, QByteArrayView utf8);

    // True while there is a row.
    bool next();
    // Ready to run again with new parameters.
    void reset();

    int columnCount() const;
    const char *columnName(int column) const;

    // Columns of the current row count from 0 and are valid until the next step.
    Type type(int column) const;
    bool isNull(int column) const { return type(column) == Type::Null; }
    qint64 integer(int column) const;
    double real(int column) const;
    // UTF-8 bytes; a column of another type is converted as SQLite converts it.
    QByteArrayView text(int column) const;
    QByteArrayView blob(int column) const;

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
};

} // namespace velmora
