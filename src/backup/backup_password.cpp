/*
 * Keeps a password's UTF-8 bytes so that OPENSSL_cleanse overwrites them when the holder is
 * destroyed or replaced, and turns them, with a file's salt and costs, into the two 32-byte file
 * keys through argon2id_hash_raw. A move leaves the source holding nothing, so the bytes stay with
 * one owner. defaults gives the costs new files are written with, and isAcceptable bounds the
 * costs a file may ask for.
 */
#include "backup/backup_password.h"

#include "models/error.h"

#include <argon2.h>
#include <openssl/crypto.h>

#include <array>

namespace velmora::backup {

using namespace Qt::StringLiterals;

BackupPassword::BackupPassword(const QString &text) : m_bytes(text.toUtf8()) { }

// Copies the bytes into a fresh array, then overwrites and clears the caller's buffer, so the
// password stays only in the new holder.
BackupPassword BackupPassword::fromUtf8(QByteArray &utf8)
{
    BackupPassword password;
    password.m_bytes = QByteArray(utf8.constData(), utf8.size());
    if (!utf8.isEmpty())
        OPENSSL_cleanse(utf8.data(), std::size_t(utf8.size()));
    utf8.clear();
    return password;
}

BackupPassword::~BackupPassword()
{
    wipe();
}

BackupPassword::BackupPassword(BackupPassword &&other) noexcept : m_bytes(std::move(other.m_bytes))
{
    // The moved-from holder is emptied, so its own wipe finds nothing to overwrite.
    other.m_bytes = QByteArray();
}

BackupPassword &BackupPassword::operator=(BackupPassword &&other) noexcept
{
    if (this != &other) {
        // The bytes held before are overwritten before the other's are taken over.
        wipe();
        m_bytes = std::move(other.m_bytes);
        other.m_bytes = QByteArray();
    }
    return *this;
}

void BackupPassword::wipe()
{
    // Only bytes of its own: a shared copy is the other owner's to wipe.
    if (!m_bytes.isEmpty() && m_bytes.isDetached())
        OPENSSL_cleanse(m_bytes.data(), std::size_t(m_bytes.size()));
    m_bytes = QByteArray();
}

KdfParameters KdfParameters::defaults()
{
    // Memory 64 × 1024 KiB (64 MiB), 6 passes, 1 lane.
    return { 64 * 1024, 6, 1 };
}

bool KdfParameters::isAcceptable() const
{
    // Memory must be 8 MiB to 1 GiB (8192 to 1048576 KiB), passes 1 to 100 and lanes 1 to 16. The
    // defaults, 65536 KiB, 6 and 1, lie inside these bounds.
    return memoryKiB >= 8 * 1024 && memoryKiB <= 1024 * 1024 && iterations >= 1 && iterations <= 100 && lanes >= 1
        && lanes <= 16;
}

std::unique_ptr<FileKeys> deriveKeys(
    const BackupPassword &password, QByteArrayView salt, const KdfParameters &parameters)
{
    std::array<unsigned char, 64> derived {};
    // argon2id_hash_raw takes its costs in the order passes, memory in KiB, lanes, and fills all
    // 64 bytes of `derived`.
    const int result = argon2id_hash_raw(parameters.iterations, parameters.memoryKiB, parameters.lanes,
        password.bytes().data(), std::size_t(password.bytes().size()), salt.data(), std::size_t(salt.size()),
        derived.data(), derived.size());
    if (result != ARGON2_OK) {
        // The partial output is overwritten before throwing. A failed allocation gets a message of
        // its own, because it is the failure most likely at these memory costs.
        OPENSSL_cleanse(derived.data(), derived.size());
        throw Error(result == ARGON2_MEMORY_ALLOCATION_ERROR
                ? u"Memoria insufficiente per ricavare la chiave dalla password"_s
                : u"Impossibile ricavare la chiave dalla password"_s);
    }
    // The first 32 bytes become the encryption key and the last 32 the authentication key. The
    // stack copy is overwritten straight after.
    auto keys = std::make_unique<FileKeys>(QByteArrayView(reinterpret_cast<const char *>(derived.data()), 32),
        QByteArrayView(reinterpret_cast<const char *>(derived.data()) + 32, 32));
    OPENSSL_cleanse(derived.data(), derived.size());
    return keys;
}

} // namespace velmora::backup
