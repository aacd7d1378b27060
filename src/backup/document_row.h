#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::backup {

// One member value of a row object, as the document writes it.
struct Value {
    enum class Kind {
        Null,
        Boolean,
        Integer,
        // A number with a fraction or an exponent, or an integer beyond 64 bits.
        Float,
        Text,
        // An object whose `bytes` member is a string: `text` holds that string, its Base64.
        Blob,
        // Any other object, or an array.
        Other,
    };
    Kind kind = Kind::Null;
    bool boolean = false;
    std::int64_t integer = 0;
    double real = 0;
    std::string text;
};

struct Cell {
    std::string name;
    Value value;
};

// The members of one row object in order. A row read from a document is reused for the next
// one, so that its strings keep their room.
class Row final {
public:
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const Cell &operator[](std::size_t index) const { return m_cells[index]; }
    const Cell *begin() const { return m_cells.data(); }
    const Cell *end() const { return m_cells.data() + m_size; }

    // The member called `name`; nullptr when the row has none.
    const Cell *find(std::string_view name) const
    {
        for (std::size_t i = 0; i < m_size; ++i) {
            if (m_cells[i].name == name)
                return &m_cells[i];
        }
        return nullptr;
    }

    void clear() { m_size = 0; }
    // The member called `name`: a second member of the same name takes the first one's place,
    // as a JSON object holds one value per name.
    Value &member(std::string_view name)
    {
        for (std::size_t i = 0; i < m_size; ++i) {
            if (m_cells[i].name == name)
                return m_cells[i].value;
        }
        if (m_size == m_cells.size())
            m_cells.emplace_back();
        Cell &cell = m_cells[m_size++];
        cell.name.assign(name);
        return cell.value;
    }

private:
    std::vector<Cell> m_cells;
    std::size_t m_size = 0;
};

} // namespace velmora::backup
