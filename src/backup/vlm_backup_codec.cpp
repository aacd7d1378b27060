/*
 * Wraps the piecewise sealer and reader for whole buffers: encrypt feeds everything to a
 * BackupSealer whose output callback appends to one QByteArray, and decrypt reads a MemorySource
 * through BackupReader and concatenates its stream.
 */
#include "backup/vlm_backup_codec.h"

namespace velmora {

VlmBackupCodec::VlmBackupCodec(RandomSource random) : m_random(std::move(random)) { }

QByteArray VlmBackupCodec::encrypt(QByteArray plaintext) const
{
    QByteArray file;
    file.reserve(plaintext.size() + overhead);
    backup::BackupSealer sealer([&file](QByteArrayView bytes) { file.append(bytes); }, m_random);
    sealer.write(plaintext);
    // finish() follows the last write so the sealer can emit the file's end into `file`.
    sealer.finish();
    return file;
}

QByteArray VlmBackupCodec::decrypt(QByteArray file) const
{
    backup::BackupReader reader(std::make_unique<backup::MemorySource>(std::move(file)));
    reader.unlock();
    QByteArray plaintext;
    plaintext.reserve(qsizetype(reader.plaintextSize()));
    backup::BackupReader::Stream stream = reader.plaintext();
    // An empty piece ends the loop, so next() is called until it yields nothing.
    for (QByteArrayView piece = stream.next(); !piece.isEmpty(); piece = stream.next())
        plaintext.append(piece);
    return plaintext;
}

QByteArrayView VlmBackupCodec::encryptionLabel()
{
    return backup::builtInEncryptionLabel();
}

QByteArrayView VlmBackupCodec::authenticationLabel()
{
    return backup::builtInAuthenticationLabel();
}

} // namespace velmora
