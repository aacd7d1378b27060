/*
 * Holds the two keys that seal a file and computes its HMAC-SHA-256 tag through OpenSSL. FileKeys
 * joins the keystream built from the encryption key with a 32-byte authentication key, which is
 * wiped on destruction. The built-in keys are the SHA-256 digests of two compile-time labels,
 * derived once per process. A TagComputer is built from a FileKeys, fed pieces through `add`, then
 * asked once for `result`.
 */
#include "backup/file_keys.h"

#include "models/error.h"

#include <QThread>

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/sha.h>

#include <algorithm>

namespace velmora::backup {

using namespace Qt::StringLiterals;

namespace {

constexpr char encryptionLabelText[] = VELMORA_BACKUP_ENCRYPTION_LABEL;
constexpr char authenticationLabelText[] = VELMORA_BACKUP_AUTHENTICATION_LABEL;
static_assert(sizeof encryptionLabelText - 1 == 61, "the encryption label has 61 characters");
static_assert(sizeof authenticationLabelText - 1 == 65, "the authentication label has 65 characters");

Digest sha256(QByteArrayView bytes)
{
    Digest digest;
    SHA256(reinterpret_cast<const unsigned char *>(bytes.data()), std::size_t(bytes.size()), digest.data());
    return digest;
}

Error macFailure()
{
    return Error(u"Impossibile calcolare il codice di autenticazione del backup"_s);
}

} // namespace

QByteArrayView builtInEncryptionLabel()
{
    return encryptionLabelText;
}

QByteArrayView builtInAuthenticationLabel()
{
    return authenticationLabelText;
}

FileKeys::FileKeys(QByteArrayView encryptionKey, QByteArrayView authenticationKey) : m_keystream(encryptionKey)
{
    // The authentication key must be exactly 32 bytes; only debug builds check this.
    Q_ASSERT(authenticationKey.size() == qsizetype(m_authentication.size()));
    std::copy(authenticationKey.begin(), authenticationKey.end(), m_authentication.begin());
}

FileKeys::~FileKeys()
{
    OPENSSL_cleanse(m_authentication.data(), m_authentication.size());
}

const FileKeys &FileKeys::builtIn()
{
    // Derived once, on first use, and kept for the life of the process.
    static const FileKeys keys(view(sha256(encryptionLabelText)), view(sha256(authenticationLabelText)));
    return keys;
}

TagComputer::TagComputer(const FileKeys &keys)
{
    // The context holds its own reference to the algorithm, so the fetched handle can be released
    // right away.
    EVP_MAC *mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    if (mac)
        m_context = EVP_MAC_CTX_new(mac);
    EVP_MAC_free(mac);
    // A writable array, because the parameter constructor takes a non-const `char *`.
    char digest[] = "SHA256";
    const OSSL_PARAM parameters[]
        = { OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0), OSSL_PARAM_construct_end() };
    const Digest &key = keys.authenticationKey();
    // A null context is released without effect, so both failures share one path.
    if (!m_context || EVP_MAC_init(m_context, key.data(), key.size(), parameters) != 1) {
        EVP_MAC_CTX_free(m_context);
        throw macFailure();
    }
}

TagComputer::~TagComputer()
{
    EVP_MAC_CTX_free(m_context);
}

void TagComputer::add(QByteArrayView bytes)
{
    if (EVP_MAC_update(m_context, reinterpret_cast<const unsigned char *>(bytes.data()), std::size_t(bytes.size()))
        != 1)
        throw macFailure();
}

Digest TagComputer::result()
{
    Digest tag;
    std::size_t length = 0;
    // Any length other than 32 bytes is treated as a failure.
    if (EVP_MAC_final(m_context, tag.data(), &length, tag.size()) != 1 || length != tag.size())
        throw macFailure();
    return tag;
}

bool constantTimeEquals(QByteArrayView a, QByteArrayView b)
{
    // Only a difference in length shows up early.
    if (a.size() != b.size())
        return false;
    return CRYPTO_memcmp(a.data(), b.data(), std::size_t(a.size())) == 0;
}

int keystreamThreads()
{
    // For example, 16 cores give 4 threads, and a count of 0 or less gives 1.
    return std::clamp(QThread::idealThreadCount(), 1, 4);
}

} // namespace velmora::backup
