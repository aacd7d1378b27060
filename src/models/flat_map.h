/*
 * Stores key-value pairs in one vector sorted by key, with no key twice, so every lookup is a
 * binary search through lower_bound with the private less comparator. Inserting in the middle
 * shifts the later pairs, which insertNew avoids when keys arrive in ascending order. Iterators
 * wrap vector iterators and dereference to the mapped value, with key() for the key; any insertion
 * or removal may invalidate them.
 */
#pragma once

#include <QtGlobal>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <utility>
#include <vector>

namespace velmora {

// A map kept as one sorted array. A sheet holds about 150 small entries; loading
// thousands of sheets with one tree node per entry spent most of its time in malloc.
// The interface is the subset of QMap's that the application uses.
template<typename Key, typename T> class FlatMap {
    using Storage = std::vector<std::pair<Key, T>>;

    // Tagged random-access, but it offers only increment, decrement, difference and equality;
    // Value is const T for const_iterator.
    template<typename Base, typename Value> class Iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using difference_type = std::ptrdiff_t;
        using value_type = T;
        using pointer = Value *;
        using reference = Value &;

        Iterator() = default;
        explicit Iterator(Base it) : m_it(it) { }
        // Lets an iterator convert to a const_iterator, so erase accepts either.
        template<typename OtherBase, typename OtherValue>
        Iterator(const Iterator<OtherBase, OtherValue> &other) : m_it(other.base())
        {
        }

        const Key &key() const { return m_it->first; }
        Value &value() const { return m_it->second; }
        Value &operator*() const { return m_it->second; }
        Value *operator->() const { return &m_it->second; }
        Iterator &operator++()
        {
            ++m_it;
            return *this;
        }
        Iterator operator++(int) { return Iterator(m_it++); }
        Iterator &operator--()
        {
            --m_it;
            return *this;
        }
        difference_type operator-(const Iterator &other) const { return m_it - other.m_it; }
        friend bool operator==(const Iterator &a, const Iterator &b) { return a.m_it == b.m_it; }
        Base base() const { return m_it; }

    private:
        Base m_it {};
    };

public:
    using key_type = Key;
    using mapped_type = T;
    using size_type = qsizetype;
    using iterator = Iterator<typename Storage::iterator, T>;
    using const_iterator = Iterator<typename Storage::const_iterator, const T>;

    FlatMap() = default;
    // A repeated key keeps the last value given, because insert overwrites.
    FlatMap(std::initializer_list<std::pair<Key, T>> items)
    {
        for (const auto &item : items)
            insert(item.first, item.second);
    }

    qsizetype size() const { return qsizetype(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }
    void clear() { m_items.clear(); }
    void reserve(qsizetype n) { m_items.reserve(size_t(n)); }

    iterator begin() { return iterator(m_items.begin()); }
    iterator end() { return iterator(m_items.end()); }
    const_iterator begin() const { return const_iterator(m_items.cbegin()); }
    const_iterator end() const { return const_iterator(m_items.cend()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    const_iterator find(const Key &key) const
    {
        const auto it = lowerBound(key);
        // lower_bound stops at the first key not less than `key`; only an equal key counts as
        // found, otherwise end is returned.
        return const_iterator(it != m_items.cend() && it->first == key ? it : m_items.cend());
    }
    iterator find(const Key &key)
    {
        const auto it = std::lower_bound(m_items.begin(), m_items.end(), key, less);
        return iterator(it != m_items.end() && it->first == key ? it : m_items.end());
    }
    bool contains(const Key &key) const { return find(key) != cend(); }

    // Returns a copy; a missing key yields `fallback`, by default a value-initialized T such as an
    // empty QString or false.
    T value(const Key &key, const T &fallback = T()) const
    {
        const auto it = find(key);
        return it == cend() ? fallback : *it;
    }

    // A missing key is inserted with a default value at its sorted place, so even a read through
    // operator[] grows the map.
    T &operator[](const Key &key)
    {
        auto it = std::lower_bound(m_items.begin(), m_items.end(), key, less);
        if (it == m_items.end() || it->first != key)
            it = m_items.insert(it, { key, T() });
        return it->second;
    }

    // An existing key has its value overwritten and keeps its place; a new key goes before the
    // first larger key.
    iterator insert(const Key &key, const T &value)
    {
        auto it = std::lower_bound(m_items.begin(), m_items.end(), key, less);
        if (it != m_items.end() && it->first == key)
            it->second = value;
        else
            it = m_items.insert(it, { key, value });
        return iterator(it);
    }

    // Inserts `key` when it is absent (in constant time when it sorts after every present
    // key); false, changing nothing, when it is present.
    bool insertNew(const Key &key, T value)
    {
        // With keys "a" and "b" present, "c" is larger than back() and is appended without a
        // search; "b" again falls through to the search and returns false.
        if (m_items.empty() || m_items.back().first < key) {
            m_items.emplace_back(key, std::move(value));
            return true;
        }
        const auto it = std::lower_bound(m_items.begin(), m_items.end(), key, less);
        if (it != m_items.end() && it->first == key)
            return false;
        m_items.insert(it, { key, std::move(value) });
        return true;
    }

    // Returns how many pairs were removed, 0 or 1.
    qsizetype remove(const Key &key)
    {
        const auto it = std::lower_bound(m_items.begin(), m_items.end(), key, less);
        if (it == m_items.end() || it->first != key)
            return 0;
        m_items.erase(it);
        return 1;
    }

    // Returns the iterator to the pair after the erased one.
    iterator erase(const_iterator it) { return iterator(m_items.erase(it.base())); }

    // Since both vectors are sorted, equal maps hold the same keys with equal values, and the
    // element-wise comparison does not depend on insertion order.
    friend bool operator==(const FlatMap &a, const FlatMap &b) { return a.m_items == b.m_items; }

private:
    // Comparator for lower_bound with the pair on the left and the bare key on the right, using
    // Key's operator<.
    static bool less(const std::pair<Key, T> &item, const Key &key) { return item.first < key; }
    typename Storage::const_iterator lowerBound(const Key &key) const
    {
        return std::lower_bound(m_items.cbegin(), m_items.cend(), key, less);
    }

    Storage m_items;
};

} // namespace velmora
