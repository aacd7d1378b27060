/*
 * Turns the JSON arrays of a backup document into rows of cells that point into the document. BLOB
 * members are validated as standard Base64 while rows are decoded, but turned into bytes only on
 * demand. decodeRows walks one table and decodeRow one object, findMember looks a member up by
 * name, and ChildRows indexes a child table's rows by athlete id so that a sheet's rows can be
 * fetched directly.
 */
#include "services/backup/backup_rows.h"

#include "database/schema.h"

#include "models/error.h"

#include <algorithm>

namespace velmora::backup {

using namespace Qt::StringLiterals;

namespace {

// Standard Base64 of RFC 4648 section 4: its alphabet, padded to a multiple of four.
bool isBase64(std::string_view text)
{
    // The length must be a multiple of four. Up to two trailing '=' are then set aside, and every
    // other byte must be in the alphabet, so an '=' inside the text fails.
    if (text.size() % 4 != 0)
        return false;
    std::size_t end = text.size();
    for (int padding = 0; padding < 2 && end > 0 && text[end - 1] == '='; ++padding)
        --end;
    return everyByte(text.data(), text.data() + end, [](unsigned char c) {
        // OR-ing 0x20 folds upper case onto lower, so 'Q' (0x51) becomes 'q', 16 past 'a'; bytes
        // below 'a' wrap around in the unsigned subtraction and fail the test.
        const bool letter = static_cast<unsigned char>((c | 0x20) - 'a') < 26;
        const bool digit = static_cast<unsigned char>(c - '0') < 10;
        // Bitwise OR on the four tests evaluates all of them without short-circuit branches.
        return letter | digit | (c == '+') | (c == '/');
    });
}

FormatError invalidBase64(std::string_view column, std::string_view table)
{
    return FormatError(u"Dati non validi: la colonna «%1» della tabella %2 non contiene Base64 valido"_s.arg(
        QString::fromUtf8(column.data(), qsizetype(column.size())),
        QString::fromUtf8(table.data(), qsizetype(table.size()))));
}

} // namespace

QByteArray Cell::bytes() const
{
    // With AbortOnBase64DecodingErrors, bad input yields a failing status rather than partial
    // output.
    auto result = QByteArray::fromBase64Encoding(QByteArray::fromRawData(base64->data(), qsizetype(base64->size())),
        QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (result.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
        throw FormatError(
            u"Dati non validi: la colonna «%1» non contiene Base64 valido"_s.arg(QString::fromStdString(*name)));
    return std::move(result.decoded);
}

Row decodeRow(const Document &document, const Json &object, std::string_view table)
{
    Row row;
    row.reserve(object.size());
    for (auto it = object.begin(); it != object.end(); ++it) {
        // Cells point at the key and value inside `object`, so the document must outlive the row.
        Cell cell { &it.key(), &it.value(), std::nullopt };
        if (it->is_object()) {
            const auto bytes = it->find("bytes");
            // When document.string gives text for the bytes entry, the member becomes a BLOB: its
            // value pointer is cleared, so isText and isNull are both false.
            if (bytes != it->end())
                cell.base64 = document.string(*bytes);
            if (cell.base64) {
                if (!isBase64(*cell.base64))
                    throw invalidBase64(it.key(), table);
                cell.value = nullptr;
            }
        }
        row.push_back(cell);
    }
    return row;
}

std::vector<Row> decodeRows(const Document &document, std::string_view table)
{
    const auto member = document.json().find(table);
    if (member == document.json().end() || !member->is_array())
        throw FormatError(u"Backup incompleto"_s);
    std::vector<Row> rows;
    rows.reserve(member->size());
    for (const Json &element : *member) {
        if (!element.is_object())
            throw FormatError(u"Dati non validi"_s);
        rows.push_back(decodeRow(document, element, table));
    }
    return rows;
}

const Cell *findMember(const Row &row, std::string_view name)
{
    // A linear search in which the first member with the name wins.
    const auto it = std::find_if(row.begin(), row.end(), [&](const Cell &cell) { return *cell.name == name; });
    return it == row.end() ? nullptr : &*it;
}

ChildRows::ChildRows(std::vector<Row> rows) : m_rows(std::move(rows))
{
    for (const Row &row : m_rows) {
        // Every child table names its sheet's column alike.
        const Cell *athleteId = findMember(row, schema::fields::athleteId);
        // Rows whose athlete_id is missing or not text stay in m_rows but are reachable from no
        // sheet. The keys view strings inside the document, and the values point into m_rows,
        // which is never resized after this loop.
        if (athleteId && athleteId->isText())
            m_bySheet[athleteId->value->get_ref<const std::string &>()].push_back(&row);
    }
}

const std::vector<const Row *> &ChildRows::ofSheet(std::string_view athleteId) const
{
    // An unknown id gets a shared empty list, so callers always receive a valid reference.
    static const std::vector<const Row *> none;
    const auto it = m_bySheet.find(athleteId);
    return it == m_bySheet.end() ? none : it->second;
}

} // namespace velmora::backup
