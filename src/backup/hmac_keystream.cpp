// OpenSSL 3 keeps the block-level SHA-256 functions only as deprecated API, yet they are the
// one way to run a single compression from a saved state: copying an EVP context per block
// allocates, and halves the keystream rate. Nothing else in the library uses them.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "backup/hmac_keystream.h"

#include <QtEndian>

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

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

HmacKeystream::~HmacKeystream()
{
    OPENSSL_cleanse(m_inner.data(), sizeof m_inner);
    OPENSSL_cleanse(m_outer.data(), sizeof m_outer);
}

void HmacKeystream::applyAt(const Nonce &nonce, const unsigned char *in, unsigned char *out, std::size_t size,
    std::uint64_t offset, int threads) const
{
    // A first block entered part way: its bytes before `offset` are computed and dropped.
    if (const std::size_t skip = std::size_t(offset % blockSize); skip != 0 && size > 0) {
        unsigned char block[blockSize] = {};
        apply(nonce, block, block, blockSize, std::uint32_t(offset / blockSize));
        const std::size_t take = std::min(size, blockSize - skip);
        for (std::size_t i = 0; i < take; ++i)
            out[i] = in[i] ^ block[skip + i];
        OPENSSL_cleanse(block, sizeof block);
        in += take;
        out += take;
        size -= take;
        offset += take;
    }
    const auto first = std::uint32_t(offset / blockSize);
    // Blocks are independent of each other; a thread is worth starting for a megabyte or so.
    constexpr std::size_t parallelFrom = std::size_t(1) << 20;
    if (threads < 2 || size < parallelFrom) {
        apply(nonce, in, out, size, first);
        return;
    }
    const std::size_t part = (size / std::size_t(threads) + blockSize - 1) / blockSize * blockSize;
    std::vector<std::thread> workers;
    for (std::size_t from = part; from < size; from += part) {
        const std::size_t length = std::min(part, size - from);
        workers.emplace_back([this, &nonce, in, out, from, length, first] {
            apply(nonce, in + from, out + from, length, first + std::uint32_t(from / blockSize));
        });
    }
    apply(nonce, in, out, std::min(part, size), first);
    for (auto &worker : workers)
        worker.join();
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
