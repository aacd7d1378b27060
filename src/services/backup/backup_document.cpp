#include "services/backup/backup_document.h"

#include "database/schema.h"

#include "models/error.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace velmora::backup {

using namespace Qt::StringLiterals;

namespace {

// A backup nests four deep (document, table, row, BLOB object); anything far deeper is
// not a backup, and would otherwise cost memory per level.
constexpr std::size_t maxDepth = 64;

bool isValidUtf8(QByteArrayView text)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    constexpr qsizetype chunk = 1 << 16;
    std::vector<QChar> buffer(chunk);
    for (qsizetype offset = 0; offset < text.size(); offset += chunk)
        decoder.appendToBuffer(buffer.data(), text.sliced(offset, std::min(chunk, text.size() - offset)));
    return !decoder.hasError();
}

// A string of the text whose characters JSON carries as they stand, lifted out before parsing:
// the lexer copies a string one character at a time, and a backup is mostly its photos' Base64.
struct LiftedString {
    // Among the text's string tokens (names and values), counted from 0.
    std::size_t token;
    qsizetype offset;
    qsizetype size;
};

// Shorter strings cost the lexer little.
constexpr qsizetype liftedFrom = 1024;

// Printable ASCII other than the backslash: what a string can hold and be taken as it stands.
bool isPlainByte(unsigned char c)
{
    return (c >= 0x20) & (c < 0x80) & (c != '\\');
}

// The text with the contents of its long plain strings removed, and where they were. Outside a
// string a quote can only open one, so up to the first syntax error these are the strings the
// parser finds; past it nothing is parsed anyway.
struct LiftedText {
    QByteArray text;
    std::vector<LiftedString> strings;
};

LiftedText liftLongStrings(QByteArrayView text)
{
    LiftedText lifted;
    const char *const begin = text.data();
    const char *const end = begin + text.size();
    const char *copied = begin;
    std::size_t token = 0;
    for (const char *at = begin;;) {
        const auto *quote = static_cast<const char *>(std::memchr(at, '"', std::size_t(end - at)));
        if (!quote)
            break;
        const char *const content = quote + 1;
        // Most strings hold nothing to unescape: the next quote closes them.
        const char *close = static_cast<const char *>(std::memchr(content, '"', std::size_t(end - content)));
        bool plain = close && everyByte(content, close, isPlainByte);
        if (!plain) {
            close = content;
            while (close < end) {
                const auto c = static_cast<unsigned char>(*close);
                if (c == '"')
                    break;
                close += c == '\\' ? 2 : 1;
            }
        }
        if (close >= end)
            break;
        if (plain && close - content >= liftedFrom) {
            lifted.text.append(copied, content - copied);
            lifted.strings.push_back({ token, content - begin, close - content });
            copied = close;
        }
        ++token;
        at = close + 1;
    }
    if (!lifted.strings.empty())
        lifted.text.append(copied, end - copied);
    return lifted;
}

// Builds the document like nlohmann's own DOM parser, with a depth limit and without the
// values of top-level members that are not tables or `format`.
class DocumentBuilder final : public nlohmann::json_sax<Json> {
public:
    // For the text `liftLongStrings` left of `original`, with `lifted` the strings to put back;
    // a BLOB's Base64 among them stays in `original`, and where it is goes into `kept`.
    explicit DocumentBuilder(QByteArrayView original = {}, const std::vector<LiftedString> *lifted = nullptr,
        std::vector<std::pair<qsizetype, qsizetype>> *kept = nullptr) :
        m_original(original), m_lifted(lifted), m_kept(kept)
    {
    }

    Json root;
    std::optional<QString> failure;

    bool null() override { return add(Json()); }
    bool boolean(bool value) override { return add(Json(value)); }
    bool number_integer(number_integer_t value) override { return add(Json(value)); }
    bool number_unsigned(number_unsigned_t value) override { return add(Json(value)); }
    bool number_float(number_float_t value, const string_t &) override { return add(Json(value)); }
    bool string(string_t &value) override
    {
        const LiftedString *lifted = takeLifted();
        if (lifted && m_skipping == 0 && !m_skipNext) {
            // JSON text has no binary values, so this one can only mean a string left in the text.
            if (m_kept && isBlobText()) {
                m_kept->emplace_back(lifted->offset, lifted->size);
                return add(Json::binary({}, m_kept->size() - 1));
            }
            value.assign(m_original.data() + lifted->offset, std::size_t(lifted->size));
        }
        return add(Json(std::move(value)));
    }
    bool binary(binary_t &value) override { return add(Json::binary(std::move(value))); }

    bool start_object(std::size_t) override { return open(Json::object()); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(string_t &name) override
    {
        if (const LiftedString *lifted = takeLifted(); lifted && m_skipping == 0)
            name.assign(m_original.data() + lifted->offset, std::size_t(lifted->size));
        if (m_skipping > 0)
            return true;
        if (m_stack.size() == 1 && !isKnownMember(name)) {
            m_skipNext = true;
            return true;
        }
        m_bytesKey = name == "bytes";
        m_pending = &(*m_stack.back())[name];
        return true;
    }

    bool parse_error(std::size_t position, const std::string &, const nlohmann::detail::exception &) override
    {
        // The parser's own description is English; where it stopped is what can be said.
        failure = u"Il backup non è un JSON valido: errore al byte %1"_s.arg(position);
        return false;
    }

private:
    // The lifted string that is this string token, if it is one; every token is counted,
    // skipped ones too.
    const LiftedString *takeLifted()
    {
        const LiftedString *lifted = nullptr;
        if (m_lifted && m_nextLifted < m_lifted->size() && (*m_lifted)[m_nextLifted].token == m_token)
            lifted = &(*m_lifted)[m_nextLifted++];
        ++m_token;
        return lifted;
    }

    // The `bytes` member of a value object of a row: document, table, row, value.
    bool isBlobText() const { return m_stack.size() == 4 && m_stack.back()->is_object() && m_bytesKey; }

    static bool isKnownMember(const std::string &name)
    {
        return name == "format"
            || std::any_of(std::begin(schema::tables), std::end(schema::tables),
                [&](std::string_view table) { return name == table; });
    }

    bool add(Json &&value)
    {
        if (m_skipping > 0)
            return true;
        if (m_skipNext) {
            m_skipNext = false;
            return true;
        }
        place(std::move(value));
        return true;
    }

    bool open(Json &&container)
    {
        if (m_stack.size() + m_skipping >= maxDepth) {
            failure = u"Formato del backup non valido: dati annidati oltre %1 livelli"_s.arg(maxDepth);
            return false;
        }
        if (m_skipping > 0 || m_skipNext) {
            m_skipNext = false;
            ++m_skipping;
            return true;
        }
        m_stack.push_back(place(std::move(container)));
        return true;
    }

    bool close()
    {
        if (m_skipping > 0)
            --m_skipping;
        else
            m_stack.pop_back();
        return true;
    }

    Json *place(Json &&value)
    {
        if (m_stack.empty()) {
            root = std::move(value);
            return &root;
        }
        Json &parent = *m_stack.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        *m_pending = std::move(value);
        return m_pending;
    }

    std::vector<Json *> m_stack;
    Json *m_pending = nullptr;
    bool m_skipNext = false;
    std::size_t m_skipping = 0;
    bool m_bytesKey = false;
    QByteArrayView m_original;
    const std::vector<LiftedString> *m_lifted = nullptr;
    std::vector<std::pair<qsizetype, qsizetype>> *m_kept = nullptr;
    std::size_t m_nextLifted = 0;
    std::size_t m_token = 0;
};

bool isBackupDocument(const Json &document)
{
    if (!document.is_object())
        return false;
    const auto format = document.find("format");
    return format != document.end() && format->is_number() && *format == 1;
}

bool parseInto(DocumentBuilder &builder, QByteArrayView text)
{
    const auto *begin = reinterpret_cast<const unsigned char *>(text.data());
    return Json::sax_parse(begin, begin + text.size(), &builder);
}

} // namespace

std::optional<std::string_view> Document::string(const Json &value) const
{
    if (value.is_string())
        return value.get_ref<const std::string &>();
    if (value.is_binary() && value.get_binary().has_subtype() && value.get_binary().subtype() < m_kept.size()) {
        const auto [offset, size] = m_kept[std::size_t(value.get_binary().subtype())];
        return std::string_view(m_text.constData() + offset, std::size_t(size));
    }
    return std::nullopt;
}

Document parseDocument(QByteArray text)
{
    const LiftedText lifted = liftLongStrings(text);
    if (!lifted.strings.empty()) {
        std::vector<std::pair<qsizetype, qsizetype>> kept;
        DocumentBuilder builder(text, &lifted.strings, &kept);
        if (parseInto(builder, lifted.text)) {
            // Kept only when it still holds strings of the document.
            QByteArray keptText = kept.empty() ? QByteArray() : std::move(text);
            return Document(std::move(builder.root), std::move(keptText), std::move(kept));
        }
    }
    // A failure is parsed again whole, so that where it stopped is a byte of `text`.
    DocumentBuilder builder;
    if (parseInto(builder, text))
        return Document(std::move(builder.root));
    // Malformed UTF-8 stops the parser too; it deserves its own words, and comes first as
    // the text is decoded before it is parsed.
    if (!isValidUtf8(text))
        throw FormatError(u"Il backup non è un testo UTF-8 valido"_s);
    throw FormatError(builder.failure.value_or(u"Il backup non è un JSON valido"_s));
}

Document parseBackupDocument(QByteArray text)
{
    Document document = parseDocument(std::move(text));
    if (!isBackupDocument(document.json()))
        throw FormatError(u"Formato del backup non valido"_s);
    return document;
}

} // namespace velmora::backup
