#pragma once

#include "velmora_export.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstddef>
#include <functional>

namespace velmora {

// Seals bytes into the backup file format and opens them again. A file is "VLM", the
// version byte 1, a fresh 16-byte nonce, the bytes XORed with an HMAC-SHA-256 keystream,
// and an HMAC-SHA-256 tag over everything before it. The two keys are the same in every
// installation built with the same labels, so one installation opens another's backups.
class VELMORA_EXPORT VlmBackupCodec {
public:
    // Fills `buffer` with `size` cryptographically secure random bytes, or throws.
    using RandomSource = std::function<void(unsigned char *buffer, std::size_t size)>;

    static constexpr qsizetype magicSize = 4;
    static constexpr qsizetype nonceSize = 16;
    static constexpr qsizetype tagSize = 32;
    // Magic, nonce and tag: the size of a file holding no bytes.
    static constexpr qsizetype overhead = magicSize + nonceSize + tagSize;

    explicit VlmBackupCodec(RandomSource random = systemRandom);

    // The complete backup file for any byte string, the empty one included. A plaintext
    // handed over whole (moved in, with capacity for `overhead` more bytes) is sealed in its
    // own buffer: large backups then need no second copy; shared bytes are left as they are.
    QByteArray encrypt(QByteArray plaintext) const;
    // The bytes sealed in `file`. Throws FormatError "File VLM non valido" (too short, wrong
    // magic or version) or "File VLM danneggiato o non autentico" (tag mismatch); no byte is
    // decrypted before the tag has been checked. A file handed over whole is opened in place.
    QByteArray decrypt(QByteArray file) const;
    // Checks `file` as decrypt does before decrypting: throws the same FormatErrors.
    void authenticate(QByteArrayView file) const;

    // Whether `head`, the first bytes of a file, starts as a backup file does (magic and
    // version); says nothing about the rest.
    static bool hasBackupSignature(QByteArrayView head);

    // OpenSSL's generator; throws Error when it cannot deliver.
    static void systemRandom(unsigned char *buffer, std::size_t size);

    // The labels whose SHA-256 digests are this build's keys.
    static QByteArrayView encryptionLabel();
    static QByteArrayView authenticationLabel();

private:
    RandomSource m_random;
};

} // namespace velmora
