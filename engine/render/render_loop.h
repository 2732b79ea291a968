// The render module's place in the frame loop (internal).
//
// At frame step 10 (Animators): enabled animators, then timeline players updated by game time, then
// particle systems, then visual effects, each in the order they were enabled. At step 12 (end of
// frame): trails take their new points, then the draw log closes the frame. Each update is contained.
// The hooks install themselves on first use and again after a process-state reset.
#pragma once

#include <algorithm>
#include <string_view>
#include <vector>

#include "engine/core/contain.h"

namespace engine {

class Animator;
class PlayableDirector;
class ParticleSystem;
class VisualEffect;
class TrailRenderer;

namespace detail {

// Components to visit each frame. Removal during a visit leaves a hole that is closed afterwards,
// so a steady frame neither allocates nor skips anyone.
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

class RenderLoop {
  public:
    static RenderLoop& Get();

    void EnsureHooked();

    ActiveList<Animator> animators;
    ActiveList<PlayableDirector> directors;
    ActiveList<ParticleSystem> particleSystems;
    ActiveList<VisualEffect> visualEffects;
    ActiveList<TrailRenderer> trails;

  private:
    void Animate(float deltaTime);
    void EndFrame();
    void Reset();

    bool _hooked = false;
};

}  // namespace detail
}  // namespace engine
