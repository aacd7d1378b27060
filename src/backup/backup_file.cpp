/*
 * Writes and reads the backup format. It is a header (a four-byte signature, then for protected
 * files the algorithm byte, the costs, the lanes and the salt, then the nonce), a body encrypted
 * with HmacKeystream at each byte's offset, and a trailing tag over header and ciphertext.
 * BackupSealer hands each written piece to its own thread, which encrypts, tags and outputs the
 * pieces in order; finish() joins it and appends the tag. BackupReader checks the header when
 * built and takes keys through unlock(). Its Stream decrypts on a producer thread while a SideTask
 * reads and tags the file, and the tag is compared only after the last piece.
 */
#include "backup/backup_file.h"

#include <QtEndian>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <climits>
#include <cstring>
#include <exception>
#include <functional>
#include <optional>

namespace velmora::backup {

using namespace Qt::StringLiterals;

namespace {

constexpr char plainMagic[magicSize] = { 'V', 'L', 'M', 1 };
constexpr char protectedMagic[magicSize] = { 'V', 'L', 'M', 2 };
constexpr unsigned char argon2id = 1;
// The keystream counter has four bytes; beyond this the keystream would repeat.
constexpr qint64 maxPlaintext = (qint64(1) << 32) * qint64(HmacKeystream::blockSize);

FormatError invalidFile()
{
    return FormatError(u"File VLM non valido"_s);
}

QString damagedMessage()
{
    return u"File VLM danneggiato o non autentico"_s;
}

const unsigned char *bytes(const char *data)
{
    return reinterpret_cast<const unsigned char *>(data);
}

// Signature then nonce, the layout BackupReader reads back as plainHeaderSize bytes.
QByteArray plainHeader(const HmacKeystream::Nonce &nonce)
{
    QByteArray header(plainMagic, magicSize);
    header.append(reinterpret_cast<const char *>(nonce.data()), nonceSize);
    return header;
}

// Memory and iterations are 4-byte big-endian words. BackupReader reads them, and the lanes byte,
// at offsets 1, 5 and 9 past the signature, and the salt at 10.
QByteArray protectedHeader(const KdfParameters &parameters, QByteArrayView salt, const HmacKeystream::Nonce &nonce)
{
    QByteArray header(protectedMagic, magicSize);
    header.append(char(argon2id));
    char word[4];
    qToBigEndian(parameters.memoryKiB, word);
    header.append(word, 4);
    qToBigEndian(parameters.iterations, word);
    header.append(word, 4);
    header.append(char(parameters.lanes));
    header.append(salt);
    header.append(reinterpret_cast<const char *>(nonce.data()), nonceSize);
    Q_ASSERT(header.size() == protectedHeaderSize);
    return header;
}

// Runs `task` on a thread of its own until wait(), which rethrows what it threw.
class SideTask final {
public:
    // The thread starts during member initialization, so m_failure must be declared before
    // m_thread to exist when the thread writes it.
    explicit SideTask(std::function<void()> task) :
        m_thread([this, task = std::move(task)] {
            try {
                task();
            } catch (...) {
                m_failure = std::current_exception();
            }
        })
    {
    }
    // Joins when wait() was never reached, as during unwinding: destroying a joinable std::thread
    // terminates the program.
    ~SideTask()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    SideTask(const SideTask &) = delete;
    SideTask &operator=(const SideTask &) = delete;

    // Called at most once, since joining a thread already joined throws.
    void wait()
    {
        m_thread.join();
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

private:
    std::exception_ptr m_failure;
    std::thread m_thread;
};

} // namespace

PasswordRequired::PasswordRequired() : FormatError(u"Il backup è protetto da password"_s) { }

QString wrongPasswordMessage()
{
    return u"Password errata o file danneggiato"_s;
}

void systemRandom(unsigned char *buffer, std::size_t size)
{
    // RAND_bytes takes an int length, so larger sizes are refused rather than truncated.
    if (size > std::size_t(INT_MAX) || RAND_bytes(buffer, int(size)) != 1)
        throw Error(u"Il generatore di numeri casuali del sistema non è disponibile"_s);
}

bool hasBackupSignature(QByteArrayView head)
{
    // Looks only at the first bytes: any data starting with either signature passes.
    return head.startsWith(QByteArrayView(plainMagic, magicSize))
        || head.startsWith(QByteArrayView(protectedMagic, magicSize));
}

BackupSealer::BackupSealer(Output output, const RandomSource &random) :
    m_output(std::move(output)), m_keys(&FileKeys::builtIn())
{
    // Plain files share the built-in keys, so the fresh nonce is what keeps two files' keystreams
    // apart.
    random(m_nonce.data(), m_nonce.size());
    start(plainHeader(m_nonce));
}

BackupSealer::BackupSealer(
    Output output, const BackupPassword &password, const RandomSource &random, const KdfParameters &parameters) :
    m_output(std::move(output))
{
    // The salt and nonce are drawn fresh per file. The derived keys are owned by m_derived, and
    // m_keys only points at them.
    Q_ASSERT(!password.isEmpty() && parameters.isAcceptable());
    unsigned char salt[saltSize];
    random(salt, sizeof salt);
    random(m_nonce.data(), m_nonce.size());
    const QByteArrayView saltView(reinterpret_cast<const char *>(salt), sizeof salt);
    m_derived = deriveKeys(password, saltView, parameters);
    m_keys = m_derived.get();
    start(protectedHeader(parameters, saltView, m_nonce));
}

void BackupSealer::start(const QByteArray &header)
{
    // The tag starts with the header, so a changed cost, salt or nonce fails verification.
    m_tag = std::make_unique<TagComputer>(*m_keys);
    m_tag->add(header);
    m_output(header);
    // The thread starts last, once the keys, the tag and the nonce it reads are set.
    m_thread = std::thread([this] { seal(); });
}

BackupSealer::~BackupSealer()
{
    // Not finished: closing the queue ends seal()'s pop() loop so the thread can be joined.
    if (m_thread.joinable()) {
        m_queue.finish();
        m_thread.join();
    }
}

void BackupSealer::seal()
{
    try {
        qint64 offset = 0;
        // Each piece is encrypted in place at its running offset, so the keystream continues
        // across pieces as over one buffer.
        while (std::optional<QByteArray> piece = m_queue.pop()) {
            auto *data = reinterpret_cast<unsigned char *>(piece->data());
            m_keys->keystream().applyAt(
                m_nonce, data, data, std::size_t(piece->size()), std::uint64_t(offset), keystreamThreads());
            m_tag->add(*piece);
            m_output(*piece);
            offset += piece->size();
            // The emptied buffer goes back for write() to hand to the caller again.
            piece->resize(0);
            m_queue.recycle(std::move(*piece));
        }
    } catch (...) {
        // Said by the next write(), or by finish().
        m_failure = std::current_exception();
        // Cancelling makes write()'s takeEmpty() throw Cancelled, which rethrows this failure.
        m_queue.cancel();
    }
}

void BackupSealer::rethrowFailure()
{
    // Joined first, so the destructor finds no joinable thread.
    m_thread.join();
    std::rethrow_exception(m_failure);
}

void BackupSealer::write(QByteArray &piece)
{
    Q_ASSERT(!m_finished);
    if (piece.isEmpty())
        return;
    // A piece that would cross the limit is refused whole, before anything is queued.
    if (m_written + piece.size() > maxPlaintext)
        throw Error(u"Il backup è troppo grande per essere cifrato"_s);
    try {
        // The caller's piece is swapped for an empty recycled buffer, so write() leaves it empty
        // and ready to refill.
        QByteArray next = m_queue.takeEmpty();
        m_written += piece.size();
        m_queue.push(std::exchange(piece, std::move(next)));
    } catch (const PieceQueue::Cancelled &) {
        rethrowFailure();
    }
}

void BackupSealer::finish()
{
    Q_ASSERT(!m_finished);
    m_finished = true;
    m_queue.finish();
    m_thread.join();
    if (m_failure)
        std::rethrow_exception(m_failure);
    // The tag goes out last, after every encrypted piece has been output.
    const Digest tag = m_tag->result();
    m_output(view(tag));
}

BackupReader::BackupReader(std::unique_ptr<ByteSource> source) : m_source(std::move(source))
{
    // Anything shorter than the smallest possible file is refused before any read.
    if (m_source->size() < plainOverhead)
        throw invalidFile();
    char magic[magicSize];
    m_source->read(0, magic, magicSize);
    // Over all four bytes alike, as the tag is compared.
    const bool plain = constantTimeEquals(QByteArrayView(magic, magicSize), QByteArrayView(plainMagic, magicSize));
    m_protected
        = !plain && constantTimeEquals(QByteArrayView(magic, magicSize), QByteArrayView(protectedMagic, magicSize));
    if (!plain && !m_protected)
        throw invalidFile();
    m_headerSize = plain ? plainHeaderSize : protectedHeaderSize;
    // A protected header is longer, so the size is checked again once the kind is known.
    if (m_source->size() < m_headerSize + tagSize)
        throw invalidFile();
    m_header.resize(qsizetype(m_headerSize));
    m_source->read(0, m_header.data(), m_headerSize);
    const char *nonce = m_header.constData() + m_headerSize - nonceSize;
    std::memcpy(m_nonce.data(), nonce, nonceSize);
    if (!m_protected) {
        m_keys = &FileKeys::builtIn();
        return;
    }
    // costs[0] is the algorithm byte, followed by memory, iterations and lanes as
    // protectedHeader() wrote them.
    const char *costs = m_header.constData() + magicSize;
    m_parameters = { qFromBigEndian<std::uint32_t>(costs + 1), qFromBigEndian<std::uint32_t>(costs + 5),
        std::uint32_t(static_cast<unsigned char>(costs[9])) };
    // An unknown algorithm or unacceptable costs are refused before any key derivation runs.
    if (static_cast<unsigned char>(costs[0]) != argon2id || !m_parameters.isAcceptable())
        throw invalidFile();
}

BackupReader BackupReader::open(const QString &path)
{
    return BackupReader(std::make_unique<FileSource>(path));
}

BackupReader::~BackupReader()
{
    OPENSSL_cleanse(m_tag.data(), m_tag.size());
}

BackupReader::BackupReader(BackupReader &&) noexcept = default;
BackupReader &BackupReader::operator=(BackupReader &&) noexcept = default;

qint64 BackupReader::plaintextSize() const
{
    // Not negative: the constructor refused files shorter than header plus tag.
    return m_source->size() - m_headerSize - tagSize;
}

void BackupReader::unlock()
{
    // PasswordRequired lets the caller ask for a password and call the other overload.
    if (m_protected)
        throw PasswordRequired();
    m_keys = &FileKeys::builtIn();
}

void BackupReader::unlock(const BackupPassword &password)
{
    // A password given for a plain file is ignored.
    if (!m_protected)
        return unlock();
    // The salt follows the signature and the 10 bytes of algorithm, costs and lanes.
    const QByteArrayView salt = QByteArrayView(m_header).sliced(magicSize + 10, qsizetype(saltSize));
    m_derived = deriveKeys(password, salt, m_parameters);
    m_keys = m_derived.get();
}

QString BackupReader::failureMessage() const
{
    return m_protected ? wrongPasswordMessage() : damagedMessage();
}

BackupReader::Stream BackupReader::plaintext()
{
    Q_ASSERT(isUnlocked());
    return Stream(*this);
}

BackupReader::Stream::Stream(BackupReader &reader) : m_reader(reader)
{
    // The producer starts at once, so decryption runs ahead of next().
    m_thread = std::thread([this] { produce(); });
}

BackupReader::Stream::~Stream()
{
    // Cancelling makes the producer's queue calls throw Cancelled so it ends; only then can join()
    // return.
    m_queue.cancel();
    m_thread.join();
}

void BackupReader::Stream::produce()
{
    try {
        const FileKeys &keys = *m_reader.m_keys;
        ByteSource &source = *m_reader.m_source;
        const qint64 header = m_reader.m_headerSize;
        const qint64 total = m_reader.plaintextSize();
        // The file is read and its tag computed on a thread of their own, a piece ahead of the
        // keystream: each is a long chain of compressions, and side by side the two take the
        // time of the longer.
        TagComputer tag(keys);
        PieceQueue ciphers;
        SideTask reading([&] {
            try {
                QByteArray head(qsizetype(header), Qt::Uninitialized);
                source.read(0, head.data(), header);
                tag.add(head);
                // Only the ciphertext, in pieces of at most pieceSize bytes, the last one shorter;
                // the stored tag is read later.
                for (qint64 position = 0; position < total;) {
                    const qint64 length = std::min<qint64>(pieceSize, total - position);
                    QByteArray cipher = ciphers.takeEmpty();
                    cipher.resize(qsizetype(length));
                    source.read(header + position, cipher.data(), length);
                    tag.add(cipher);
                    ciphers.push(std::move(cipher));
                    position += length;
                }
                ciphers.finish();
            } catch (const PieceQueue::Cancelled &) {
                // The keystream's side stopped.
            } catch (...) {
                // Handed to the queue, for the decrypting side's pop() to take up.
                ciphers.finish(std::current_exception());
            }
        });
        try {
            for (qint64 position = 0; std::optional<QByteArray> cipher = ciphers.pop();) {
                const auto length = qsizetype(cipher->size());
                // Once checkRest() sets m_skipping, pieces are still read and tagged but not
                // decrypted or queued.
                if (!m_skipping.load(std::memory_order_relaxed)) {
                    QByteArray plain = m_queue.takeEmpty();
                    plain.resize(length);
                    keys.keystream().applyAt(m_reader.m_nonce, bytes(cipher->constData()),
                        reinterpret_cast<unsigned char *>(plain.data()), std::size_t(length), std::uint64_t(position),
                        keystreamThreads());
                    m_queue.push(std::move(plain));
                }
                position += length;
                ciphers.recycle(std::move(*cipher));
            }
        } catch (...) {
            // Cancelling stops the reading side too, so wait() returns before the exception goes
            // on.
            ciphers.cancel();
            reading.wait();
            throw;
        }
        reading.wait();
        const Digest computed = tag.result();
        bool holds = false;
        // A later Stream over the same reader is compared with the tag already accepted, not with
        // the file's bytes.
        if (m_reader.m_authenticated) {
            // What was read is what was authenticated: else the file changed meanwhile.
            holds = constantTimeEquals(view(computed), view(m_reader.m_tag));
        } else {
            char stored[tagSize];
            source.read(header + total, stored, tagSize);
            holds = constantTimeEquals(view(computed), QByteArrayView(stored, tagSize));
            if (holds) {
                m_reader.m_tag = computed;
                m_reader.m_authenticated = true;
            }
        }
        // Reaches the consumer through the queue after the last piece. Everything yielded before
        // it was not yet authenticated.
        if (!holds)
            throw FormatError(m_reader.failureMessage());
        m_queue.finish();
    } catch (const PieceQueue::Cancelled &) {
        // The reader stopped reading.
    } catch (...) {
        m_queue.finish(std::current_exception());
    }
}

void BackupReader::Stream::checkRest()
{
    // Reads to the end without decrypting, so the tag is still checked over the whole file.
    m_skipping = true;
    try {
        while (!next().isEmpty()) { }
    } catch (const FormatError &) {
        // Any format failure becomes the reader's own message: wrong password, or a damaged file.
        throw FormatError(m_reader.failureMessage());
    }
}

QByteArrayView BackupReader::Stream::next()
{
    // The view returned last time is valid only until this call, when its buffer goes back to the
    // queue.
    if (m_holding) {
        m_queue.recycle(std::move(m_current));
        m_holding = false;
    }
    if (m_ended)
        return {};
    std::optional<QByteArray> piece = m_queue.pop();
    if (!piece) {
        // Remembered, so calls after the end return empty without touching the queue again.
        m_ended = true;
        return {};
    }
    m_current = std::move(*piece);
    m_holding = true;
    return m_current;
}

} // namespace velmora::backup
