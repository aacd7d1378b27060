#include "services/backup/backup_document.h"

#include "database/schema.h"

#include "models/error.h"

#include <QStringDecoder>

#include <algorithm>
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

// Builds the document like nlohmann's own DOM parser, with a depth limit and without the
// values of top-level members that are not tables or `format`.
class DocumentBuilder final : public nlohmann::json_sax<Json> {
public:
    Json root;
    std::optional<QString> failure;

    bool null() override { return add(Json()); }
    bool boolean(bool value) override { return add(Json(value)); }
    bool number_integer(number_integer_t value) override { return add(Json(value)); }
    bool number_unsigned(number_unsigned_t value) override { return add(Json(value)); }
    bool number_float(number_float_t value, const string_t &) override { return add(Json(value)); }
    bool string(string_t &value) override { return add(Json(std::move(value))); }
    bool binary(binary_t &value) override { return add(Json::binary(std::move(value))); }

    bool start_object(std::size_t) override { return open(Json::object()); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(string_t &name) override
    {
        if (m_skipping > 0)
            return true;
        if (m_stack.size() == 1 && !isKnownMember(name)) {
            m_skipNext = true;
            return true;
        }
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
};

} // namespace

Json parseDocument(QByteArrayView text)
{
    DocumentBuilder builder;
    const auto *begin = reinterpret_cast<const unsigned char *>(text.data());
    if (Json::sax_parse(begin, begin + text.size(), &builder))
        return std::move(builder.root);
    // Malformed UTF-8 stops the parser too; it deserves its own words, and comes first as
    // the text is decoded before it is parsed.
    if (!isValidUtf8(text))
        throw FormatError(u"Il backup non è un testo UTF-8 valido"_s);
    throw FormatError(builder.failure.value_or(u"Il backup non è un JSON valido"_s));
}

bool isBackupDocument(const Json &document)
{
    if (!document.is_object())
        return false;
    const auto format = document.find("format");
    return format != document.end() && format->is_number() && *format == 1;
}

} // namespace velmora::backup
