/*
 * Parses a backup's JSON text as pieces pulled one after another from a source, without holding
 * the whole text. Each piece is checked as UTF-8 across piece boundaries before it is parsed. read
 * walks the top-level object: it notes the format member and any repeated table, and hands each
 * element of the known tables to a DocumentVisitor. Object elements are parsed into one reused
 * Row, whose cells are filled into reused strings; all other values are checked and skipped, up to
 * a nesting limit. Syntax and format faults are thrown only after the rest of the input has been
 * read and found to be whole UTF-8.
 */
#include "backup/document_reader.h"

#include "models/error.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace velmora::backup {

using namespace Qt::StringLiterals;

namespace {

// A backup nests four deep (document, table, row, BLOB object); anything far deeper is not a
// backup, and would otherwise cost memory per level.
constexpr int maxDepth = 64;

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Whether none of the bytes ends a plain run of a string: a quote, a backslash or a control
// character. Without a branch per byte, so that the compiler checks many at once: a photo's
// Base64 is megabytes long.
bool isPlainRun(const char *from, const char *to)
{
    // A quote needs no test here, because the caller ends the run at the first quote that memchr
    // found.
    unsigned char special = 0;
    for (; from < to; ++from) {
        const auto c = static_cast<unsigned char>(*from);
        special |= static_cast<unsigned char>((c == '\\') | (c < 0x20));
    }
    return special == 0;
}

void appendUtf8(std::string &out, char32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xc0 | (code >> 6));
        out += char(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
        out += char(0xe0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3f));
        out += char(0x80 | (code & 0x3f));
    } else {
        out += char(0xf0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3f));
        out += char(0x80 | ((code >> 6) & 0x3f));
        out += char(0x80 | (code & 0x3f));
    }
}

int hexValue(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

const QString badFormat = u"Formato del backup non valido"_s;

} // namespace

DocumentVisitor::~DocumentVisitor() = default;

DocumentReader::DocumentReader(Source source, std::span<const std::string_view> tables) :
    m_source(std::move(source)), m_tables(tables)
{
}

bool DocumentReader::refill()
{
    if (m_ended)
        return false;
    // m_offset grows by the whole of the previous piece, so m_offset + (m_at - m_piece) is the
    // position in the document.
    m_offset += m_end - m_piece;
    const QByteArrayView piece = m_source();
    // An empty piece ends the input. The source is not asked again afterwards, and the null
    // pointers make m_at == m_end.
    if (piece.isEmpty()) {
        m_ended = true;
        m_piece = m_at = m_end = nullptr;
        return false;
    }
    // Malformed UTF-8 anywhere is said as such, before any fault of the JSON: the text is
    // decoded before it is parsed.
    if (!m_utf8.add(piece))
        throw FormatError(u"Il backup non è un testo UTF-8 valido"_s);
    m_piece = m_at = piece.data();
    m_end = m_at + piece.size();
    return true;
}

int DocumentReader::peek()
{
    // Returns -1 at the end, a value that no byte compares equal to, so each test against a
    // character fails there.
    if (m_at == m_end && !refill())
        return -1;
    return static_cast<unsigned char>(*m_at);
}

void DocumentReader::skipSpace()
{
    for (;;) {
        while (m_at < m_end && isSpace(*m_at))
            ++m_at;
        // Whitespace may run over a piece boundary, so the loop goes on into the next piece.
        if (m_at < m_end || !refill())
            return;
    }
}

void DocumentReader::expect(char c)
{
    if (peek() != static_cast<unsigned char>(c))
        syntaxError();
    advance();
}

void DocumentReader::checkWholeUtf8()
{
    if (!m_utf8.isComplete())
        throw FormatError(u"Il backup non è un testo UTF-8 valido"_s);
}

void DocumentReader::failAfterReadingOn(const QString &message)
{
    // The rest may not be UTF-8, which would be said first.
    while (refill()) { }
    checkWholeUtf8();
    throw FormatError(message);
}

void DocumentReader::syntaxError()
{
    // Where it stopped is what can be said: the parser's own words would be English.
    const qint64 position = m_offset + (m_at - m_piece) + 1;
    failAfterReadingOn(u"Il backup non è un JSON valido: errore al byte %1"_s.arg(position));
}

template<bool keep> void DocumentReader::string(std::string *out)
{
    expect('"');
    if constexpr (keep)
        out->clear();
    for (;;) {
        if (m_at == m_end && !refill())
            syntaxError();
        // Most strings hold nothing to unescape up to their closing quote.
        const auto *quote = static_cast<const char *>(std::memchr(m_at, '"', std::size_t(m_end - m_at)));
        const char *stop = quote ? quote : m_end;
        // When the run holds a backslash or a control character, it is cut back to the first such
        // byte.
        if (!isPlainRun(m_at, stop)) {
            const char *at = m_at;
            while (at < stop && *at != '\\' && static_cast<unsigned char>(*at) >= 0x20)
                ++at;
            stop = at;
        }
        if constexpr (keep)
            out->append(m_at, std::size_t(stop - m_at));
        m_at = stop;
        // The run reached the end of the piece: the string continues in the next one.
        if (m_at == m_end)
            continue;
        const auto c = static_cast<unsigned char>(*m_at);
        if (c == '"') {
            advance();
            return;
        }
        // JSON allows no raw control character inside a string.
        if (c < 0x20)
            syntaxError();
        advance();
        // With keep false, a null output means the escape is checked but nothing is stored.
        escape(keep ? out : nullptr);
    }
}

void DocumentReader::escape(std::string *out)
{
    const int c = peek();
    char plain = 0;
    switch (c) {
    case '"':
    case '\\':
    case '/':
        plain = char(c);
        break;
    case 'b':
        plain = '\b';
        break;
    case 'f':
        plain = '\f';
        break;
    case 'n':
        plain = '\n';
        break;
    case 'r':
        plain = '\r';
        break;
    case 't':
        plain = '\t';
        break;
    case 'u':
        break;
    default:
        syntaxError();
    }
    advance();
    if (plain != 0) {
        if (out)
            *out += plain;
        return;
    }
    const auto unit = [this] {
        int value = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexValue(peek());
            if (digit < 0)
                syntaxError();
            advance();
            value = value * 16 + digit;
        }
        return char32_t(value);
    };
    char32_t code = unit();
    // A low surrogate with no high one before it is refused.
    if (code >= 0xdc00 && code <= 0xdfff)
        syntaxError();
    if (code >= 0xd800 && code <= 0xdbff) {
        // A surrogate pair, or nothing JSON allows.
        expect('\\');
        expect('u');
        const char32_t low = unit();
        if (low < 0xdc00 || low > 0xdfff)
            syntaxError();
        code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
    }
    if (out)
        appendUtf8(*out, code);
}

void DocumentReader::literal(std::string_view word)
{
    for (const char c : word)
        expect(c);
}

void DocumentReader::number(Value *out)
{
    m_numberText.clear();
    const auto take = [this] {
        m_numberText += char(peek());
        advance();
    };
    const auto digits = [&] {
        if (peek() < '0' || peek() > '9')
            syntaxError();
        while (peek() >= '0' && peek() <= '9')
            take();
    };
    if (peek() == '-')
        take();
    // A leading zero is taken alone. In "01" the '1' stays unread, and the caller then meets it
    // where a ',' or closing bracket must be.
    if (peek() == '0')
        take();
    else
        digits();
    bool integral = true;
    if (peek() == '.') {
        integral = false;
        take();
        digits();
    }
    if (peek() == 'e' || peek() == 'E') {
        integral = false;
        take();
        if (peek() == '+' || peek() == '-')
            take();
        digits();
    }
    // Without an output, the text is only checked for syntax.
    if (!out)
        return;
    const char *first = m_numberText.data();
    const char *last = first + m_numberText.size();
    // Integers are tried first. One too large for the integer field fails here and is read as a
    // Float, as is any number with a fraction or an exponent.
    if (integral && std::from_chars(first, last, out->integer).ec == std::errc()) {
        out->kind = Value::Kind::Integer;
        return;
    }
    const auto [end, error] = std::from_chars(first, last, out->real);
    // A number out of a double's range, such as 1e999, makes from_chars fail and counts as a
    // syntax error.
    if (error != std::errc() || end != last)
        syntaxError();
    out->kind = Value::Kind::Float;
}

void DocumentReader::skipValue(int depth)
{
    switch (peek()) {
    case '"':
        string<false>(nullptr);
        return;
    case 't':
        literal("true");
        return;
    case 'f':
        literal("false");
        return;
    case 'n':
        literal("null");
        return;
    case '{':
    case '[': {
        const char close = peek() == '{' ? '}' : ']';
        // The depth is checked before the bracket is consumed, and the failure message names the
        // limit.
        if (depth > maxDepth)
            failAfterReadingOn(badFormat + u": dati annidati oltre %1 livelli"_s.arg(maxDepth));
        advance();
        skipSpace();
        if (peek() == static_cast<unsigned char>(close)) {
            advance();
            return;
        }
        for (;;) {
            skipSpace();
            // Only object members carry a key and a colon before their value.
            if (close == '}') {
                string<false>(nullptr);
                skipSpace();
                expect(':');
                skipSpace();
            }
            skipValue(depth + 1);
            skipSpace();
            if (peek() == ',') {
                advance();
                continue;
            }
            expect(close);
            return;
        }
    }
    default:
        if (peek() == '-' || (peek() >= '0' && peek() <= '9')) {
            number(nullptr);
            return;
        }
        syntaxError();
    }
}

void DocumentReader::blobObject(Value &value)
{
    // The value becomes a Blob only when a "bytes" member holds a string. A later "bytes" that
    // holds anything else turns it back to Other, and of two string members the last wins.
    value.kind = Value::Kind::Other;
    expect('{');
    skipSpace();
    if (peek() == '}') {
        advance();
        return;
    }
    for (;;) {
        skipSpace();
        string<true>(&m_key);
        skipSpace();
        expect(':');
        skipSpace();
        if (m_key == "bytes" && peek() == '"') {
            string<true>(&value.text);
            value.kind = Value::Kind::Blob;
        } else {
            if (m_key == "bytes")
                value.kind = Value::Kind::Other;
            // Depth 5: the document is 1, the table 2, the row 3, the cell object 4 and this
            // member's value 5.
            skipValue(5);
        }
        skipSpace();
        if (peek() == ',') {
            advance();
            continue;
        }
        expect('}');
        return;
    }
}

void DocumentReader::cellValue(Value &value)
{
    switch (peek()) {
    case '"':
        value.kind = Value::Kind::Text;
        string<true>(&value.text);
        return;
    case '{':
        blobObject(value);
        return;
    case '[':
        skipValue(4);
        // An array in a cell is skipped and kept only as Other.
        value.kind = Value::Kind::Other;
        return;
    case 't':
    case 'f':
        value.kind = Value::Kind::Boolean;
        // The first character decides the kind, and literal then checks the whole word.
        value.boolean = peek() == 't';
        literal(value.boolean ? "true" : "false");
        return;
    case 'n':
        value.kind = Value::Kind::Null;
        literal("null");
        return;
    default:
        // Anything else goes to number, whose digit check reports an unexpected character as a
        // syntax error.
        number(&value);
    }
}

void DocumentReader::rowObject(Row &row)
{
    // One Row is reused for every element, so it is cleared first.
    row.clear();
    expect('{');
    skipSpace();
    if (peek() == '}') {
        advance();
        return;
    }
    for (;;) {
        skipSpace();
        string<true>(&m_key);
        skipSpace();
        expect(':');
        skipSpace();
        cellValue(row.member(m_key));
        skipSpace();
        if (peek() == ',') {
            advance();
            continue;
        }
        expect('}');
        return;
    }
}

void DocumentReader::tableArray(std::string_view name, DocumentVisitor &visitor)
{
    expect('[');
    skipSpace();
    if (peek() == ']') {
        advance();
        return;
    }
    for (;;) {
        skipSpace();
        if (peek() == '{') {
            rowObject(m_row);
            // The visitor gets the reused m_row, which the next element clears and refills.
            visitor.element(name, &m_row);
        } else {
            skipValue(3);
            // An element that is not an object is reported with a null row after it is skipped.
            visitor.element(name, nullptr);
        }
        skipSpace();
        if (peek() == ',') {
            advance();
            continue;
        }
        expect(']');
        return;
    }
}

std::string_view DocumentReader::knownTable(const std::string &name) const
{
    const auto found = std::find(m_tables.begin(), m_tables.end(), name);
    // Returns the view stored in m_tables, so the entries in `seen` compare by content against the
    // caller's names. An unknown name gives an empty view.
    return found == m_tables.end() ? std::string_view() : *found;
}

void DocumentReader::read(DocumentVisitor &visitor)
{
    skipSpace();
    if (peek() != '{') {
        // Any other JSON value is a document of another kind, once it is JSON at all.
        skipValue(1);
        skipSpace();
        if (peek() != -1)
            syntaxError();
        checkWholeUtf8();
        throw FormatError(badFormat);
    }
    advance();
    bool formatIsOne = false;
    bool repeated = false;
    std::vector<std::string_view> seen;
    Value format;
    skipSpace();
    if (peek() == '}') {
        advance();
    } else {
        for (;;) {
            skipSpace();
            string<true>(&m_key);
            skipSpace();
            expect(':');
            skipSpace();
            if (m_key == "format") {
                // A second "format" member replaces the first, so the last one decides.
                format = Value();
                if (peek() == '-' || (peek() >= '0' && peek() <= '9')) {
                    number(&format);
                } else {
                    skipValue(2);
                    format.kind = Value::Kind::Other;
                }
                // The number 1, however it is written.
                formatIsOne = (format.kind == Value::Kind::Integer && format.integer == 1)
                    || (format.kind == Value::Kind::Float && format.real == 1.0);
            } else if (const std::string_view table = knownTable(m_key); !table.empty()) {
                // A repeat is only noted here; reading goes on and the repeat is reported after
                // the whole text.
                repeated = repeated || std::find(seen.begin(), seen.end(), table) != seen.end();
                seen.push_back(table);
                const bool isArray = peek() == '[';
                // The visitor learns whether the table is an array before any of its elements
                // arrive. A value that is not an array is then skipped.
                visitor.table(table, isArray);
                if (isArray)
                    tableArray(table, visitor);
                else
                    skipValue(2);
            } else {
                skipValue(2);
            }
            skipSpace();
            if (peek() == ',') {
                advance();
                continue;
            }
            expect('}');
            break;
        }
    }
    skipSpace();
    // After the closing brace only whitespace may follow.
    if (peek() != -1)
        syntaxError();
    // The faults come in a fixed order: syntax first, then UTF-8 truncated at the end, then a
    // format other than 1, then a repeated table.
    checkWholeUtf8();
    if (!formatIsOne)
        throw FormatError(badFormat);
    if (repeated)
        throw FormatError(badFormat + u": una tabella compare due volte"_s);
}

} // namespace velmora::backup
