// OpenSSL 3 keeps the block-level SHA-256 functions only as deprecated API, yet they are the
// one way to run a single compression from a saved state: copying an EVP context per block
// allocates, and halves the keystream rate. Nothing else in the library uses them.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "services/backup/hmac_keystream.h"

#include <QtEndian>

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstring>

namespace velmora::backup {

namespace {

constexpr std::size_t shaBlock = 64;
// Independent keystream blocks computed side by side: the processor overlaps their
// compressions, which are otherwise one long dependency chain each.
constexpr int lanes = 4;

void storeBigEndian(unsigned char *out, std::uint32_t value)
{
    qToBigEndian(value, out);
}

// SHA-256 padding for a message of `length` bytes (< 56) placed at the start of `block`,
// which follows the one pad block already compressed.
void padFinalBlock(unsigned char *block, std::size_t length)
{
    block[length] = 0x80;
    const std::uint64_t bits = (shaBlock + length) * 8;
    for (int i = 0; i < 8; ++i)
        block[shaBlock - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
}

} // namespace

HmacKeystream::HmacKeystream(QByteArrayView key)
{
    Q_ASSERT(std::size_t(key.size()) <= shaBlock);
    unsigned char pad[shaBlock];
    for (auto [state, mask] : { std::pair { &m_inner, 0x36 }, std::pair { &m_outer, 0x5c } }) {
        for (std::size_t i = 0; i < shaBlock; ++i)
            pad[i] = static_cast<unsigned char>((i < std::size_t(key.size()) ? key[i] : 0) ^ mask);
        SHA256_CTX ctx;
        SHA256_Init(&ctx);
        SHA256_Update(&ctx, pad, shaBlock);
        std::copy(std::begin(ctx.h), std::end(ctx.h), state->begin());
        OPENSSL_cleanse(&ctx, sizeof ctx);
    }
    OPENSSL_cleanse(pad, sizeof pad);
}

void HmacKeystream::apply(
    const Nonce &nonce, const unsigned char *in, unsigned char *out, std::size_t size, std::uint32_t firstBlock) const
{
    alignas(16) unsigned char inner[lanes][shaBlock] = {};
    alignas(16) unsigned char outer[lanes][shaBlock] = {};
    for (int lane = 0; lane < lanes; ++lane) {
        std::memcpy(inner[lane], nonce.data(), nonceSize);
        padFinalBlock(inner[lane], nonceSize + 4);
        padFinalBlock(outer[lane], blockSize);
    }
    SHA256_CTX ctx[lanes] = {};
    // Keystream blocks `counter` to `counter + count - 1` into ctx[0..count).
    const auto computeBlocks = [&](std::uint32_t counter, int count) {
        for (int lane = 0; lane < count; ++lane) {
            storeBigEndian(inner[lane] + nonceSize, counter + std::uint32_t(lane));
            std::copy(m_inner.begin(), m_inner.end(), ctx[lane].h);
            SHA256_Transform(&ctx[lane], inner[lane]);
        }
        for (int lane = 0; lane < count; ++lane) {
            for (int i = 0; i < 8; ++i)
                storeBigEndian(outer[lane] + 4 * i, ctx[lane].h[i]);
            std::copy(m_outer.begin(), m_outer.end(), ctx[lane].h);
            SHA256_Transform(&ctx[lane], outer[lane]);
        }
    };

    std::uint32_t counter = firstBlock;
    std::size_t position = 0;
    constexpr std::size_t groupSize = lanes * blockSize;
    for (; size - position >= groupSize; position += groupSize, counter += lanes) {
        computeBlocks(counter, lanes);
        // Each word is read before it is written, so `out` may be `in`.
        for (int lane = 0; lane < lanes; ++lane) {
            for (int i = 0; i < 8; ++i) {
                const std::size_t at = position + std::size_t(lane) * blockSize + 4 * std::size_t(i);
                // Both sides in big-endian order: the keystream's bytes are the state words'.
                const std::uint32_t word = qFromBigEndian<std::uint32_t>(in + at) ^ ctx[lane].h[i];
                qToBigEndian(word, out + at);
            }
        }
    }
    if (position == size)
        return;
    const std::size_t rest = size - position;
    computeBlocks(counter, int((rest + blockSize - 1) / blockSize));
    for (std::size_t i = 0; i < rest; ++i) {
        unsigned char key[4];
        storeBigEndian(key, ctx[i / blockSize].h[(i % blockSize) / 4]);
        out[position + i] = in[position + i] ^ key[i % 4];
    }
}

} // namespace velmora::backup
