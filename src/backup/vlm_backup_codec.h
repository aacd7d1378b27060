#pragma once

#include "backup/backup_file.h"
#include "velmora_export.h"

#include <QByteArray>
#include <QByteArrayView>

namespace velmora {

// Seals a byte string held in memory into the backup file format and opens it again, through
// the same sealer and reader that work on files in pieces. The keys are the same in every
// installation built with the same labels, so one installation opens another's backups.
class VELMORA_EXPORT VlmBackupCodec {
public:
    using RandomSource = backup::RandomSource;

    static constexpr qsizetype magicSize = backup::magicSize;
    static constexpr qsizetype nonceSize = backup::nonceSize;
    static constexpr qsizetype tagSize = backup::tagSize;
    static constexpr qsizetype overhead = backup::plainOverhead;

    explicit VlmBackupCodec(RandomSource random = backup::systemRandom);

    // The complete backup file for any byte string, the empty one included.
    QByteArray encrypt(QByteArray plaintext) const;
    // The bytes sealed in `file`. Throws FormatError "File VLM non valido" (too short, wrong
    // magic or version) or "File VLM danneggiato o non autentico" (tag mismatch); no byte is
    // decrypted before the tag has been checked.
    QByteArray decrypt(QByteArray file) const;

    static bool hasBackupSignature(QByteArrayView head) { return backup::hasBackupSignature(head); }
    static void systemRandom(unsigned char *buffer, std::size_t size) { backup::systemRandom(buffer, size); }

    // The labels whose SHA-256 digests are this build's keys.
    static QByteArrayView encryptionLabel();
    static QByteArrayView authenticationLabel();

private:
    RandomSource m_random;
};

} // namespace velmora
