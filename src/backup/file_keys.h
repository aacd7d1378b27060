#pragma once

#include "backup/hmac_keystream.h"
#include "velmora_export.h"

#include <QByteArrayView>

#include <array>

struct evp_mac_ctx_st;

namespace velmora::backup {

using Digest = std::array<unsigned char, 32>;

// The two keys that seal one file: the keystream's and the tag's. Wiped when let go.
class VELMORA_EXPORT FileKeys final {
public:
    FileKeys(QByteArrayView encryptionKey, QByteArrayView authenticationKey);
    ~FileKeys();
    FileKeys(const FileKeys &) = delete;
    FileKeys &operator=(const FileKeys &) = delete;

    // The keys of every file without a password: the SHA-256 digests of this build's two labels.
    static const FileKeys &builtIn();

    const HmacKeystream &keystream() const { return m_keystream; }
    const Digest &authenticationKey() const { return m_authentication; }

private:
    HmacKeystream m_keystream;
    Digest m_authentication {};
};

// HMAC-SHA-256 under a file's authentication key over bytes handed over in pieces.
class VELMORA_EXPORT TagComputer final {
public:
    explicit TagComputer(const FileKeys &keys);
    ~TagComputer();
    TagComputer(const TagComputer &) = delete;
    TagComputer &operator=(const TagComputer &) = delete;

    void add(QByteArrayView bytes);
    Digest result();

private:
    evp_mac_ctx_st *m_context = nullptr;
};

// Compares over the whole length, so the time taken does not tell where a difference is.
VELMORA_EXPORT bool constantTimeEquals(QByteArrayView a, QByteArrayView b);

inline QByteArrayView view(const Digest &digest)
{
    return QByteArrayView(reinterpret_cast<const char *>(digest.data()), qsizetype(digest.size()));
}

// The labels whose SHA-256 digests are the built-in keys.
VELMORA_EXPORT QByteArrayView builtInEncryptionLabel();
VELMORA_EXPORT QByteArrayView builtInAuthenticationLabel();

// How many threads a large piece of keystream is shared among: the cores this process may use,
// a few at most.
int keystreamThreads();

} // namespace velmora::backup
