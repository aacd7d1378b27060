#include "backup/backup_file.h"

#include "models/error.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <climits>
#include <cstring>
#include <exception>
#include <thread>

namespace velmora::backup {

using namespace Qt::StringLiterals;

namespace {

constexpr char magic[magicSize] = { 'V', 'L', 'M', 1 };
// The keystream counter has four bytes; beyond this the keystream would repeat.
constexpr qint64 maxPlaintext = (qint64(1) << 32) * qint64(HmacKeystream::blockSize);

FormatError invalidFile()
{
    return FormatError(u"File VLM non valido"_s);
}

FormatError damagedFile()
{
    return FormatError(u"File VLM danneggiato o non autentico"_s);
}

const unsigned char *bytes(const char *data)
{
    return reinterpret_cast<const unsigned char *>(data);
}

} // namespace

void systemRandom(unsigned char *buffer, std::size_t size)
{
    if (size > std::size_t(INT_MAX) || RAND_bytes(buffer, int(size)) != 1)
        throw Error(u"Il generatore di numeri casuali del sistema non è disponibile"_s);
}

bool hasBackupSignature(QByteArrayView head)
{
    return head.startsWith(QByteArrayView(magic, magicSize));
}

BackupSealer::BackupSealer(Output output, const RandomSource &random) :
    m_output(std::move(output)), m_keys(FileKeys::builtIn()), m_tag(m_keys)
{
    random(m_nonce.data(), m_nonce.size());
    char header[magicSize + nonceSize];
    std::memcpy(header, magic, magicSize);
    std::memcpy(header + magicSize, m_nonce.data(), nonceSize);
    m_tag.add(QByteArrayView(header, sizeof header));
    m_output(QByteArrayView(header, sizeof header));
    m_thread = std::thread([this] { seal(); });
}

BackupSealer::~BackupSealer()
{
    if (m_thread.joinable()) {
        m_queue.finish();
        m_thread.join();
    }
}

void BackupSealer::seal()
{
    try {
        qint64 offset = 0;
        while (std::optional<QByteArray> piece = m_queue.pop()) {
            auto *bytes = reinterpret_cast<unsigned char *>(piece->data());
            m_keys.keystream().applyAt(
                m_nonce, bytes, bytes, std::size_t(piece->size()), std::uint64_t(offset), keystreamThreads());
            m_tag.add(*piece);
            m_output(*piece);
            offset += piece->size();
            piece->resize(0);
            m_queue.recycle(std::move(*piece));
        }
    } catch (...) {
        // Said by the next write(), or by finish().
        m_failure = std::current_exception();
        m_queue.cancel();
    }
}

void BackupSealer::rethrowFailure()
{
    m_thread.join();
    std::rethrow_exception(m_failure);
}

void BackupSealer::write(QByteArray &piece)
{
    Q_ASSERT(!m_finished);
    if (piece.isEmpty())
        return;
    if (m_written + piece.size() > maxPlaintext)
        throw Error(u"Il backup è troppo grande per essere cifrato"_s);
    try {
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
    const Digest tag = m_tag.result();
    m_output(view(tag));
}

BackupReader::BackupReader(std::unique_ptr<ByteSource> source) : m_source(std::move(source))
{
    if (m_source->size() < plainOverhead)
        throw invalidFile();
    char head[magicSize + nonceSize];
    m_source->read(0, head, sizeof head);
    // Over all four bytes alike, as the tag is compared.
    if (!constantTimeEquals(QByteArrayView(head, magicSize), QByteArrayView(magic, magicSize)))
        throw invalidFile();
    std::memcpy(m_nonce.data(), head + magicSize, nonceSize);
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
    return m_source->size() - plainOverhead;
}

void BackupReader::unlock()
{
    const FileKeys &keys = FileKeys::builtIn();
    TagComputer computed(keys);
    const qint64 body = m_source->size() - tagSize;
    QByteArray buffer(qsizetype(std::min<qint64>(pieceSize, body)), Qt::Uninitialized);
    for (qint64 at = 0; at < body;) {
        const qint64 length = std::min<qint64>(buffer.size(), body - at);
        m_source->read(at, buffer.data(), length);
        computed.add(QByteArrayView(buffer.constData(), qsizetype(length)));
        at += length;
    }
    char tag[tagSize];
    m_source->read(body, tag, tagSize);
    const Digest expected = computed.result();
    if (!constantTimeEquals(view(expected), QByteArrayView(tag, tagSize)))
        throw damagedFile();
    m_tag = expected;
    m_unlocked = true;
}

BackupReader::Stream BackupReader::plaintext()
{
    Q_ASSERT(m_unlocked);
    return Stream(*this);
}

BackupReader::Stream::Stream(BackupReader &reader) : m_reader(reader)
{
    m_thread = std::thread([this] { produce(); });
}

BackupReader::Stream::~Stream()
{
    m_queue.cancel();
    m_thread.join();
}

void BackupReader::Stream::produce()
{
    try {
        const FileKeys &keys = FileKeys::builtIn();
        TagComputer tag(keys);
        ByteSource &source = *m_reader.m_source;
        const qint64 header = magicSize + nonceSize;
        QByteArray cipher(qsizetype(std::min<qint64>(pieceSize, std::max<qint64>(header, m_reader.plaintextSize()))),
            Qt::Uninitialized);
        source.read(0, cipher.data(), header);
        tag.add(QByteArrayView(cipher.constData(), header));
        const qint64 total = m_reader.plaintextSize();
        for (qint64 position = 0; position < total;) {
            const qint64 length = std::min<qint64>(cipher.size(), total - position);
            source.read(header + position, cipher.data(), length);
            tag.add(QByteArrayView(cipher.constData(), qsizetype(length)));
            QByteArray plain = m_queue.takeEmpty();
            plain.resize(qsizetype(length));
            keys.keystream().applyAt(m_reader.m_nonce, bytes(cipher.constData()),
                reinterpret_cast<unsigned char *>(plain.data()), std::size_t(length), std::uint64_t(position),
                keystreamThreads());
            m_queue.push(std::move(plain));
            position += length;
        }
        // What was read is what was authenticated: else the file changed meanwhile.
        if (!constantTimeEquals(view(tag.result()), view(m_reader.m_tag)))
            throw damagedFile();
        m_queue.finish();
    } catch (const PieceQueue::Cancelled &) {
        // The reader stopped reading.
    } catch (...) {
        m_queue.finish(std::current_exception());
    }
}

QByteArrayView BackupReader::Stream::next()
{
    if (m_holding) {
        m_queue.recycle(std::move(m_current));
        m_holding = false;
    }
    std::optional<QByteArray> piece = m_queue.pop();
    if (!piece)
        return {};
    m_current = std::move(*piece);
    m_holding = true;
    return m_current;
}

} // namespace velmora::backup
