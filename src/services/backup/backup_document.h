#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>

namespace velmora::backup {

using Json = nlohmann::ordered_json;

// Parses the opened bytes of a backup. Throws FormatError when they are not UTF-8 or not
// JSON. Members the import never reads are skipped while parsing, so they cost no memory,
// and nesting deeper than any backup has is refused before it can exhaust memory.
Json parseDocument(QByteArrayView text);

// True when `document` is an object whose `format` is the number 1.
bool isBackupDocument(const Json &document);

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
