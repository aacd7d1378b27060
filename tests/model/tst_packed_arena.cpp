#include "models/packed_sheet.h"

#include <QTest>

#include <cstdint>
#include <memory_resource>

using namespace velmora;
using namespace Qt::StringLiterals;

class TestPackedArena : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Requests of every size, small and larger than a block, keep their alignment and
    // their bytes while the arena grows.
    void allocations_keepAlignmentAndContent_data()
    {
        QTest::addColumn<qsizetype>("expectedBytes");
        QTest::newRow("small load") << qsizetype(1000);
        QTest::newRow("large load") << (qsizetype(64) << 20);
    }
    void allocations_keepAlignmentAndContent()
    {
        QFETCH(qsizetype, expectedBytes);
        for (int round = 0; round < 2; ++round) { // the second round reuses pooled blocks
            PackedArena arena { size_t(expectedBytes) };
            QList<QPair<PackedText, QByteArray>> texts;
            QList<std::uintptr_t> aligned;
            for (int i = 0; i < 3000; ++i) {
                const QByteArray bytes = QByteArray(i % 7 == 0 ? i * 97 : i % 50, char('a' + i % 26));
                texts.append({ arena.copy(bytes), bytes });
                const size_t alignment = size_t(1) << (i % 7);
                void *p = arena.allocate(size_t(i % 40 + 1), alignment);
                QCOMPARE(reinterpret_cast<std::uintptr_t>(p) % alignment, std::uintptr_t(0));
                std::memset(p, 0x5a, size_t(i % 40 + 1));
            }
            void *large = arena.allocate(size_t(9) << 20, 16);
            std::memset(large, 1, size_t(9) << 20);
            for (const auto &[packed, bytes] : texts)
                QCOMPARE(packed.bytes(), QByteArrayView(bytes));
            QCOMPARE(arena.copy(QByteArrayView()).size, 0u);
        }
    }

    void vectorsGrowInTheArena()
    {
        PackedArena arena;
        std::pmr::vector<qint64> numbers(&arena);
        for (qint64 i = 0; i < 500000; ++i)
            numbers.push_back(i * 3);
        for (qint64 i = 0; i < 500000; i += 4999)
            QCOMPARE(numbers[size_t(i)], i * 3);
    }

    // Different bytes that decode to the same text share a group; the maps' order is the
    // texts' order, with the bytes breaking ties.
    void texts_groupAndOrder()
    {
        PackedSheets sheets;
        const QList<QByteArray> raws
            = { "nome"_ba, "\x6b\xff"_ba, "cognome"_ba, "\x6b\xfe"_ba, "Zeta"_ba, ""_ba, "k\xef\xbf\xbd"_ba };
        sheets.setTexts(raws);
        QCOMPARE(sheets.text(0), u"nome"_s);
        QCOMPARE(sheets.text(1), u"k\ufffd"_s);
        QCOMPARE(sheets.group(1), sheets.group(3));
        QCOMPARE(sheets.group(1), sheets.group(6)); // the replacement character itself, well encoded
        QVERIFY(sheets.order(3) < sheets.order(1));
        QVERIFY(sheets.group(5) < sheets.group(4)); // "" < "Zeta"
        QVERIFY(sheets.group(4) < sheets.group(2)); // upper case first, as QString compares
        QVERIFY(sheets.group(2) < sheets.group(1));
        QVERIFY(sheets.group(1) < sheets.group(0));
    }
};

QTEST_GUILESS_MAIN(TestPackedArena)
#include "tst_packed_arena.moc"
