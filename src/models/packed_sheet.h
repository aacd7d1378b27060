#pragma once

#include "velmora_export.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <memory>
#include <memory_resource>
#include <optional>
#include <span>
#include <vector>

namespace velmora {

// UTF-8 bytes held by a PackedSheets.
struct PackedText {
    const char *data = nullptr;
    quint32 size = 0;

    QByteArrayView bytes() const { return QByteArrayView(data, size); }
    QString toString() const { return QString::fromUtf8(bytes()); }
};

// Keys and priorities are ids into the owner's text table.
struct PackedField {
    PackedText value;
    quint32 key = 0;
};

struct PackedCheck {
    quint32 key = 0;
    bool value = false;
};

struct PackedAssessment {
    PackedText notes;
    quint32 item = 0;
    qint32 score = 0;
    quint32 priority = 0;
};

class PackedSheets;

// The child rows and photo of one sheet as read from the database, each list sorted by
// key as the sheet's maps sort them, with no key twice.
struct PackedSheet {
    const PackedSheets *owner = nullptr;
    std::span<const PackedField> fields;
    std::span<const PackedCheck> checks;
    std::span<const PackedAssessment> assessments;
    std::optional<std::span<const char>> photo;
};

// A bump allocator over large blocks, one per loading thread. Loading thousands of
// sheets as one small allocation per text spent most of its time in malloc and in page
// faults for fresh memory; here rows are copied one after another into a few blocks,
// which go back to a process-wide pool when the arena dies, so that the next load
// writes to memory that is already mapped. Not thread-safe.
class VELMORA_EXPORT PackedArena final : public std::pmr::memory_resource {
public:
    // Blocks of about `expectedBytes`, within limits: a small load takes little memory.
    explicit PackedArena(size_t expectedBytes = maxBlockSize);
    ~PackedArena() override;
    PackedArena(const PackedArena &) = delete;
    PackedArena &operator=(const PackedArena &) = delete;

    PackedText copy(QByteArrayView bytes);

    struct Block {
        char *data;
        size_t size;
    };

    static constexpr size_t minBlockSize = size_t(64) << 10;
    static constexpr size_t maxBlockSize = size_t(4) << 20;

private:
    void *do_allocate(size_t bytes, size_t alignment) override;
    void do_deallocate(void *, size_t, size_t) override { } // all at once, with the arena
    bool do_is_equal(const std::pmr::memory_resource &other) const noexcept override { return this == &other; }

    size_t m_blockSize;
    std::vector<Block> m_blocks;
    char *m_next = nullptr;
    char *m_end = nullptr;
};

// The rows of many sheets loaded together. It owns the memory of all their packed texts
// and lists; each sheet keeps it alive for as long as it has not decoded its children.
class VELMORA_EXPORT PackedSheets {
public:
    // The arena's memory is owned from now on.
    void adopt(std::unique_ptr<PackedArena> arena) { m_arenas.push_back(std::move(arena)); }
    PackedArena &arena(qsizetype index) { return *m_arenas[size_t(index)]; }

    // The texts that ids refer to, decoded from `raws`. Different bytes may decode to the
    // same text: `group` is the same for equal texts and orders them as the maps do;
    // `order` breaks ties by the bytes, as the database orders keys.
    void setTexts(const QList<QByteArray> &raws);
    const QString &text(quint32 id) const { return m_texts[id]; }
    quint32 group(quint32 id) const { return m_groups[id]; }
    quint32 order(quint32 id) const { return m_order[id]; }

    std::vector<PackedSheet> sheets;

private:
    std::vector<std::unique_ptr<PackedArena>> m_arenas;
    QList<QString> m_texts;
    std::vector<quint32> m_groups;
    std::vector<quint32> m_order;
};

} // namespace velmora
