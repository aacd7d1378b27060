#pragma once

#include "velmora_export.h"

#include <QByteArrayView>

#include <array>
#include <cstddef>
#include <cstdint>

namespace velmora::backup {

// The keystream of the backup format: block k is HMAC-SHA-256 under one fixed key over the
// 16-byte nonce followed by k as 4 big-endian bytes. The key's inner and outer pad blocks
// are compressed once here, so each keystream block costs two SHA-256 compressions.
class VELMORA_EXPORT HmacKeystream final {
public:
    static constexpr std::size_t nonceSize = 16;
    static constexpr std::size_t blockSize = 32;
    using Nonce = std::array<unsigned char, nonceSize>;

    // `key` holds at most 64 bytes (one SHA-256 block).
    explicit HmacKeystream(QByteArrayView key);
    // The pad states stand for the key: wiped with it.
    ~HmacKeystream();
    HmacKeystream(const HmacKeystream &) = default;
    HmacKeystream &operator=(const HmacKeystream &) = default;

    // out[i] = in[i] XOR keystream byte i; `in` and `out` may be the same buffer. The
    // keystream starts at block `firstBlock`, so separate parts of one buffer can be
    // transformed independently (on several threads).
    void apply(const Nonce &nonce, const unsigned char *in, unsigned char *out, std::size_t size,
        std::uint32_t firstBlock = 0) const;

    // The same from byte `offset` of the keystream on, which need not start a block; large
    // pieces are shared out among up to `threads` threads.
    void applyAt(const Nonce &nonce, const unsigned char *in, unsigned char *out, std::size_t size,
        std::uint64_t offset, int threads = 1) const;

private:
    using State = std::array<std::uint32_t, 8>;
    State m_inner {};
    State m_outer {};
};

} // namespace velmora::backup
