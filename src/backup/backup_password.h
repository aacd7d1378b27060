#pragma once

#include "backup/file_keys.h"
#include "velmora_export.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <memory>

namespace velmora::backup {

// A password for one backup file, as the coach typed it: held only for the operation that needs
// it and wiped when let go. Never stored, logged or shown.
class VELMORA_EXPORT BackupPassword final {
public:
    BackupPassword() = default;
    // The UTF-8 bytes of `text`.
    explicit BackupPassword(const QString &text);
    // Takes the bytes of `utf8` and wipes them there.
    static BackupPassword fromUtf8(QByteArray &utf8);
    ~BackupPassword();
    BackupPassword(BackupPassword &&other) noexcept;
    BackupPassword &operator=(BackupPassword &&other) noexcept;
    BackupPassword(const BackupPassword &) = delete;
    BackupPassword &operator=(const BackupPassword &) = delete;

    bool isEmpty() const { return m_bytes.isEmpty(); }
    QByteArrayView bytes() const { return m_bytes; }

private:
    void wipe();
    QByteArray m_bytes;
};

// How the two keys of a protected file come from its password: Argon2id (version 1.3) with
// these costs over the password and the file's salt, 64 bytes of which the first 32 are the
// encryption key and the last 32 the authentication key.
struct VELMORA_EXPORT KdfParameters {
    std::uint32_t memoryKiB = 0;
    std::uint32_t iterations = 0;
    std::uint32_t lanes = 0;

    // What files are written with: 64 MiB, and the passes that take about half a second on one
    // core (bench_backup_codec measures it).
    static KdfParameters defaults();
    // Whether a file may ask for these: never so little that it is no protection, never so much
    // that opening it would exhaust the machine.
    bool isAcceptable() const;
    friend bool operator==(const KdfParameters &, const KdfParameters &) = default;
};

inline constexpr std::size_t saltSize = 16;

// Throws Error when the derivation cannot run (out of memory).
VELMORA_EXPORT std::unique_ptr<FileKeys> deriveKeys(
    const BackupPassword &password, QByteArrayView salt, const KdfParameters &parameters);

} // namespace velmora::backup
