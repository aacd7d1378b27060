#pragma once

#include "services/backup/backup_document.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velmora::backup {

// One member of a decoded row: its value in the document, or, for a BLOB object, the
// Base64 text its bytes decode from (checked already; decoded only when the row is
// inserted). Rows point into the document, which must outlive them.
struct Cell {
    const std::string *name = nullptr;
    const Json *value = nullptr; // nullptr for a BLOB
    std::optional<std::string_view> base64;

    bool isText() const { return value && value->is_string(); }
    bool isNull() const { return value && value->is_null(); }
    QString text() const { return QString::fromStdString(value->get_ref<const std::string &>()); }
    // The bytes of a BLOB member.
    QByteArray bytes() const;
};
using Row = std::vector<Cell>;

// The members of a row object of `document` in order; an object whose `bytes` member is a
// string stands for the bytes that string decodes to as standard Base64. Throws FormatError
// when it is not valid Base64.
Row decodeRow(const Document &document, const Json &object, std::string_view table);

// The decoded rows of one table of the document: "Backup incompleto" when the member is
// missing or not an array, "Dati non validi" for an element that is not an object.
std::vector<Row> decodeRows(const Document &document, std::string_view table);

// The member called `name`, nullptr when the row has none.
const Cell *findMember(const Row &row, std::string_view name);

// The rows of a child table grouped by their `athlete_id` text, each group in document
// order; rows whose `athlete_id` is not text belong to no sheet.
class ChildRows final {
public:
    explicit ChildRows(std::vector<Row> rows);
    ChildRows(const ChildRows &) = delete;
    ChildRows &operator=(const ChildRows &) = delete;

    const std::vector<const Row *> &ofSheet(std::string_view athleteId) const;

private:
    std::vector<Row> m_rows;
    std::unordered_map<std::string_view, std::vector<const Row *>> m_bySheet;
};

} // namespace velmora::backup
