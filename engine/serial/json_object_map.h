// Object storage for engine::Json: members kept in the order they were added, found by a hash index.
//
// Bodies come from outside, so two costs matter: adding a member must not scan the ones before it
// (an object of tens of thousands of members would parse in quadratic time), and growing the storage
// must move the earlier members rather than copy them (a copy is deep, so every growth of an outer
// object would copy everything nested in it).
//
// Small objects, the common case, are scanned: the index is built once an object passes kIndexFrom
// members and kept up to date from then on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

namespace json_detail {
// A keyed hash of a member name; the key is the process's own, so no body can be built to collide.
std::size_t KeyHash(std::string_view key) noexcept;
}  // namespace json_detail

template <class Key, class T, class IgnoredLess = std::less<Key>,
          class Allocator = std::allocator<std::pair<const Key, T>>>
class JsonObjectMap {
  public:
    using key_type = Key;
    using mapped_type = T;
    using value_type = std::pair<Key, T>;
    using Container = std::vector<value_type>;
    using iterator = typename Container::iterator;
    using const_iterator = typename Container::const_iterator;
    using size_type = typename Container::size_type;
    using difference_type = typename Container::difference_type;
    using reference = value_type&;
    using const_reference = const value_type&;
    using key_compare = std::equal_to<>;
    using allocator_type = std::allocator<value_type>;

    static constexpr size_type kIndexFrom = 12;

    JsonObjectMap() = default;
    explicit JsonObjectMap(const Allocator&) {}
    template <class It>
    JsonObjectMap(It first, It last, const Allocator& = Allocator()) {
        for (; first != last; ++first) emplace(first->first, T(first->second));
    }
    JsonObjectMap(std::initializer_list<std::pair<const Key, T>> init, const Allocator& = Allocator()) {
        for (const auto& item : init) emplace(item.first, T(item.second));
    }

    iterator begin() noexcept { return _items.begin(); }
    iterator end() noexcept { return _items.end(); }
    const_iterator begin() const noexcept { return _items.begin(); }
    const_iterator end() const noexcept { return _items.end(); }
    const_iterator cbegin() const noexcept { return _items.cbegin(); }
    const_iterator cend() const noexcept { return _items.cend(); }
    size_type size() const noexcept { return _items.size(); }
    size_type max_size() const noexcept { return _items.max_size(); }
    bool empty() const noexcept { return _items.empty(); }
    void reserve(size_type count) { _items.reserve(count); }
    void clear() noexcept {
        _items.clear();
        _slots.clear();
    }

    template <class K>
    std::pair<iterator, bool> emplace(K&& key, T&& value) {
        if (const size_type at = Find(key); at != npos) return {_items.begin() + difference_type(at), false};
        _items.emplace_back(std::forward<K>(key), std::move(value));
        AfterAppend();
        return {std::prev(_items.end()), true};
    }

    template <class K>
    T& operator[](K&& key) {
        return emplace(std::forward<K>(key), T{}).first->second;
    }
    template <class K>
    const T& operator[](K&& key) const {
        return at(std::forward<K>(key));
    }

    template <class K>
    T& at(const K& key) {
        const size_type found = Find(key);
        if (found == npos) throw std::out_of_range("key not found");
        return _items[found].second;
    }
    template <class K>
    const T& at(const K& key) const {
        const size_type found = Find(key);
        if (found == npos) throw std::out_of_range("key not found");
        return _items[found].second;
    }

    template <class K>
    iterator find(const K& key) {
        const size_type found = Find(key);
        return found == npos ? _items.end() : _items.begin() + difference_type(found);
    }
    template <class K>
    const_iterator find(const K& key) const {
        const size_type found = Find(key);
        return found == npos ? _items.end() : _items.begin() + difference_type(found);
    }
    template <class K>
    size_type count(const K& key) const {
        return Find(key) == npos ? 0 : 1;
    }

    template <class K>
    size_type erase(const K& key) {
        const size_type found = Find(key);
        if (found == npos) return 0;
        erase(_items.begin() + difference_type(found));
        return 1;
    }
    iterator erase(iterator pos) { return erase(pos, std::next(pos)); }
    iterator erase(const_iterator first, const_iterator last) {
        const auto offset = first - _items.cbegin();
        _items.erase(first, last);
        Reindex();
        return _items.begin() + offset;
    }

    std::pair<iterator, bool> insert(value_type&& value) {
        return emplace(std::move(value.first), std::move(value.second));
    }
    std::pair<iterator, bool> insert(const value_type& value) {
        return emplace(value.first, T(value.second));
    }
    template <class InputIt>
    void insert(InputIt first, InputIt last) {
        for (; first != last; ++first) insert(*first);
    }

    friend bool operator==(const JsonObjectMap& a, const JsonObjectMap& b) { return a._items == b._items; }
    friend bool operator<(const JsonObjectMap& a, const JsonObjectMap& b) { return a._items < b._items; }

  private:
    static constexpr size_type npos = static_cast<size_type>(-1);

    static std::size_t Hash(std::string_view key) { return json_detail::KeyHash(key); }

    template <class K>
    size_type Find(const K& key) const {
        const std::string_view wanted(key);
        if (_slots.empty()) {
            for (size_type i = 0; i < _items.size(); ++i) {
                if (std::string_view(_items[i].first) == wanted) return i;
            }
            return npos;
        }
        const std::size_t mask = _slots.size() - 1;
        for (std::size_t slot = Hash(wanted) & mask;; slot = (slot + 1) & mask) {
            const std::uint32_t entry = _slots[slot];
            if (entry == 0) return npos;
            if (std::string_view(_items[entry - 1].first) == wanted) return entry - 1;
        }
    }

    void Place(size_type index) {
        const std::size_t mask = _slots.size() - 1;
        std::size_t slot = Hash(_items[index].first) & mask;
        while (_slots[slot] != 0) slot = (slot + 1) & mask;
        _slots[slot] = static_cast<std::uint32_t>(index + 1);
    }

    void AfterAppend() {
        if (_items.size() < kIndexFrom) return;
        // At most half the slots in use, so a probe stays short.
        if (_items.size() * 2 > _slots.size()) {
            Reindex();
        } else {
            Place(_items.size() - 1);
        }
    }

    void Reindex() {
        _slots.clear();
        if (_items.size() < kIndexFrom) return;
        std::size_t capacity = 32;
        while (capacity < _items.size() * 4) capacity *= 2;
        _slots.assign(capacity, 0);
        for (size_type i = 0; i < _items.size(); ++i) Place(i);
    }

    Container _items;
    // Position + 1 of a member, 0 for a free slot; empty while the object is small.
    std::vector<std::uint32_t> _slots;
};

}  // namespace engine
