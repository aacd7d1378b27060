#pragma once

#include "backup/byte_source.h"
#include "backup/file_keys.h"
#include "backup/piece_queue.h"
#include "velmora_export.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

// The backup file: "VLM", the version byte 1, a fresh 16-byte nonce, the plaintext XORed with an
// HMAC-SHA-256 keystream, and an HMAC-SHA-256 tag over everything before it. Written and read
// in pieces, so that a file of any size takes a few megabytes of memory.
namespace velmora::backup {

inline constexpr qsizetype magicSize = 4;
inline constexpr qsizetype nonceSize = 16;
inline constexpr qsizetype tagSize = 32;
// Magic, nonce and tag: the size of a plain file that holds no bytes.
inline constexpr qsizetype plainOverhead = magicSize + nonceSize + tagSize;
// The pieces files are read and written in.
inline constexpr qsizetype pieceSize = qsizetype(4) << 20;

// Fills `buffer` with `size` cryptographically secure random bytes, or throws.
using RandomSource = std::function<void(unsigned char *buffer, std::size_t size)>;
// OpenSSL's generator; throws Error when it cannot deliver.
VELMORA_EXPORT void systemRandom(unsigned char *buffer, std::size_t size);

// Whether `head`, the first bytes of a file, starts as a backup file does; says nothing
// about the rest.
VELMORA_EXPORT bool hasBackupSignature(QByteArrayView head);

// Seals bytes handed over in pieces into a backup file that `output` receives in pieces. The
// pieces are encrypted and handed on by a thread of the sealer's own while the next ones are
// made: `output` is called on that thread.
class VELMORA_EXPORT BackupSealer final {
public:
    using Output = std::function<void(QByteArrayView bytes)>;

    // A plain file, sealed with the built-in keys. Writes the header at once.
    explicit BackupSealer(Output output, const RandomSource &random = systemRandom);
    // Stops the thread; a file not finished is of no use.
    ~BackupSealer();
    BackupSealer(const BackupSealer &) = delete;
    BackupSealer &operator=(const BackupSealer &) = delete;

    // Takes the bytes of `piece`, leaving it empty (with room for the next piece). Throws what
    // the output threw for an earlier piece.
    void write(QByteArray &piece);
    // Waits for the pieces written, then hands over the tag; nothing may be written after it.
    void finish();
    qint64 plaintextSize() const { return m_written; }

private:
    void seal();
    [[noreturn]] void rethrowFailure();

    Output m_output;
    const FileKeys &m_keys;
    HmacKeystream::Nonce m_nonce {};
    TagComputer m_tag;
    PieceQueue m_queue;
    std::exception_ptr m_failure;
    std::thread m_thread;
    qint64 m_written = 0;
    bool m_finished = false;
};

// A backup file opened for reading. Nothing of its plaintext is produced before its tag has
// been checked, and each later reading checks again that it read the very bytes that were
// authenticated: a file changed meanwhile fails as a damaged one.
class VELMORA_EXPORT BackupReader final {
public:
    // Throws FormatError "File VLM non valido" when the source cannot be a backup file (too
    // short, another magic or version).
    explicit BackupReader(std::unique_ptr<ByteSource> source);
    // The file at `path` (FileSource).
    static BackupReader open(const QString &path);
    ~BackupReader();
    BackupReader(BackupReader &&) noexcept;
    BackupReader &operator=(BackupReader &&) noexcept;

    // Checks the tag with the built-in keys: FormatError "File VLM danneggiato o non
    // autentico" when it does not hold. Reads the whole file once, in pieces.
    void unlock();
    bool isUnlocked() const { return m_unlocked; }
    qint64 plaintextSize() const;

    // The plaintext, piece after piece, read and decrypted ahead by a thread of its own while
    // the pieces before are used.
    class VELMORA_EXPORT Stream final {
    public:
        ~Stream();
        Stream(const Stream &) = delete;
        Stream &operator=(const Stream &) = delete;

        // The next piece, valid until the next call; empty at the end, once the bytes read have
        // been found to be those authenticated (else FormatError, as for a damaged file).
        QByteArrayView next();

    private:
        friend class BackupReader;
        explicit Stream(BackupReader &reader);
        void produce();

        BackupReader &m_reader;
        PieceQueue m_queue;
        QByteArray m_current;
        bool m_holding = false;
        std::thread m_thread;
    };
    // Only once unlocked.
    Stream plaintext();

private:
    std::unique_ptr<ByteSource> m_source;
    HmacKeystream::Nonce m_nonce {};
    Digest m_tag {};
    bool m_unlocked = false;
};

} // namespace velmora::backup
