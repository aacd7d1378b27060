#pragma once

#include "backup/backup_password.h"
#include "backup/byte_source.h"
#include "backup/file_keys.h"
#include "backup/piece_queue.h"
#include "models/error.h"
#include "velmora_export.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

// The backup file, in one of two forms told apart by the fourth byte. Written and read in
// pieces, so that a file of any size takes a few megabytes of memory.
//
// Plain (every backup written without a password, and every automatic copy):
//   0   3  "VLM"
//   3   1  1
//   4  16  nonce, fresh for each file
//  20   n  the plaintext XORed with the keystream
//  20+n 32 tag: HMAC-SHA-256 under the authentication key over bytes 0 to 20+n-1
// The two keys are the SHA-256 digests of this build's two labels (FileKeys::builtIn).
//
// Protected by a password:
//   0   3  "VLM"
//   3   1  2
//   4   1  key derivation: 1, Argon2id version 1.3
//   5   4  its memory in KiB, most significant byte first
//   9   4  its passes, likewise
//  13   1  its lanes
//  14  16  salt, fresh for each file
//  30  16  nonce, fresh for each file
//  46   n  the plaintext XORed with the keystream
//  46+n 32 tag: HMAC-SHA-256 under the authentication key over bytes 0 to 46+n-1
// The two keys are the 64 bytes Argon2id derives from the password's UTF-8 and the salt with
// those costs: the first 32 the encryption key, the last 32 the authentication key. The tag
// covers the header, and the keys depend on its costs: a file whose costs were changed fails as
// one with the wrong password.
//
// Keystream, in both: block k (k from 0) is HMAC-SHA-256 under the encryption key over the nonce
// followed by k as 4 bytes, most significant first; byte i of the plaintext is XORed with byte
// i mod 32 of block i div 32.
namespace velmora::backup {

inline constexpr qsizetype magicSize = 4;
inline constexpr qsizetype nonceSize = 16;
inline constexpr qsizetype tagSize = 32;
inline constexpr qsizetype plainHeaderSize = magicSize + nonceSize;
inline constexpr qsizetype protectedHeaderSize = magicSize + 1 + 4 + 4 + 1 + qsizetype(saltSize) + nonceSize;
// Header and tag: the size of a plain file that holds no bytes.
inline constexpr qsizetype plainOverhead = plainHeaderSize + tagSize;
// The pieces files are read and written in.
inline constexpr qsizetype pieceSize = qsizetype(4) << 20;

// Fills `buffer` with `size` cryptographically secure random bytes, or throws.
using RandomSource = std::function<void(unsigned char *buffer, std::size_t size)>;
// OpenSSL's generator; throws Error when it cannot deliver.
VELMORA_EXPORT void systemRandom(unsigned char *buffer, std::size_t size);

// Whether `head`, the first bytes of a file, starts as a backup file of either form does; says
// nothing about the rest.
VELMORA_EXPORT bool hasBackupSignature(QByteArrayView head);

// A protected file opened without its password: "Il backup è protetto da password".
class VELMORA_EXPORT PasswordRequired : public FormatError {
public:
    PasswordRequired();
};

// The message for a protected file that does not open: a wrong password and a damaged file
// look alike.
VELMORA_EXPORT QString wrongPasswordMessage();

// Seals bytes handed over in pieces into a backup file that `output` receives in pieces. The
// pieces are encrypted and handed on by a thread of the sealer's own while the next ones are
// made: `output` is called on that thread.
class VELMORA_EXPORT BackupSealer final {
public:
    using Output = std::function<void(QByteArrayView bytes)>;

    // A plain file, sealed with the built-in keys. Writes the header at once.
    explicit BackupSealer(Output output, const RandomSource &random = systemRandom);
    // A file protected by `password` (not empty), its keys derived with `parameters`.
    BackupSealer(Output output, const BackupPassword &password, const RandomSource &random = systemRandom,
        const KdfParameters &parameters = KdfParameters::defaults());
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
    void start(const QByteArray &header);
    void seal();
    [[noreturn]] void rethrowFailure();

    Output m_output;
    std::unique_ptr<FileKeys> m_derived;
    const FileKeys *m_keys = nullptr;
    HmacKeystream::Nonce m_nonce {};
    std::unique_ptr<TagComputer> m_tag;
    PieceQueue m_queue;
    std::exception_ptr m_failure;
    std::thread m_thread;
    qint64 m_written = 0;
    bool m_finished = false;
};

// A backup file opened for reading. Its plaintext is produced as it is read, while its tag is
// computed: what is made of the pieces holds only once a stream has ended, which it does only
// when the tag holds. Each later stream checks that it read the very bytes the first one
// authenticated: a file changed meanwhile fails as a damaged one.
class VELMORA_EXPORT BackupReader final {
public:
    // Throws FormatError "File VLM non valido" when the source cannot be a backup file (too
    // short, another magic or version, costs no file may ask for).
    explicit BackupReader(std::unique_ptr<ByteSource> source);
    // The file at `path` (FileSource).
    static BackupReader open(const QString &path);
    ~BackupReader();
    BackupReader(BackupReader &&) noexcept;
    BackupReader &operator=(BackupReader &&) noexcept;

    bool isProtected() const { return m_protected; }
    // Takes the built-in keys of a plain file; a protected one throws PasswordRequired.
    void unlock();
    // Derives the keys of a protected file from `password` (a plain file takes its own). A
    // wrong password is found by the first stream: FormatError "Password errata o file
    // danneggiato" where a plain file says "File VLM danneggiato o non autentico".
    void unlock(const BackupPassword &password);
    bool isUnlocked() const { return m_keys != nullptr; }
    qint64 plaintextSize() const;

    // The plaintext, piece after piece, read, authenticated and decrypted ahead by threads of
    // its own while the pieces before are used.
    class VELMORA_EXPORT Stream final {
    public:
        ~Stream();
        Stream(const Stream &) = delete;
        Stream &operator=(const Stream &) = delete;

        // The next piece, valid until the next call; empty at the end, once the bytes read have
        // been found to be those authenticated (else FormatError, as for a damaged file or a
        // wrong password).
        QByteArrayView next();
        // After the pieces were found faulty before the end: reads the rest without decrypting
        // it and throws the file's own failure when it is not authentic, the truer cause of
        // any fault its pieces showed. Returns when it is.
        void checkRest();

    private:
        friend class BackupReader;
        explicit Stream(BackupReader &reader);
        void produce();

        BackupReader &m_reader;
        PieceQueue m_queue;
        QByteArray m_current;
        bool m_holding = false;
        bool m_ended = false;
        std::atomic<bool> m_skipping = false;
        std::thread m_thread;
    };
    // Only once unlocked; one at a time.
    Stream plaintext();

private:
    QString failureMessage() const;

    std::unique_ptr<ByteSource> m_source;
    bool m_protected = false;
    qint64 m_headerSize = plainHeaderSize;
    QByteArray m_header;
    KdfParameters m_parameters;
    HmacKeystream::Nonce m_nonce {};
    std::unique_ptr<FileKeys> m_derived;
    const FileKeys *m_keys = nullptr;
    // The tag the first whole stream found to hold.
    Digest m_tag {};
    bool m_authenticated = false;
};

} // namespace velmora::backup
