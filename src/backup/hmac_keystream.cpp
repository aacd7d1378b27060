// OpenSSL 3 keeps the block-level SHA-256 functions only as deprecated API, yet they are the
// one way to run a single compression from a saved state: copying an EVP context per block
// allocates, and halves the keystream rate. Nothing else in the library uses them.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "backup/hmac_keystream.h"

#include <QtEndian>

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace velmora::backup {

namespace {

constexpr std::size_t shaBlock = 64;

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
    // Taken in turns rather than in equal shares: a thread that another one of the process
    // delays takes fewer, and none waits idle at the end for the slowest.
    constexpr std::size_t chunk = std::size_t(256) << 10;
    const std::size_t chunks = (size + chunk - 1) / chunk;
    std::atomic<std::size_t> next = 0;
    const auto work = [&] {
        for (std::size_t c = next++; c < chunks; c = next++) {
            const std::size_t from = c * chunk;
            apply(nonce, in + from, out + from, std::min(chunk, size - from), first + std::uint32_t(from / blockSize));
        }
    };
    std::vector<std::thread> workers;
    for (int t = 1; t < threads; ++t)
        workers.emplace_back(work);
    work();
    for (auto &worker : workers)
        worker.join();
}

void HmacKeystream::apply(
    const Nonce &nonce, const unsigned char *in, unsigned char *out, std::size_t size, std::uint32_t firstBlock) const
{
    // Blocks one after the other: computing several side by side measured no faster where
    // the processor's SHA instructions do the compressions.
    alignas(16) unsigned char inner[shaBlock] = {};
    alignas(16) unsigned char outer[shaBlock] = {};
    std::memcpy(inner, nonce.data(), nonceSize);
    padFinalBlock(inner, nonceSize + 4);
    padFinalBlock(outer, blockSize);
    SHA256_CTX ctx = {};
    std::uint32_t counter = firstBlock;
    for (std::size_t position = 0; position < size; position += blockSize, ++counter) {
        storeBigEndian(inner + nonceSize, counter);
        std::copy(m_inner.begin(), m_inner.end(), ctx.h);
        SHA256_Transform(&ctx, inner);
        for (int i = 0; i < 8; ++i)
            storeBigEndian(outer + 4 * i, ctx.h[i]);
        std::copy(m_outer.begin(), m_outer.end(), ctx.h);
        SHA256_Transform(&ctx, outer);
        const std::size_t length = std::min(blockSize, size - position);
        if (length == blockSize) {
            // Each word is read before it is written, so `out` may be `in`; both sides in
            // big-endian order, as the keystream's bytes are the state words'.
            for (int i = 0; i < 8; ++i) {
                const std::size_t at = position + 4 * std::size_t(i);
                qToBigEndian(qFromBigEndian<std::uint32_t>(in + at) ^ ctx.h[i], out + at);
            }
            continue;
        }
        for (std::size_t i = 0; i < length; ++i) {
            unsigned char key[4];
            storeBigEndian(key, ctx.h[i / 4]);
            out[position + i] = in[position + i] ^ key[i % 4];
        }
    }
    OPENSSL_cleanse(&ctx, sizeof ctx);
    OPENSSL_cleanse(outer, sizeof outer);
}

} // namespace velmora::backup
