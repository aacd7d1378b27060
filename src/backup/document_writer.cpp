/*
 * Builds the backup's JSON text in one buffer and hands it to the sink each time the buffer
 * reaches `pieceSize`. The constructor has already written `{"format":1`, so every table opens
 * with a comma. Callers go in order: beginTable, then for each row beginRow, member followed by
 * one value call per member, and endRow; then endTable, and finish once at the end. `m_firstRow`
 * and `m_firstMember` decide where commas go. Flushes happen only at row ends and inside long
 * strings and BLOBs, so a piece can run a little past its size.
 */
#include "backup/document_writer.h"

#include "backup/base64.h"
#include "backup/utf8_validator.h"
#include "models/error.h"

#include <charconv>
#include <cmath>

namespace velmora::backup {

using namespace Qt::StringLiterals;

namespace {

// Text that JSON carries as it stands: printable ASCII other than the quote and the backslash.
bool isPlainAscii(std::string_view text)
{
    // Flags are OR-ed together without an early exit, so the loop has no branch. Empty text counts
    // as plain.
    unsigned char special = 0;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        special |= static_cast<unsigned char>((c < 0x20) | (c >= 0x80) | (c == '"') | (c == '\\'));
    }
    return special == 0;
}

} // namespace

DocumentWriter::DocumentWriter(Sink sink, qsizetype pieceSize) : m_sink(std::move(sink)), m_pieceSize(pieceSize)
{
    // The 64 spare bytes leave room for short appends made after the threshold is reached and
    // before the next flush.
    m_buffer.reserve(m_pieceSize + 64);
    append("{\"format\":1");
}

void DocumentWriter::append(std::string_view bytes)
{
    m_buffer.append(bytes.data(), qsizetype(bytes.size()));
}

void DocumentWriter::flush()
{
    if (m_buffer.isEmpty())
        return;
    m_sink(m_buffer);
    // The sink may have taken the bytes and left another buffer behind, so the buffer is reset and
    // its room is reserved again.
    m_buffer.resize(0);
    if (m_buffer.capacity() < m_pieceSize)
        m_buffer.reserve(m_pieceSize + 64);
}

void DocumentWriter::flushIfFull()
{
    if (m_buffer.size() >= m_pieceSize)
        flush();
}

void DocumentWriter::string(std::string_view utf8)
{
    append("\"");
    if (isPlainAscii(utf8)) {
        // Long values (a long note) go over in parts, the piece never much beyond its size.
        while (!utf8.empty()) {
            // At least 1024 bytes per step: with a 4 MiB piece and 100 bytes left, 1024 go in and
            // the piece runs about 1 KiB over.
            const auto room = std::size_t(std::max<qsizetype>(m_pieceSize - m_buffer.size(), 1024));
            append(utf8.substr(0, room));
            utf8.remove_prefix(std::min(room, utf8.size()));
            flushIfFull();
        }
        append("\"");
        return;
    }
    // The whole text is checked before any of it is copied, and `isComplete` rejects a sequence
    // cut off at the end.
    Utf8Validator validator;
    if (!validator.add(QByteArrayView(utf8.data(), qsizetype(utf8.size()))) || !validator.isComplete())
        throw Error(u"Il database contiene un testo che non è UTF-8 valido: impossibile esportarlo"_s);
    static constexpr char hex[] = "0123456789abcdef";
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            append("\\\"");
            break;
        case '\\':
            append("\\\\");
            break;
        case '\b':
            append("\\b");
            break;
        case '\f':
            append("\\f");
            break;
        case '\n':
            append("\\n");
            break;
        case '\r':
            append("\\r");
            break;
        case '\t':
            append("\\t");
            break;
        default:
            if (c < 0x20) {
                const char escaped[] = { '\\', 'u', '0', '0', hex[c >> 4], hex[c & 15] };
                append(std::string_view(escaped, sizeof escaped));
            } else {
                // Multi-byte UTF-8 is copied byte by byte as itself.
                m_buffer.append(ch);
            }
        }
        // A flush can split a string, even inside a character, between two pieces.
        if (m_buffer.size() >= m_pieceSize)
            flush();
    }
    append("\"");
}

void DocumentWriter::beginTable(std::string_view name)
{
    append(",");
    string(name);
    append(":[");
    m_firstRow = true;
}

void DocumentWriter::beginRow()
{
    append(m_firstRow ? "{" : ",{");
    m_firstRow = false;
    m_firstMember = true;
}

void DocumentWriter::member(std::string_view name)
{
    if (!m_firstMember)
        append(",");
    m_firstMember = false;
    string(name);
    append(":");
}

void DocumentWriter::text(std::string_view utf8)
{
    string(utf8);
}

void DocumentWriter::integer(std::int64_t value)
{
    // Room for the longest int64, 20 characters with the sign.
    char digits[24];
    const auto result = std::to_chars(std::begin(digits), std::end(digits), value);
    append(std::string_view(digits, std::size_t(result.ptr - digits)));
}

void DocumentWriter::real(double value)
{
    // JSON has no infinity and no NaN.
    if (!std::isfinite(value)) {
        null();
        return;
    }
    char digits[32];
    // `to_chars` with no format writes the shortest text that reads back to the same double.
    const auto result = std::to_chars(std::begin(digits), std::end(digits), value);
    const std::string_view written(digits, std::size_t(result.ptr - digits));
    append(written);
    // A whole number stays a real number when read back.
    if (written.find_first_of(".e") == std::string_view::npos)
        append(".0");
}

void DocumentWriter::null()
{
    append("null");
}

void DocumentWriter::blob(QByteArrayView bytes)
{
    append("{\"bytes\":\"");
    // Encoded a slice at a time into the piece, so that a photo of any size fits.
    constexpr qsizetype slice = 3 * 64 * 1024;
    while (!bytes.isEmpty()) {
        const QByteArrayView part = bytes.first(std::min(slice, bytes.size()));
        const qsizetype at = m_buffer.size();
        // Encoded straight into the grown buffer, with no copy in between.
        m_buffer.resize(at + base64::encodedSize(part.size()));
        base64::encode(part, m_buffer.data() + at);
        bytes = bytes.sliced(part.size());
        flushIfFull();
    }
    append("\"}");
}

void DocumentWriter::endRow()
{
    append("}");
    flushIfFull();
}

void DocumentWriter::endTable()
{
    append("]");
}

void DocumentWriter::finish()
{
    append("}");
    // Hands over whatever is left, even a piece smaller than `pieceSize`.
    flush();
}

} // namespace velmora::backup
