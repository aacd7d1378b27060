/*
 * Seals bytes into a backup file and opens them again. encrypt writes the magic and a random
 * nonce, XORs the plaintext with an HMAC keystream through applyKeystream, and appends an
 * HMAC-SHA-256 tag. decrypt calls authenticate before any byte is decrypted, then removes the
 * header and tag. Both keys come from the SHA-256 digests of the two build labels and are derived
 * once for the whole process through keys().
 */
#include "services/backup/vlm_backup_codec.h"

#include "models/error.h"
#include "platform/large_buffer.h"
#include "services/backup/hmac_keystream.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>
#include <thread>
#include <vector>

#include <climits>
#include <cstring>

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

constexpr char encryptionLabelText[] = VELMORA_BACKUP_ENCRYPTION_LABEL;
constexpr char authenticationLabelText[] = VELMORA_BACKUP_AUTHENTICATION_LABEL;
// The assertions stop the build when a label has a different length.
static_assert(sizeof encryptionLabelText - 1 == 61, "the encryption label has 61 characters");
static_assert(sizeof authenticationLabelText - 1 == 65, "the authentication label has 65 characters");

// The letters "VLM" followed by the format version 1.
constexpr unsigned char magic[VlmBackupCodec::magicSize] = { 'V', 'L', 'M', 1 };
// The keystream counter has four bytes; beyond this the keystream would repeat.
constexpr qint64 maxPlaintext = (qint64(1) << 32) * qint64(backup::HmacKeystream::blockSize);

using Digest = std::array<unsigned char, SHA256_DIGEST_LENGTH>;

Digest sha256(QByteArrayView bytes)
{
    Digest digest;
    SHA256(reinterpret_cast<const unsigned char *>(bytes.data()), std::size_t(bytes.size()), digest.data());
    return digest;
}

// Derived once, on first use, and kept for the life of the process.
struct Keys {
    // The encryption keystream is keyed with the digest of one label, and the authentication key
    // is the digest of the other.
    Keys() :
        encryption(QByteArrayView(sha256(encryptionLabelText))), authentication(sha256(authenticationLabelText)) { }
    backup::HmacKeystream encryption;
    Digest authentication;
};

const Keys &keys()
{
    // A function-local static is initialized once, even when several threads call this at the same
    // time.
    static const Keys instance;
    return instance;
}

// Signs everything that precedes the tag: magic, nonce and encrypted bytes. A failure inside
// OpenSSL becomes an Error rather than a wrong tag.
Digest authenticationTag(QByteArrayView body)
{
    Digest tag;
    unsigned int length = 0;
    const Digest &key = keys().authentication;
    if (!HMAC(EVP_sha256(), key.data(), int(key.size()), reinterpret_cast<const unsigned char *>(body.data()),
            std::size_t(body.size()), tag.data(), &length)) {
        throw Error(u"Impossibile calcolare il codice di autenticazione del backup"_s);
    }
    return tag;
}

// Accumulates over the whole length, so the time taken does not tell where a difference is.
bool constantTimeEquals(QByteArrayView a, QByteArrayView b)
{
    // Lengths are not secret, so a size mismatch may return early.
    if (a.size() != b.size())
        return false;
    return CRYPTO_memcmp(a.data(), b.data(), std::size_t(a.size())) == 0;
}

QByteArrayView view(const unsigned char *bytes, qsizetype size)
{
    return QByteArrayView(reinterpret_cast<const char *>(bytes), size);
}

} // namespace

namespace {

// Keystream blocks are independent of each other: a large file is transformed in parts on
// all cores. Small ones are not worth starting a thread for. `in` may be `out`.
void applyKeystream(const backup::HmacKeystream &keystream, const backup::HmacKeystream::Nonce &nonce,
    const unsigned char *in, unsigned char *out, std::size_t size)
{
    // The work is split only for at least 1 MiB of data. hardware_concurrency may report 0, which
    // max turns into 1, and the thread count is capped at 8.
    constexpr std::size_t parallelFrom = std::size_t(1) << 20;
    const std::size_t threads = std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), 8);
    if (size < parallelFrom || threads < 2) {
        keystream.apply(nonce, in, out, size);
        return;
    }
    constexpr std::size_t block = backup::HmacKeystream::blockSize;
    // Each part is rounded up to whole keystream blocks, so every part after the first starts at a
    // block boundary and its counter start, from / block, is exact. For 2,500,000 bytes on 4
    // threads, each part is 625,000 bytes rounded up to the next multiple of the block size.
    const std::size_t part = (size / threads + block - 1) / block * block;
    std::vector<std::thread> workers;
    for (std::size_t from = part; from < size; from += part) {
        const std::size_t length = std::min(part, size - from);
        workers.emplace_back([&keystream, &nonce, in, out, from, length] {
            keystream.apply(nonce, in + from, out + from, length, std::uint32_t(from / block));
        });
    }
    // The calling thread handles the first part itself. The join below keeps `keystream` and
    // `nonce`, which the workers hold by reference, alive until every worker has finished.
    keystream.apply(nonce, in, out, std::min(part, size));
    for (auto &worker : workers)
        worker.join();
}

} // namespace

VlmBackupCodec::VlmBackupCodec(RandomSource random) : m_random(std::move(random)) { }

// An empty plaintext gives a file of exactly `overhead` bytes. The same plaintext sealed twice
// gives different files, because each call draws a new nonce.
QByteArray VlmBackupCodec::encrypt(QByteArray plaintext) const
{
    const qsizetype size = plaintext.size();
    if (size > maxPlaintext)
        throw Error(u"Il backup è troppo grande per essere cifrato"_s);
    backup::HmacKeystream::Nonce nonce;
    m_random(nonce.data(), nonce.size());

    QByteArray file;
    const qsizetype header = magicSize + nonceSize;
    // Shared bytes stay as they are: the keystream is written straight into a new buffer.
    const unsigned char *in = nullptr;
    // When the plaintext is the only owner of its buffer and has room for the overhead, its buffer
    // becomes the file. The bytes move up by the header length, and memmove handles the overlap.
    // `in` stays null, so the keystream reads and writes the file in place.
    if (plaintext.isDetached() && plaintext.capacity() >= size + overhead) {
        file = std::move(plaintext);
        file.resize(size + overhead);
        std::memmove(file.data() + header, file.constData(), std::size_t(size));
    } else {
        // Zeroed by this one thread: fresh pages mapped by every keystream thread at once hold
        // up the process's other threads.
        file = uninitializedLargeBuffer(size + overhead);
        // Every byte, tag included, is written before the file is returned. The zeroing only
        // touches the pages from one thread first.
        std::memset(file.data(), 0, std::size_t(file.size()));
        in = reinterpret_cast<const unsigned char *>(plaintext.constData());
    }
    auto *bytes = reinterpret_cast<unsigned char *>(file.data());
    std::memcpy(bytes, magic, magicSize);
    std::memcpy(bytes + magicSize, nonce.data(), nonceSize);
    applyKeystream(keys().encryption, nonce, in ? in : bytes + header, bytes + header, std::size_t(size));
    // The tag covers magic, nonce and ciphertext, and it fills the last tagSize bytes.
    const qsizetype bodySize = file.size() - tagSize;
    const Digest tag = authenticationTag(QByteArrayView(file).first(bodySize));
    std::memcpy(bytes + bodySize, tag.data(), tagSize);
    return file;
}

void VlmBackupCodec::authenticate(QByteArrayView file) const
{
    // The magic is compared before the tag is computed, so a short or foreign file is rejected
    // without hashing it.
    if (file.size() < overhead || !constantTimeEquals(file.first(magicSize), view(magic, magicSize)))
        throw FormatError(u"File VLM non valido"_s);
    const Digest tag = authenticationTag(file.first(file.size() - tagSize));
    if (!constantTimeEquals(file.last(tagSize), view(tag.data(), tagSize)))
        throw FormatError(u"File VLM danneggiato o non autentico"_s);
}

// A 52-byte file holding only the overhead opens to an empty array.
QByteArray VlmBackupCodec::decrypt(QByteArray file) const
{
    authenticate(file);
    const qsizetype bodySize = file.size() - tagSize;

    backup::HmacKeystream::Nonce nonce;
    std::memcpy(nonce.data(), file.constData() + magicSize, nonceSize);
    const qsizetype header = magicSize + nonceSize;
    const qsizetype size = bodySize - header;
    // A buffer shared with other QByteArrays is copied first, so their bytes are not decrypted
    // along with this one.
    if (!file.isDetached())
        file = QByteArray(file.constData(), file.size());
    auto *bytes = reinterpret_cast<unsigned char *>(file.data());
    applyKeystream(keys().encryption, nonce, bytes + header, bytes + header, std::size_t(size));
    // Truncating removes the tag, and removing the header leaves only the plaintext.
    file.truncate(bodySize);
    file.remove(0, header);
    return file;
}

// A head shorter than the four magic bytes returns false.
bool VlmBackupCodec::hasBackupSignature(QByteArrayView head)
{
    return head.startsWith(view(magic, magicSize));
}

void VlmBackupCodec::systemRandom(unsigned char *buffer, std::size_t size)
{
    // RAND_bytes takes its length as an int, so larger requests are refused instead of being cut
    // short.
    if (size > std::size_t(INT_MAX) || RAND_bytes(buffer, int(size)) != 1)
        throw Error(u"Il generatore di numeri casuali del sistema non è disponibile"_s);
}

// The returned view covers the same label bytes the keys were derived from.
QByteArrayView VlmBackupCodec::encryptionLabel()
{
    return encryptionLabelText;
}

QByteArrayView VlmBackupCodec::authenticationLabel()
{
    return authenticationLabelText;
}

} // namespace velmora
