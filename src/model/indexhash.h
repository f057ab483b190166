#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <cstddef>
#include <iterator>
#include <unordered_map>

// A hash from int keys for the indexes built while a file is loaded. A
// QHash insert that runs out of memory ends the program (it is noexcept);
// here it throws and leaves the hash as it was. Iterates over its values,
// as QHash does.
template<typename V>
class IndexHash
{
    using Map = std::unordered_map<int, V>;

    template<typename Base, typename Value>
    class Iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = V;
        using difference_type = std::ptrdiff_t;
        using pointer = Value *;
        using reference = Value &;

        Iterator() = default;
        explicit Iterator(Base it) : m_it(it) {}
        int key() const { return m_it->first; }
        Value &value() const { return m_it->second; }
        Value &operator*() const { return m_it->second; }
        Value *operator->() const { return &m_it->second; }
        Iterator &operator++()
        {
            ++m_it;
            return *this;
        }
        bool operator==(const Iterator &other) const { return m_it == other.m_it; }
        bool operator!=(const Iterator &other) const { return m_it != other.m_it; }

    private:
        Base m_it;
    };

public:
    using iterator = Iterator<typename Map::iterator, V>;
    using const_iterator = Iterator<typename Map::const_iterator, const V>;

    V &operator[](int key) { return m_map[key]; }
    const_iterator constFind(int key) const { return const_iterator(m_map.find(key)); }
    iterator begin() { return iterator(m_map.begin()); }
    iterator end() { return iterator(m_map.end()); }
    const_iterator begin() const { return cbegin(); }
    const_iterator end() const { return cend(); }
    const_iterator cbegin() const { return const_iterator(m_map.cbegin()); }
    const_iterator cend() const { return const_iterator(m_map.cend()); }
    bool isEmpty() const { return m_map.empty(); }
    void clear() { m_map.clear(); }

private:
    Map m_map;
};

// For the standard containers keyed by text on the same paths.
struct TextKeyHash {
    std::size_t operator()(const QString &text) const noexcept { return qHash(text); }
};

// Qt 6.4's QList does not check the allocation of a detach: without memory
// it writes through a null pointer. Growing by one is checked and throws,
// so a list shared with a snapshot is detached that way before the work
// changes it in place.
template<typename T>
void detachOrThrow(QList<T> &list)
{
    if (list.isDetached())
        return;
    list.emplaceBack();
    list.removeLast();
}
