#include "models/packed_sheet.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <numeric>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace velmora {

namespace {

using Block = PackedArena::Block;

constexpr size_t blockGranule = PackedArena::minBlockSize;
[[maybe_unused]] constexpr size_t hugePage = size_t(2) << 20;
// Blocks kept for the next load at most: the memory of one load of many thousand sheets.
constexpr size_t maxPooledBytes = size_t(256) << 20;

// On virtual machines a page costs a trap to the hypervisor the first time it is touched
// after being mapped; that dominated loading. Blocks are therefore kept mapped between
// loads, and fresh ones are mapped in huge pages, already present.
class BlockPool {
public:
    static BlockPool &instance()
    {
        // Never destroyed: sheets held by other statics may still return blocks at exit.
        static auto *pool = new BlockPool;
        return *pool;
    }

    Block take(size_t minimum)
    {
        {
            std::lock_guard lock(m_mutex);
            // The smallest that fits, unless it would waste more than it holds.
            auto best = m_free.end();
            for (auto it = m_free.begin(); it != m_free.end(); ++it) {
                if (it->size >= minimum && it->size <= 2 * minimum && (best == m_free.end() || it->size < best->size))
                    best = it;
            }
            if (best != m_free.end()) {
                const Block block = *best;
                m_free.erase(best);
                m_pooled -= block.size;
                return block;
            }
        }
        return map((minimum + blockGranule - 1) / blockGranule * blockGranule);
    }

    void give(const Block &block)
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_pooled + block.size <= maxPooledBytes) {
                m_free.push_back(block);
                m_pooled += block.size;
                return;
            }
        }
        unmap(block);
    }

private:
    static Block map(size_t size)
    {
#ifdef Q_OS_LINUX
        // Large blocks are aligned to huge pages and ask for them: one fault per 2 MiB
        // instead of 512.
        const bool huge = size >= hugePage;
        const size_t slack = huge ? hugePage : 0;
        void *mapped = mmap(nullptr, size + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            throw std::bad_alloc();
        auto *start = static_cast<char *>(mapped);
        auto *aligned = start;
        if (huge) {
            aligned = reinterpret_cast<char *>(
                (reinterpret_cast<std::uintptr_t>(start) + hugePage - 1) & ~std::uintptr_t(hugePage - 1));
            if (aligned != start)
                munmap(start, size_t(aligned - start));
            if (aligned + size != start + size + slack)
                munmap(aligned + size, size_t(start + size + slack - (aligned + size)));
            madvise(aligned, size, MADV_HUGEPAGE);
        }
#ifdef MADV_POPULATE_WRITE
        // Kernels before 5.14 refuse this advice; then the pages come on first touch.
        madvise(aligned, size, MADV_POPULATE_WRITE);
#endif
        return Block { aligned, size };
#else
        return Block { static_cast<char *>(::operator new(size, std::align_val_t(alignof(std::max_align_t)))), size };
#endif
    }

    static void unmap(const Block &block)
    {
#ifdef Q_OS_LINUX
        munmap(block.data, block.size);
#else
        ::operator delete(block.data, std::align_val_t(alignof(std::max_align_t)));
#endif
    }

    std::mutex m_mutex;
    std::vector<Block> m_free;
    size_t m_pooled = 0;
};

} // namespace

PackedArena::PackedArena(size_t expectedBytes) :
    m_blockSize(
        std::clamp((expectedBytes + blockGranule - 1) / blockGranule * blockGranule, minBlockSize, maxBlockSize))
{
}

PackedArena::~PackedArena()
{
    for (const Block &block : m_blocks)
        BlockPool::instance().give(block);
}

void *PackedArena::do_allocate(size_t bytes, size_t alignment)
{
    // Larger requests get a block of their own, so the current one is not left half full.
    if (bytes > m_blockSize / 4) {
        m_blocks.push_back(BlockPool::instance().take(bytes));
        return m_blocks.back().data;
    }
    auto address = reinterpret_cast<std::uintptr_t>(m_next);
    address = (address + alignment - 1) & ~std::uintptr_t(alignment - 1);
    if (!m_next || address + bytes > reinterpret_cast<std::uintptr_t>(m_end)) {
        const Block block = BlockPool::instance().take(m_blockSize);
        m_blocks.push_back(block);
        m_end = block.data + block.size;
        address = reinterpret_cast<std::uintptr_t>(block.data); // block starts are page-aligned
    }
    m_next = reinterpret_cast<char *>(address + bytes);
    return reinterpret_cast<void *>(address);
}

PackedText PackedArena::copy(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return PackedText {};
    auto *data = static_cast<char *>(allocate(size_t(bytes.size()), 1));
    std::memcpy(data, bytes.data(), size_t(bytes.size()));
    return PackedText { data, quint32(bytes.size()) };
}

void PackedSheets::setTexts(const QList<QByteArray> &raws)
{
    m_texts.clear();
    m_texts.reserve(raws.size());
    for (const auto &raw : raws)
        m_texts.append(QString::fromUtf8(raw));
    std::vector<quint32> sorted(size_t(raws.size()));
    std::iota(sorted.begin(), sorted.end(), 0u);
    std::sort(sorted.begin(), sorted.end(), [&](quint32 a, quint32 b) {
        const int byText = QString::compare(m_texts[a], m_texts[b]);
        return byText != 0 ? byText < 0 : raws[a] < raws[b];
    });
    m_groups.assign(sorted.size(), 0);
    m_order.assign(sorted.size(), 0);
    quint32 group = 0;
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (i > 0 && m_texts[sorted[i - 1]] != m_texts[sorted[i]])
            ++group;
        m_groups[sorted[i]] = group;
        m_order[sorted[i]] = quint32(i);
    }
}

} // namespace velmora
