// The components a module visits every frame, in the order they were enabled.
//
// Removal during a visit leaves a hole that is closed once the visit ends, so a component that
// disables itself or another mid-visit neither invalidates the walk nor makes it skip anyone, and
// a steady frame allocates nothing. The list borrows its items: each component removes itself
// when it is disabled or destroyed.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/core/contain.h"

namespace engine::detail {

template <class T>
class ActiveList {
  public:
    void Add(T* item) {
        if (std::find(_items.begin(), _items.end(), item) == _items.end()) _items.push_back(item);
    }
    void Remove(T* item) {
        auto it = std::find(_items.begin(), _items.end(), item);
        if (it == _items.end()) return;
        if (_visiting > 0) {
            *it = nullptr;
            _holes = true;
        } else {
            _items.erase(it);
        }
    }
    // Each visit is contained: one failing item is logged and the others still run.
    template <class F>
    void Visit(std::string_view where, F&& visit) {
        ++_visiting;
        for (std::size_t i = 0; i < _items.size(); ++i) {
            if (T* item = _items[i]) Contain(where, [&] { visit(*item); });
        }
        if (--_visiting == 0 && _holes) {
            std::erase(_items, nullptr);
            _holes = false;
        }
    }
    bool Contains(const T* item) const {
        return std::find(_items.begin(), _items.end(), item) != _items.end();
    }
    std::size_t size() const { return _items.size(); }
    void Clear() {
        _items.clear();
        _holes = false;
    }

  private:
    std::vector<T*> _items;
    int _visiting = 0;
    bool _holes = false;
};

}  // namespace engine::detail
