#pragma once

#include "velmora_export.h"

#include <QByteArray>
#include <QByteArrayView>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora::backup {

using Json = nlohmann::ordered_json;

// A parsed backup. The Base64 of its BLOBs (the `bytes` member of a row's value object: the
// photos, most of a backup) is not copied out of the text: the document keeps the text and
// its JSON says where each one is. A document built in memory holds all its strings itself.
class VELMORA_EXPORT Document {
public:
    Document(Json json) : m_json(std::move(json)) { } // NOLINT(google-explicit-constructor)

    const Json &json() const { return m_json; }

    // The string `value` of this document's JSON, wherever its text is kept; nothing when
    // `value` is not a string.
    std::optional<std::string_view> string(const Json &value) const;

private:
    friend VELMORA_EXPORT Document parseDocument(QByteArray text);
    Document(Json json, QByteArray text, std::vector<std::pair<qsizetype, qsizetype>> kept) :
        m_json(std::move(json)), m_text(std::move(text)), m_kept(std::move(kept))
    {
    }

    Json m_json;
    QByteArray m_text;
    // Offset and size in `m_text` of each string left there.
    std::vector<std::pair<qsizetype, qsizetype>> m_kept;
};

// Parses the opened bytes of a backup. Throws FormatError when they are not UTF-8 or not
// JSON. Members the import never reads are skipped while parsing, so they cost no memory,
// and nesting deeper than any backup has is refused before it can exhaust memory.
VELMORA_EXPORT Document parseDocument(QByteArray text);

// parseDocument, then "Formato del backup non valido" unless it is an object whose `format`
// is the number 1.
Document parseBackupDocument(QByteArray text);

// Whether `test` holds for every byte of [from, to). `test` should compare without branching
// (`&`, `|`), and the bytes are taken in pieces without a branch per byte, so that the compiler
// checks many at once: a photo's Base64 is megabytes long.
template<typename Test> bool everyByte(const char *from, const char *to, Test test)
{
    constexpr std::ptrdiff_t piece = 4096;
    while (from < to) {
        const char *const end = from + std::min(piece, to - from);
        unsigned char all = 1;
        for (; from < end; ++from)
            all &= static_cast<unsigned char>(test(static_cast<unsigned char>(*from)));
        if (!all)
            return false;
    }
    return true;
}

} // namespace velmora::backup
