// Backups protected by a password: what they open with, what they refuse, and that the file is
// what the format's description says (an independent reader opens it).
#include "backup/backup_file.h"
#include "backup/backup_test_support.h"
#include "backup/vlm_backup_codec.h"
#include "data/assessment_definitions.h"
#include "models/clock.h"
#include "repositories/athlete_repository.h"
#include "services/backup/backup_service.h"
#include "support/sheet_fixture.h"
#include "support/test_database.h"
#include "support/test_files.h"

#include <QMessageAuthenticationCode>
#include <QTest>
#include <QtEndian>

#include <argon2.h>

using namespace velmora;
using namespace Qt::StringLiterals;

namespace {

// What a reader of the format's description alone does with a protected file: the keys from
// Argon2id over the password and the salt with the header's costs, the tag checked, then the
// keystream of HMAC-SHA-256 blocks over the nonce and the counter.
QByteArray openByTheDescription(const QByteArray &file, const QByteArray &password)
{
    // The reader requires the magic "VLM\x02" and a derivation byte of 1 at offset 4. The header
    // then holds memory at 5 and passes at 9 as big-endian 32-bit values, lanes at 13, a 16-byte
    // salt at 14 and a 16-byte nonce at 30, so the ciphertext starts at 46.
    if (!file.startsWith(QByteArray("VLM\x02", 4)) || file.at(4) != 1)
        return "not a protected file";
    const quint32 memory = qFromBigEndian<quint32>(file.constData() + 5);
    const quint32 passes = qFromBigEndian<quint32>(file.constData() + 9);
    const quint32 lanes = quint8(file.at(13));
    const QByteArray salt = file.mid(14, 16);
    const QByteArray nonce = file.mid(30, 16);
    // Argon2id yields 64 bytes: the first 32 key the keystream, the last 32 key the tag.
    QByteArray keys(64, '\0');
    if (argon2id_hash_raw(passes, memory, lanes, password.constData(), std::size_t(password.size()), salt.constData(),
            std::size_t(salt.size()), keys.data(), std::size_t(keys.size()))
        != ARGON2_OK)
        return "no keys";
    // The tag is the last 32 bytes and covers everything before it, header included, so changing a
    // cost or the salt fails here.
    const QByteArray body = file.chopped(32);
    if (QMessageAuthenticationCode::hash(body, keys.mid(32), QCryptographicHash::Sha256) != file.right(32))
        return "wrong tag";
    const QByteArray cipher = body.mid(46);
    QByteArray plain(cipher.size(), Qt::Uninitialized);
    // The keystream for block n is HMAC over the nonce followed by n as a big-endian 32-bit
    // counter. For 70 bytes of ciphertext, blocks 0, 1 and 2 run, and the last uses only 6 of its
    // 32 bytes.
    for (qsizetype block = 0; block * 32 < cipher.size(); ++block) {
        char counter[4];
        qToBigEndian(quint32(block), counter);
        const QByteArray stream = QMessageAuthenticationCode::hash(
            nonce + QByteArray(counter, 4), keys.left(32), QCryptographicHash::Sha256);
        for (qsizetype i = block * 32; i < std::min(cipher.size(), block * 32 + 32); ++i)
            plain[i] = char(cipher[i] ^ stream[i - block * 32]);
    }
    return plain;
}

// A protected file of `plaintext`, as an export writes it.
QByteArray sealed(const QByteArray &plaintext, const QString &password)
{
    QByteArray file;
    QByteArray piece = plaintext;
    // The sealer hands its output to the callback, which appends it to file; the bytes returned
    // are everything it received after write and then finish.
    backup::BackupSealer sealer([&](QByteArrayView bytes) { file.append(bytes); }, backup::BackupPassword(password));
    sealer.write(piece);
    sealer.finish();
    return file;
}

QString failureOpening(const QByteArray &file, const QString &password)
{
    return testing::failureOf([&] {
        // The backup is opened only for the failure it raises, which failureOf reports as text.
        const backup::BackupPassword typed(password);
        OpenedBackup backup(file, &typed);
    });
}

} // namespace

class TestProtectedBackup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Plain and protected, the whole database, one athlete or chosen sheets: each opens to what
    // was exported, a protected one only with its password.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QList<int>>("chosen"); // positions among the stored sheets; empty: all
        // Besides no password, the cases use a plain ASCII one and one with surrounding spaces,
        // accents and an emoji.
        for (const QString &password :
            { QString(), u"correct horse battery staple"_s, u"  spazi e àccènti: perché no? 🎯 "_s }) {
            const QString form = password.isEmpty() ? u"plain"_s : u"protected «%1»"_s.arg(password);
            QTest::newRow(qPrintable(form + u", whole"_s)) << password << QList<int>();
            QTest::newRow(qPrintable(form + u", one athlete"_s)) << password << QList<int> { 0, 1 };
            QTest::newRow(qPrintable(form + u", chosen sheets"_s)) << password << QList<int> { 2 };
        }
    }
    void roundTrip()
    {
        QFETCH(QString, password);
        QFETCH(QList<int>, chosen);
        QList<AthleteSheet> stored { testing::fullSheet(1, 300), testing::fullSheet(2, 500), testing::fullSheet(3) };
        testing::putField(stored[1], keys::cognome, stored[0].field(keys::cognome));
        testing::putField(stored[1], keys::nome, stored[0].field(keys::nome));
        // ids stays unset for the whole database and otherwise lists the chosen sheets' ids.
        std::optional<QStringList> ids;
        if (!chosen.isEmpty()) {
            ids = QStringList();
            for (int i : chosen)
                *ids << stored[i].id();
        }
        QByteArray file;
        {
            testing::TestDatabase source;
            for (const AthleteSheet &sheet : stored)
                AthleteRepository().save(sheet);
            const QString path = source.dir() + u"/uscita.vlm"_s;
            const backup::BackupPassword typed(password);
            // A null password pointer exports the plain form.
            testing::backupService().exportTo(path, ids, password.isEmpty() ? nullptr : &typed);
            file = testing::readFile(path);
        }
        // Only a protected export starts with the VLM\x02 signature.
        QCOMPARE(file.startsWith(QByteArray("VLM\x02", 4)), !password.isEmpty());
        if (!password.isEmpty()) {
            // A protected file refuses to open without a password or with a wrong one, while the
            // independent reader gets the document text back.
            QCOMPARE(testing::failureOf([&] { OpenedBackup backup(file); }), u"Il backup è protetto da password"_s);
            QCOMPARE(failureOpening(file, password + u"x"_s), u"Password errata o file danneggiato"_s);
            QVERIFY(openByTheDescription(file, password.toUtf8()).startsWith("{\"format\":1,"));
        }
        testing::TestDatabase target;
        const backup::BackupPassword typed(password);
        OpenedBackup backup(file, password.isEmpty() ? nullptr : &typed);
        // The import adds every exported sheet: all three for the whole database, otherwise as
        // many as were chosen.
        QCOMPARE(testing::backupService().import(backup).added, chosen.isEmpty() ? stored.size() : chosen.size());
        QCOMPARE(AthleteRepository().findAll().size(), chosen.isEmpty() ? stored.size() : chosen.size());
    }

    void export_refusesAnEmptyPassword()
    {
        testing::TestDatabase database;
        AthleteRepository().save(testing::fullSheet(1));
        const QString path = database.dir() + u"/vuota.vlm"_s;
        // A default BackupPassword is empty; the export must fail before creating the file.
        const backup::BackupPassword empty;
        QCOMPARE(testing::failureOf([&] { testing::backupService().exportTo(path, std::nullopt, &empty); }),
            u"La password del backup non può essere vuota"_s);
        QVERIFY(!QFile::exists(path));
    }

    // A file changed anywhere, its costs included, opens with no password: the tag covers the
    // header, and lower costs give other keys.
    void damagedOrTampered_isRefused_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("expected");
        // Every tampered row starts from this one good file and is opened with the same password,
        // so only the change accounts for the result.
        const QByteArray good = sealed(testing::text(testing::emptyDocument()), u"una password"_s);
        const QString wrong = u"Password errata o file danneggiato"_s;
        const auto changed = [&](qsizetype at, char value) {
            QByteArray file = good;
            file[at] = value;
            return file;
        };
        char fewer[4];
        // 8 * 1024 = 8192, written big-endian over the memory cost at offset 5.
        qToBigEndian(quint32(8 * 1024), fewer);
        QTest::newRow("truncated") << good.chopped(1) << wrong;
        // 60 bytes is less than the 46-byte header and the 32-byte tag together, so the file is
        // rejected as invalid rather than as a wrong password.
        QTest::newRow("too short to be one") << good.left(60) << u"File VLM non valido"_s;
        // Offset 50 lies inside the ciphertext, and offset 20 inside the salt.
        QTest::newRow("a byte of the text") << changed(50, char(good[50] ^ 1)) << wrong;
        QTest::newRow("a byte of the tag") << changed(good.size() - 1, char(good.back() ^ 1)) << wrong;
        QTest::newRow("a byte of the salt") << changed(20, char(good[20] ^ 1)) << wrong;
        // Offset 12 is the low byte of the pass count; changing it gives other keys, so the tag
        // fails.
        QTest::newRow("fewer passes") << changed(12, 1) << wrong;
        QTest::newRow("less memory") << QByteArray(good).replace(5, 4, QByteArray(fewer, 4)) << wrong;
        // A zero in that byte is refused as an invalid file, not as a wrong password.
        QTest::newRow("costs no file may ask for") << changed(12, 0) << u"File VLM non valido"_s;
        // The reader accepts only a derivation byte of 1 at offset 4, so 2 there is refused as an
        // invalid file.
        QTest::newRow("another derivation") << changed(4, 2) << u"File VLM non valido"_s;
    }
    void damagedOrTampered_isRefused()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, expected);
        QCOMPARE(failureOpening(file, u"una password"_s), expected);
    }

    void golden_plainFileStillOpens()
    {
#if !VELMORA_BACKUP_DEFAULT_LABELS
        // The golden file was sealed with the default labels, so builds with other labels skip
        // this test.
        QSKIP("built with an organization's own key labels: the golden file was sealed with the default ones");
#endif
        const QByteArray golden = testing::readFile(QStringLiteral(VELMORA_TEST_DATA "/backup/golden.vlm"));
        // A file saved earlier must still open as one sheet.
        QCOMPARE(OpenedBackup(golden).sheetCount(), 1);
        // A password given for a plain file changes nothing.
        const backup::BackupPassword unused(u"qualsiasi"_s);
        QCOMPARE(OpenedBackup(golden, &unused).sheetCount(), 1);
    }

    void signature_tellsBothForms()
    {
        // The plain codec's output and a sealed file both carry a recognized signature; the magic
        // with 3 in place of 2 does not.
        QVERIFY(backup::hasBackupSignature(VlmBackupCodec().encrypt("x")));
        QVERIFY(backup::hasBackupSignature(sealed("x", u"p"_s)));
        QVERIFY(!backup::hasBackupSignature(QByteArray("VLM\x03", 4)));
    }
};

QTEST_GUILESS_MAIN(TestProtectedBackup)
#include "tst_protected_backup.moc"
