#pragma once
// A map that remembers insertion order; used wherever the order of keys is observable
// (tile types, JSON members, first-seen order).
#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace engine {

template <typename K, typename V>
class OrderedMap {
public:
    using value_type = std::pair<K, V>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    iterator begin() { return items.begin(); }
    iterator end() { return items.end(); }
    const_iterator begin() const { return items.begin(); }
    const_iterator end() const { return items.end(); }
    size_t size() const { return items.size(); }
    bool empty() const { return items.empty(); }
    void clear() { items.clear(); }

    iterator find(const K& key)
    {
        return std::find_if(items.begin(), items.end(), [&](const value_type& p) { return p.first == key; });
    }
    const_iterator find(const K& key) const
    {
        return std::find_if(items.begin(), items.end(), [&](const value_type& p) { return p.first == key; });
    }
    bool contains(const K& key) const { return find(key) != items.end(); }

    // Inserts a default value at the end when the key is new.
    V& operator[](const K& key)
    {
        auto it = find(key);
        if (it != items.end()) return it->second;
        items.emplace_back(key, V{});
        return items.back().second;
    }
    V& at(const K& key)
    {
        auto it = find(key);
        if (it == items.end()) throw std::out_of_range("OrderedMap::at");
        return it->second;
    }
    const V& at(const K& key) const
    {
        auto it = find(key);
        if (it == items.end()) throw std::out_of_range("OrderedMap::at");
        return it->second;
    }
    // Adds the pair when the key is new; returns false (and changes nothing) otherwise.
    bool insert(const K& key, V value)
    {
        if (contains(key)) return false;
        items.emplace_back(key, std::move(value));
        return true;
    }
    // Adds the pair at the end without looking the key up: for readers whose keys are already
    // unique (a decoded document), so reading stays linear however many there are.
    void AppendUnique(K key, V value) { items.emplace_back(std::move(key), std::move(value)); }
    bool erase(const K& key)
    {
        auto it = find(key);
        if (it == items.end()) return false;
        items.erase(it);
        return true;
    }
    bool operator==(const OrderedMap&) const = default;

private:
    std::vector<value_type> items;
};

} // namespace engine
