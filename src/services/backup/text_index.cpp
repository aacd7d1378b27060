#include "services/backup/text_index.h"

#include "models/error.h"

#include <cstring>
#include <functional>

namespace velmora::backup {

using namespace Qt::StringLiterals;

namespace {

constexpr std::size_t blockSize = std::size_t(1) << TextStore::offsetBits;
// Blocks can be numbered in the bits of a place above the offset.
constexpr std::size_t maxBlocks = std::size_t(1) << (32 - TextStore::offsetBits);

} // namespace

TextStore::Ref TextStore::add(std::string_view text)
{
    const bool newBlock = m_blocks.empty() || m_capacity - m_used < text.size();
    if (text.size() >= std::numeric_limits<std::uint32_t>::max() || (newBlock && m_blocks.size() >= maxBlocks))
        throw Error(u"Il backup contiene troppi dati per essere letto"_s);
    if (newBlock) {
        // A text longer than a block gets one of its own.
        m_capacity = std::max(blockSize, text.size());
        m_blocks.push_back(std::make_unique<char[]>(m_capacity));
        m_used = 0;
    }
    // A block of its own starts at 0 whatever its size, so the offset always fits its bits.
    const Ref ref { std::uint32_t((m_blocks.size() - 1) << offsetBits | m_used), std::uint32_t(text.size()) };
    if (!text.empty())
        std::memcpy(m_blocks.back().get() + m_used, text.data(), text.size());
    m_used += text.size();
    return ref;
}

std::size_t TextIndex::slotOf(std::string_view text) const
{
    const std::size_t mask = m_slots.size() - 1;
    std::size_t slot = std::hash<std::string_view>()(text) & mask;
    while (m_slots[slot] != none && this->text(m_slots[slot]) != text)
        slot = (slot + 1) & mask;
    return slot;
}

std::uint32_t TextIndex::find(std::string_view text) const
{
    if (m_slots.empty())
        return none;
    return m_slots[slotOf(text)];
}

std::pair<std::uint32_t, bool> TextIndex::insert(std::string_view text)
{
    // Half full at most, so that probes stay short.
    if ((m_texts.size() + 1) * 2 > m_slots.size())
        grow();
    const std::size_t slot = slotOf(text);
    if (m_slots[slot] != none)
        return { m_slots[slot], false };
    const auto number = std::uint32_t(m_texts.size());
    m_texts.push_back(m_store.add(text));
    m_slots[slot] = number;
    return { number, true };
}

void TextIndex::grow()
{
    m_slots.assign(std::max<std::size_t>(16, m_slots.size() * 2), none);
    const std::size_t mask = m_slots.size() - 1;
    for (std::uint32_t number = 0; number < m_texts.size(); ++number) {
        std::size_t slot = std::hash<std::string_view>()(text(number)) & mask;
        while (m_slots[slot] != none)
            slot = (slot + 1) & mask;
        m_slots[slot] = number;
    }
}

} // namespace velmora::backup
