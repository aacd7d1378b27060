#pragma once

#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora::backup {

// Texts kept in blocks of a megabyte, by reference: the values a scan keeps of each sheet. A
// million sheets cost some tens of megabytes, never twice that while a buffer grows.
class TextStore final {
public:
    // Where a text is: its block in the high bits of `place`, its offset in the block in the low
    // ones, and its length. Eight bytes, for the millions a large backup has.
    struct Ref {
        std::uint32_t place = 0;
        std::uint32_t length = 0;
    };
    Ref add(std::string_view text);
    std::string_view text(Ref ref) const
    {
        return std::string_view(m_blocks[ref.place >> offsetBits].get() + (ref.place & offsetMask), ref.length);
    }

    static constexpr int offsetBits = 20;
    static constexpr std::uint32_t offsetMask = (std::uint32_t(1) << offsetBits) - 1;

private:
    std::vector<std::unique_ptr<char[]>> m_blocks;
    std::size_t m_used = 0;
    std::size_t m_capacity = 0;
};

// Distinct texts numbered from 0 in the order they were first added.
class TextIndex final {
public:
    static constexpr std::uint32_t none = std::numeric_limits<std::uint32_t>::max();

    // The number of `text`; `none` when it was never added.
    std::uint32_t find(std::string_view text) const;
    // The number of `text`, and whether it was added now.
    std::pair<std::uint32_t, bool> insert(std::string_view text);
    std::string_view text(std::uint32_t number) const { return m_store.text(m_texts[number]); }
    std::size_t size() const { return m_texts.size(); }

private:
    std::size_t slotOf(std::string_view text) const;
    void grow();

    TextStore m_store;
    // In pieces: a vector that grows copies everything it holds, twice the memory for a moment.
    std::deque<TextStore::Ref> m_texts;
    // Open addressing: the number of the text in each slot, or `none`.
    std::vector<std::uint32_t> m_slots;
};

} // namespace velmora::backup
