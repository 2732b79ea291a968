// The process-wide owner of every tween. Handles (tween.h) name a tween by slot and generation, so a
// handle to a killed tween resolves to nothing instead of dangling.
//
// Rules it keeps:
// - Tweens advance once per frame at the Tweens stage, in creation order; a tween created during
//   frame N first advances in frame N + 1 (created between frames: in the next frame).
// - Killing marks a tween and turns its handles inert at once; the tween itself is freed at the end
//   of the update (mark and sweep), so KillAll from inside a tween callback or while tweens are
//   ticking neither invalidates the walk nor frees a callback that is running.
// - A steady frame (no tween created or freed) does not allocate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/tween/tween_core.h"

namespace engine {

class TweenManager {
  public:
    static TweenManager& Get();

    // Advances every playing tween: scaled delta, or unscaled for tweens that ignore time scale.
    // Called by the frame loop at the Tweens stage (the manager hooks itself in when the first tween
    // is created); a second call in the same frame does nothing.
    void Update(float deltaTime, float unscaledDeltaTime);

    template <class Core, class... Args>
    Core& Create(Args&&... args) {
        auto owned = std::make_unique<Core>(std::forward<Args>(args)...);
        Core& core = *owned;
        Adopt(std::move(owned));
        return core;
    }

    tween_detail::TweenCore* Resolve(std::uint32_t slot, std::uint32_t generation) const;
    std::uint32_t GenerationOf(const tween_detail::TweenCore& core) const {
        return _slots[core.slot].generation;
    }

    // Kills one tween (completing it first when asked); a sequence takes its members with it.
    void KillCore(tween_detail::TweenCore& core, bool complete);
    // Jumps to the end and fires OnComplete; the tween stays in place until its callbacks return,
    // even when one of them kills every tween.
    void CompleteCore(tween_detail::TweenCore& core);
    // Each returns how many top-level tweens it killed.
    int KillAll(bool complete);
    int KillTarget(const void* target, bool complete);
    int KillId(std::string_view id, bool complete);
    bool IsTweening(const void* target) const;
    // Live top-level tweens (members of sequences count with their sequence).
    int ActiveCount() const;

    // Drops every tween without running any callback (process reset, app teardown).
    void Clear();

  private:
    struct Slot {
        std::unique_ptr<tween_detail::TweenCore> tween;
        std::uint32_t generation = 1;
    };

    TweenManager() = default;
    void EnsureHooked();
    void Reset();
    void Adopt(std::unique_ptr<tween_detail::TweenCore> core);
    std::int64_t CurrentFrame() const;
    void Release(tween_detail::TweenCore& core);
    void Sweep();

    std::vector<Slot> _slots;
    std::vector<std::uint32_t> _free;
    std::vector<tween_detail::TweenCore*> _active;  // creation order
    int _depth = 0;
    bool _dirty = false;
    bool _updating = false;
    bool _hooked = false;
    std::int64_t _lastFrame = -1;
};

}  // namespace engine
