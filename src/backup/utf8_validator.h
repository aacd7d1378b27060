#pragma once

#include "velmora_export.h"

#include <QByteArrayView>

#include <cstdint>

namespace velmora::backup {

// Checks that bytes handed over in pieces are UTF-8 as RFC 3629 defines it: no overlong forms,
// no surrogates, nothing beyond U+10FFFF. A character may be split between two pieces.
class VELMORA_EXPORT Utf8Validator final {
public:
    // False from the first malformed byte on.
    bool add(QByteArrayView piece);
    // Whether everything added so far is whole UTF-8, no character left open at the end.
    bool isComplete() const { return m_valid && m_pending == 0; }

private:
    bool m_valid = true;
    // Continuation bytes still expected, and the range the first of them must fall in.
    int m_pending = 0;
    std::uint8_t m_low = 0x80;
    std::uint8_t m_high = 0xbf;
};

} // namespace velmora::backup
