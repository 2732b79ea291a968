// The audio module's place in the frame loop (internal): at frame step 2 (InputSnapshot, right after
// time advanced and before any script runs) audio sources advance by the scaled delta and video
// players by the unscaled one, in the order they were enabled. Each is contained. The hook installs
// itself on first use and again after a process-state reset.
#pragma once

#include <algorithm>
#include <string_view>
#include <vector>

#include "engine/core/contain.h"

namespace engine {

class AudioSource;
class VideoPlayer;

namespace detail {

template <class T>
class AudioList {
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
    template <class F>
    void Visit(std::string_view where, F&& visit) {
        ++_visiting;
        for (std::size_t i = 0; i < _items.size(); ++i)
            if (T* item = _items[i]) Contain(where, [&] { visit(*item); });
        if (--_visiting == 0 && _holes) {
            std::erase(_items, nullptr);
            _holes = false;
        }
    }
    void Clear() {
        _items.clear();
        _holes = false;
    }

  private:
    std::vector<T*> _items;
    int _visiting = 0;
    bool _holes = false;
};

class AudioLoop {
  public:
    static AudioLoop& Get();
    void EnsureHooked();

    AudioList<AudioSource> sources;
    AudioList<VideoPlayer> videos;

  private:
    void Reset();
    bool _hooked = false;
};

}  // namespace detail
}  // namespace engine
