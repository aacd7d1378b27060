/*
 * Validates UTF-8 incrementally: the open character's state survives between add() calls. That
 * state is the continuation bytes still due and the range of the next one. The first bad byte
 * latches m_valid false for good.
 */
#include "backup/utf8_validator.h"

#include <cstring>

namespace velmora::backup {

bool Utf8Validator::add(QByteArrayView piece)
{
    if (!m_valid)
        return false;
    const auto *at = reinterpret_cast<const unsigned char *>(piece.data());
    const unsigned char *const end = at + piece.size();
    while (at < end) {
        if (m_pending == 0) {
            // Most of a backup is ASCII (names, Base64): eight bytes at a time.
            while (end - at >= 8) {
                std::uint64_t word;
                // memcpy reads eight bytes with no alignment requirement; any byte with its top
                // bit set stops the fast path.
                std::memcpy(&word, at, 8);
                if (word & 0x8080808080808080ULL)
                    break;
                at += 8;
            }
            if (at == end)
                break;
            const unsigned char c = *at++;
            if (c < 0x80)
                continue;
            m_low = 0x80;
            m_high = 0xbf;
            // The lead byte sets how many continuation bytes follow. E0, ED, F0 and F4 narrow only
            // the first of them, which excludes overlong forms, surrogates and values above
            // U+10FFFF. C0, C1, F5 to FF and a stray 80 to BF all reach the else.
            if (c >= 0xc2 && c <= 0xdf) {
                m_pending = 1;
            } else if (c >= 0xe0 && c <= 0xef) {
                m_pending = 2;
                if (c == 0xe0)
                    m_low = 0xa0;
                else if (c == 0xed)
                    m_high = 0x9f;
            } else if (c >= 0xf0 && c <= 0xf4) {
                m_pending = 3;
                if (c == 0xf0)
                    m_low = 0x90;
                else if (c == 0xf4)
                    m_high = 0x8f;
            } else {
                return m_valid = false;
            }
            continue;
        }
        const unsigned char c = *at++;
        if (c < m_low || c > m_high)
            return m_valid = false;
        m_low = 0x80;
        m_high = 0xbf;
        --m_pending;
    }
    return true;
}

} // namespace velmora::backup
