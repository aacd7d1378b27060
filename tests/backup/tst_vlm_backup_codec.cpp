/*
 * Checks the VLM backup format against a reference built only from Qt's hash and HMAC primitives,
 * and checks that the codec rejects damaged or foreign files. The layout is a 4-byte magic and
 * version, a 16-byte nonce, the plaintext XORed with an HMAC-SHA256 keystream, and a 32-byte HMAC
 * tag over everything before it. Whole-buffer sealing through VlmBackupCodec and piecewise sealing
 * through BackupSealer must both match the reference byte for byte. BackupReader streams must be
 * opened with open, then unlock, then plaintext, and must fail as damaged whenever the tag does
 * not hold. Failures are compared by their exact Italian message text.
 */
#include "backup/backup_test_support.h"
#include "backup/vlm_backup_codec.h"
#include "models/error.h"
#include "support/test_files.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

using namespace velmora;
using namespace Qt::StringLiterals;

namespace {

// Layout checks come first: a file shorter than 52 bytes or with the wrong magic or version gives
// `invalid`. A file with a sound layout whose tag does not verify gives `damaged`.
const QString damaged = u"File VLM danneggiato o non autentico"_s;
const QString invalid = u"File VLM non valido"_s;

// Both the encryption key and the authentication key are the 32-byte SHA-256 digest of the codec's
// label, so the reference derives them without calling into the codec.
QByteArray key(QByteArrayView label)
{
    return QCryptographicHash::hash(label, QCryptographicHash::Sha256);
}

QByteArray hmac(const QByteArray &key, const QByteArray &message)
{
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}

// The format computed with Qt's own primitives, apart from the codec's implementation.
QByteArray referenceSeal(const QByteArray &plaintext, const QByteArray &nonce)
{
    // The output is magic "VLM\x01", then the nonce, then the ciphertext, which is as long as the
    // plaintext, then a 32-byte tag. A 10-byte plaintext therefore seals to 4 + 16 + 10 + 32 = 62
    // bytes.
    const QByteArray encryptionKey = key(VlmBackupCodec::encryptionLabel());
    QByteArray body = "VLM\x01" + nonce;
    // Block k covers plaintext bytes 32k to 32k+31 and uses HMAC(encryption key, nonce + k as 4
    // big-endian bytes) as its keystream. For 33 bytes, block 0 covers bytes 0–31 and block 1 only
    // byte 32, so the last stream is cut to one byte. For 0 bytes the loop never runs.
    for (qsizetype block = 0; block * 32 < plaintext.size(); ++block) {
        QByteArray counter(4, '\0');
        for (int i = 0; i < 4; ++i)
            counter[i] = char((quint32(block) >> (24 - 8 * i)) & 0xff);
        const QByteArray stream = hmac(encryptionKey, nonce + counter);
        for (qsizetype i = block * 32; i < std::min(plaintext.size(), block * 32 + 32); ++i)
            body += char(plaintext[i] ^ stream[i - block * 32]);
    }
    // The tag covers magic, nonce and ciphertext under the authentication key, so flipping any of
    // those bytes changes it.
    return body + hmac(key(VlmBackupCodec::authenticationLabel()), body);
}

// The pattern is deterministic and not constant, so a misplaced keystream byte shows up: index 0
// gives 7, index 1 gives 138, and index 2 gives 269 & 0xff = 13.
QByteArray bytesOfLength(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + 7) & 0xff);
    return bytes;
}

QByteArray readFixture(const QString &name)
{
    // VELMORA_TEST_DATA is a build-time path. A missing fixture stops the whole run through qFatal
    // instead of failing one case.
    QFile file(QStringLiteral(VELMORA_TEST_DATA "/backup/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture");
    return file.readAll();
}

} // namespace

class TestVlmBackupCodec : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The sizes sit on both sides of each 32-byte keystream block boundary, so full, partial and
    // absent last blocks are all covered.
    void seal_matchesReference_data()
    {
        QTest::addColumn<int>("size");
        for (int size : { 0, 1, 31, 32, 33, 64, 65, 127, 128, 129, 1000, 4099 })
            QTest::addRow("%d bytes", size) << size;
        // large enough to be transformed in parts on several threads, with a partial last block
        QTest::addRow("just over 1 MiB") << (1 << 20) + 17;
        // At 3,004,099 bytes the last block is partial, because 3,004,099 is not a multiple of 32.
        QTest::addRow("3 MB and a bit") << 3'000'000 + 4099;
    }
    void seal_matchesReference()
    {
        QFETCH(int, size);
        const QByteArray plaintext = bytesOfLength(size);
        // A seeded counting source makes the nonce repeatable, so the file can be compared byte
        // for byte.
        const VlmBackupCodec codec(testing::countingRandom(0x30));
        const QByteArray file = codec.encrypt(plaintext);
        // The 52 bytes of overhead are the 4 magic bytes, the 16 nonce bytes and the 32 tag bytes.
        QCOMPARE(file.size(), 52 + size);
        // The nonce must be exactly the 16 bytes the seeded source supplies, so the codec puts the
        // source's bytes into the file untouched.
        QCOMPARE(file.mid(4, 16).toHex(), QByteArray("303132333435363738393a3b3c3d3e3f"));
        // The reference reuses the nonce read from the file, so this comparison checks keystream
        // and tag, not nonce generation.
        QCOMPARE(file, referenceSeal(plaintext, file.mid(4, 16)));
        QCOMPARE(codec.decrypt(file), plaintext);
    }

    // Pieces of any size, a keystream block split across two of them included, seal to the
    // same file as the whole, and a file read in pieces opens to the same bytes.
    void sealer_piecesOfAnySize_data()
    {
        QTest::addColumn<int>("piece");
        for (int piece : { 1, 31, 33, 4096 + 5, 5 * 1024 * 1024 + 3 })
            QTest::addRow("%d bytes", piece) << piece;
    }
    // Only the 5 MiB + 3 piece is larger than 5000, and it gets a 9 MiB + 7 plaintext, so it is
    // split into two pieces. The others use 20,000 bytes, so a piece of 1 means 20,000 writes.
    void sealer_piecesOfAnySize()
    {
        QFETCH(int, piece);
        const QByteArray plaintext = bytesOfLength(piece > 5000 ? 9 * 1024 * 1024 + 7 : 20000);
        QByteArray file;
        backup::BackupSealer sealer([&](QByteArrayView bytes) { file.append(bytes); }, testing::countingRandom(3));
        for (qsizetype at = 0; at < plaintext.size(); at += piece) {
            QByteArray part = plaintext.mid(at, piece);
            // The sealer is expected to take the bytes it is given and leave the caller's array
            // empty.
            sealer.write(part);
            QVERIFY(part.isEmpty());
        }
        // Only finish appends the tag. Until it is called, the sink has received magic, nonce and
        // ciphertext only.
        sealer.finish();
        QCOMPARE(file, referenceSeal(plaintext, file.mid(4, 16)));

        QTemporaryDir dir;
        const QString path = dir.filePath(u"pezzi.vlm"_s);
        testing::writeFile(path, file);
        backup::BackupReader reader = backup::BackupReader::open(path);
        // The stream is read only after unlock.
        reader.unlock();
        backup::BackupReader::Stream stream = reader.plaintext();
        QByteArray opened;
        // An empty view marks the end of the plaintext.
        for (QByteArrayView bytes = stream.next(); !bytes.isEmpty(); bytes = stream.next())
            opened.append(bytes);
        QCOMPARE(opened, plaintext);
    }

    // Read whole once, then replaced by another authentic file of the same size: what a later
    // reading reads is not what the first one authenticated.
    void reader_fileChangedAfterItsFirstReading_failsAsDamaged()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"cambiato.vlm"_s);
        const QByteArray plaintext = bytesOfLength(3 * 1024 * 1024);
        // The seed is fixed, so sealing again with the same seed reuses the nonce, and the
        // replacement file has the same size and header.
        testing::writeFile(path, VlmBackupCodec(testing::countingRandom(1)).encrypt(plaintext));
        backup::BackupReader reader = backup::BackupReader::open(path);
        reader.unlock();
        {
            backup::BackupReader::Stream first = reader.plaintext();
            // Reading the whole stream once lets the reader authenticate the first contents before
            // the file is swapped.
            while (!first.next().isEmpty()) { }
        }
        QByteArray other = plaintext;
        // Flipping one bit of byte 100 yields another authentic file that differs from the first
        // only in one ciphertext byte and in the tag.
        other[100] = char(other[100] ^ 1);
        QFile file(path);
        // ReadWrite without Truncate overwrites in place, so the file keeps its path and its size.
        QVERIFY(file.open(QIODevice::ReadWrite));
        file.write(VlmBackupCodec(testing::countingRandom(1)).encrypt(other));
        file.close();
        // A second stream on the same reader must authenticate again what it reads now, and must
        // not rely on the first reading.
        backup::BackupReader::Stream stream = reader.plaintext();
        const QString failure = testing::failureOf([&] {
            while (!stream.next().isEmpty()) { }
        });
        QCOMPARE(failure, damaged);
    }

    // Pieces of a damaged file are read before its tag fails; what stops their reader early
    // still learns that the file is damaged, and an authentic file's rest passes.
    void stream_checkRest_data()
    {
        QTest::addColumn<bool>("damage");
        QTest::addRow("damaged") << true;
        QTest::addRow("authentic") << false;
    }
    void stream_checkRest()
    {
        QFETCH(bool, damage);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"resto.vlm"_s);
        QByteArray file = VlmBackupCodec(testing::countingRandom(1)).encrypt(bytesOfLength(9 * 1024 * 1024));
        // Byte size-100 lies in the ciphertext, 68 bytes before the 32-byte tag, so it is reached
        // only near the end of 9 MiB.
        if (damage)
            file[file.size() - 100] = char(file[file.size() - 100] ^ 1);
        testing::writeFile(path, file);
        backup::BackupReader reader = backup::BackupReader::open(path);
        reader.unlock();
        backup::BackupReader::Stream stream = reader.plaintext();
        // The first piece is handed out before the tag has been reached, which is why checkRest
        // has to report the damage afterwards.
        QVERIFY(!stream.next().isEmpty());
        const QString failure = testing::failureOf([&] { stream.checkRest(); });
        // When the call throws nothing, failureOf is expected to return this placeholder text. The
        // authentic file's rest must therefore pass.
        QCOMPARE(failure, damage ? damaged : u"(nessun errore)"_s);
    }

    void reader_refusesWhatIsNoFile()
    {
        QTemporaryDir dir;
        // A folder is refused when it is opened, with a message ending in its kind. A missing file
        // must also produce some failure.
        const QString failure = testing::failureOf([&] { backup::BackupReader::open(dir.path()); });
        QVERIFY2(failure.endsWith(u"è una cartella"_s), qPrintable(failure));
        QCOMPARE(
            testing::failureOf([&] { backup::BackupReader::open(dir.filePath(u"manca.vlm"_s)); }).isEmpty(), false);
    }

    void seal_emptyPlaintextIs52Bytes()
    {
        // With no source given, the codec draws its own random nonce.
        const VlmBackupCodec codec;
        const QByteArray file = codec.encrypt(QByteArray());
        QCOMPARE(file.size(), 52);
        QCOMPARE(file.first(4), QByteArray("VLM\x01"));
        QCOMPARE(codec.decrypt(file), QByteArray());
    }

    void seal_33BytesUsesBlocksZeroAndOne()
    {
        const QByteArray plaintext(33, '\0');
        // The plaintext is all zeros, so each ciphertext byte equals its keystream byte and can be
        // checked directly against the HMAC.
        const QByteArray file = VlmBackupCodec(testing::countingRandom(1)).encrypt(plaintext);
        const QByteArray nonce = file.mid(4, 16);
        const QByteArray encryptionKey = key(VlmBackupCodec::encryptionLabel());
        // Bytes 20 to 51 are block 0, that is HMAC(encryption key, nonce + counter 0).
        QCOMPARE(file.mid(20, 32), hmac(encryptionKey, nonce + QByteArray("\0\0\0\0", 4)));
        // Byte 52 is the only byte of block 1, the first byte of HMAC with counter 1.
        QCOMPARE(file.mid(52, 1), hmac(encryptionKey, nonce + QByteArray("\0\0\0\1", 4)).first(1));
    }

    void seal_twiceGivesDifferentFilesThatBothOpen()
    {
        const VlmBackupCodec codec;
        const QByteArray plaintext = "stesso contenuto";
        const QByteArray a = codec.encrypt(plaintext);
        const QByteArray b = codec.encrypt(plaintext);
        // Each encrypt call draws a new nonce, so equal plaintexts seal to different files.
        QVERIFY(a != b);
        QCOMPARE(codec.decrypt(a), plaintext);
        QCOMPARE(codec.decrypt(b), plaintext);
    }

    void golden_opensToItsDocument()
    {
#if !VELMORA_BACKUP_DEFAULT_LABELS
        // The golden file depends on the default key labels, so builds with other labels skip this
        // case.
        QSKIP("built with an organization's own key labels: the golden file was sealed with the default ones");
#endif
        const QByteArray golden = readFixture(u"golden.vlm"_s);
        const QByteArray document = readFixture(u"golden.json"_s);
        QCOMPARE(VlmBackupCodec().decrypt(golden), document);
        // And sealing the document with the golden nonce writes the very same file.
        const QByteArray nonce = golden.mid(4, 16);
        // The source returns the golden nonce and fails the case if the codec asks for any size
        // other than 16 bytes.
        const VlmBackupCodec fixedNonce([&](unsigned char *buffer, std::size_t size) {
            QCOMPARE(size, std::size_t(16));
            std::memcpy(buffer, nonce.constData(), size);
        });
        QCOMPARE(fixedNonce.encrypt(document), golden);
    }

    void decrypt_rejectsShortOrForeignFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        // This valid 72-byte file (a 20-byte plaintext plus 52) is the base that each row changes.
        const QByteArray valid = VlmBackupCodec().encrypt("contenuto del backup");
        QTest::newRow("empty") << QByteArray();
        // 51 bytes is one byte below the smallest possible file, which is the 52-byte seal of an
        // empty plaintext.
        QTest::newRow("51 bytes") << valid.first(51);
        QTest::newRow("version 2") << QByteArray(valid).replace(3, 1, "\x02");
        QTest::newRow("version 0") << QByteArray(valid).replace(3, 1, QByteArray(1, '\0'));
        QTest::newRow("other tag") << QByteArray(valid).replace(0, 3, "VLN");
        QTest::newRow("lower case tag") << QByteArray(valid).replace(0, 3, "vlm");
        QTest::newRow("text file") << QByteArray(80, 'a');
        // These 52 bytes have the right length but the wrong magic, so the file is rejected as
        // invalid and not as damaged.
        QTest::newRow("52 zero bytes") << QByteArray(52, '\0');
    }
    void decrypt_rejectsShortOrForeignFiles()
    {
        QFETCH(QByteArray, file);
        QCOMPARE(testing::failureOf([&] { VlmBackupCodec().decrypt(file); }), invalid);
    }

    void decrypt_rejectsEverySingleBitFlip()
    {
        const VlmBackupCodec codec;
        const QByteArray file = codec.encrypt("Rossì Niccolò – “prova”, 40 byte circa!");
        // Nonce, ciphertext and tag: every bit after the magic.
        for (qsizetype byte = 4; byte < file.size(); ++byte) {
            for (int bit = 0; bit < 8; ++bit) {
                QByteArray flipped = file;
                flipped[byte] = char(flipped[byte] ^ (1 << bit));
                const QString failure = testing::failureOf([&] { codec.decrypt(flipped); });
                // The loop keeps going past successes and stops at the first flip reported
                // differently, naming its byte and bit.
                if (failure != damaged)
                    QFAIL(qPrintable(u"byte %1 bit %2: %3"_s.arg(byte).arg(bit).arg(failure)));
            }
        }
    }

    void decrypt_rejectsTruncatedAndExtendedFiles()
    {
        const VlmBackupCodec codec;
        const QByteArray file = codec.encrypt(bytesOfLength(10));
        // From 62 bytes: 61 and 52 still pass the layout checks, so the tag decides and the file
        // is damaged. 51 is under the minimum, so it is invalid. 63 bytes moves the tag boundary,
        // so it is damaged.
        QCOMPARE(testing::failureOf([&] { codec.decrypt(file.chopped(1)); }), damaged);
        QCOMPARE(testing::failureOf([&] { codec.decrypt(file.chopped(10)); }), damaged);
        QCOMPARE(testing::failureOf([&] { codec.decrypt(file.chopped(11)); }), invalid);
        QCOMPARE(testing::failureOf([&] { codec.decrypt(file + '\0'); }), damaged);
    }

    void decrypt_rejectsFileSealedWithOtherKeys()
    {
        // Right layout, tag made with the encryption key instead of the authentication key.
        QByteArray file = referenceSeal("dati", QByteArray(16, '\x11'));
        // The original tag is dropped and recomputed with the encryption key, so only the choice
        // of key is wrong.
        file.chop(32);
        file += hmac(key(VlmBackupCodec::encryptionLabel()), file);
        QCOMPARE(testing::failureOf([&] { VlmBackupCodec().decrypt(file); }), damaged);
    }

    void decrypt_rejectsLargeForgedFile()
    {
        // At 256 MiB with a correct header, the forged file must still fail on its tag as damaged.
        QByteArray forged(256 * 1024 * 1024, '\x5a');
        forged.replace(0, 4, "VLM\x01");
        QCOMPARE(testing::failureOf([&] { VlmBackupCodec().decrypt(forged); }), damaged);
    }

    void seal_roundTripsLargePlaintext()
    {
        const QByteArray plaintext = bytesOfLength(8 * 1024 * 1024 + 5);
        const VlmBackupCodec codec;
        QCOMPARE(codec.decrypt(codec.encrypt(plaintext)), plaintext);
    }

    void seal_failsWhenTheRandomSourceFails()
    {
        // An Error thrown by the random source must reach the caller with its own message.
        const VlmBackupCodec codec([](unsigned char *, std::size_t) { throw Error(u"nessuna entropia"_s); });
        QCOMPARE(testing::failureOf([&] { codec.encrypt("x"); }), u"nessuna entropia"_s);
    }
};

QTEST_GUILESS_MAIN(TestVlmBackupCodec)
#include "tst_vlm_backup_codec.moc"
