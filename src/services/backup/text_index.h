#pragma once

#include <cstdint>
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
    struct Ref {
        std::uint32_t block = 0;
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
    };
    Ref add(std::string_view text);
    std::string_view text(Ref ref) const
    {
        return std::string_view(m_blocks[ref.block].get() + ref.offset, ref.length);
    }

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
    std::vector<TextStore::Ref> m_texts;
    // Open addressing: the number of the text in each slot, or `none`.
    std::vector<std::uint32_t> m_slots;
};

} // namespace velmora::backup
