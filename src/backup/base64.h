#pragma once

#include "velmora_export.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstddef>
#include <string_view>

// Standard Base64 of RFC 4648 section 4, padded, without line breaks: how a backup carries its
// photos. They make most of a backup's bytes, so both directions work a table entry per group.
namespace velmora::backup::base64 {

// The length of the text `size` bytes encode to.
constexpr qsizetype encodedSize(qsizetype size)
{
    return 4 * ((size + 2) / 3);
}

// Writes the text of `bytes` to `out`, which has room for encodedSize(bytes.size()) characters.
VELMORA_EXPORT void encode(QByteArrayView bytes, char *out);

// Whether `text` is standard Base64: its alphabet, a length that is a multiple of four, at most
// two "=" at the end. Checks without decoding.
VELMORA_EXPORT bool isValid(std::string_view text);

// The bytes `text` decodes to; false, with `out` unspecified, when it is not valid Base64.
VELMORA_EXPORT bool decode(std::string_view text, QByteArray &out);

} // namespace velmora::backup::base64
