// Tweens: values moved over time by an ease, played by the engine at the Tweens stage of every
// frame (after routines and delayed calls, before animators and LateUpdate).
//
// Rules it keeps:
// - A tween starts when its delay has run out: that is when it reads its start value (and, for a
//   relative tween, its end value), not when it is created. OnStart fires then.
// - A duration of 0 or less completes at the tween's first update: the end value is set and
//   OnComplete fires then, never during the call that created the tween.
// - Tweens update in creation order; one created during a frame first moves in the next frame.
// - A tween whose target (or linked object) has been destroyed stops silently at its next update:
//   no value is written, OnComplete does not fire, OnKill does, nothing is logged.
// - The manager owns tweens; code holds handles. A handle whose tween was killed or completed
//   (auto-kill) is inert: every control call does nothing and every query reads "not active".
// - Exceptions from callbacks are logged at error level and the frame goes on. A callback may kill
//   its tween or set other callbacks; it must not replace itself while it runs.
// - Default ease: OutQuad (kDefaultEase). Default loop type: Restart.
//
// Members of a sequence are driven by their sequence: their own delay places them later on its
// timeline, their own update type, auto-kill and control calls are ignored; kill the sequence.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/core/object.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween_core.h"
#include "engine/tween/tween_manager.h"

namespace engine {

class Sequence;

// The common part of every handle: identity, control and queries.
class TweenHandle {
  public:
    TweenHandle() = default;

    bool IsActive() const { return Core() != nullptr; }
    // Active, not paused and not complete.
    bool IsPlaying() const;
    // Completed and kept (auto-kill off); an auto-killed tween reads inactive instead.
    bool IsComplete() const;
    // Position on the timeline in seconds, delay excluded; all loops unless `includeLoops` is false.
    float Elapsed(bool includeLoops = true) const;
    float Duration(bool includeLoops = true) const;
    int CompletedLoops() const;
    bool IsInSequence() const;

    void Kill(bool complete = false) const;
    // Jumps to the end (an endless tween: the end of its current loop), fires OnComplete.
    void Complete() const;
    void Pause() const;
    void Play() const;
    void TogglePause() const;
    // Back to the start value and playing again; the start value read at the first start is kept.
    void Restart(bool includeDelay = true) const;

    // For a routine: `co_await tween.WaitForCompletion();` resumes in the first frame after the tween
    // completed or was killed (at once when it already has).
    struct Completion;
    Completion WaitForCompletion() const;

    friend bool operator==(const TweenHandle& a, const TweenHandle& b) {
        return a._slot == b._slot && a._generation == b._generation;
    }

  protected:
    explicit TweenHandle(tween_detail::TweenCore& core)
        : _slot(core.slot), _generation(TweenManager::Get().GenerationOf(core)) {}
    tween_detail::TweenCore* Core() const { return TweenManager::Get().Resolve(_slot, _generation); }
    // Control calls on a sequence member are ignored: the sequence drives it.
    tween_detail::TweenCore* TopLevel() const;

    friend class Sequence;

  private:
    std::uint32_t _slot = 0;
    std::uint32_t _generation = 0;
};

struct TweenHandle::Completion {
    TweenHandle tween;
    bool IsCompleted() const { return !tween.IsActive() || tween.IsComplete(); }
};

inline TweenHandle::Completion TweenHandle::WaitForCompletion() const {
    return Completion{*this};
}

// Settings shared by all handles; each returns the handle so calls chain.
template <class Self>
class TweenSettings : public TweenHandle {
  public:
    using TweenHandle::TweenHandle;

    Self SetDelay(float seconds) const {
        return Set([&](auto& c) { c.delay = seconds > 0.0f ? seconds : 0.0; });
    }
    Self SetEase(Ease ease) const {
        return Set([&](auto& c) {
            c.ease = {ease, IsElastic(ease) ? kDefaultAmplitude : kDefaultOvershoot, 0.0f};
            if (c.extras) c.extras->customEase = nullptr;
        });
    }
    // Back: overshoot; Elastic: amplitude (and period, 0 for the default).
    Self SetEase(Ease ease, float overshootOrAmplitude, float period = 0.0f) const {
        return Set([&](auto& c) {
            c.ease = {ease, overshootOrAmplitude, period};
            if (c.extras) c.extras->customEase = nullptr;
        });
    }
    // A curve as the ease: anything with `float Evaluate(float) const` (an AnimationCurve), copied,
    // or any callable float(float). Its values are used as they are, so a curve that does not end
    // at 1 does not end on the end value.
    template <class C>
    requires requires(const C& curve, float t) {
        { curve.Evaluate(t) } -> std::convertible_to<float>;
    }
    Self SetEase(const C& curve) const {
        return Set(
            [&](auto& c) { c.Extras().customEase = [copy = curve](float t) { return copy.Evaluate(t); }; });
    }
    template <class F>
    requires std::is_invocable_r_v<float, F&, float> Self SetEase(F curve)
    const {
        return Set([&](auto& c) { c.Extras().customEase = std::function<float(float)>(std::move(curve)); });
    }
    // `loops` -1 is endless; 0 counts as 1.
    Self SetLoops(int loops, LoopType type = LoopType::Restart) const {
        return Set([&](auto& c) {
            c.loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
            c.loopType = type;
        });
    }
    Self SetAutoKill(bool autoKill = true) const {
        return Set([&](auto& c) { c.autoKill = autoKill; });
    }
    // Plays on unscaled time: runs at time scale 0 and ignores slow motion.
    Self SetIgnoreTimeScale(bool ignore = true) const {
        return Set([&](auto& c) { c.ignoreTimeScale = ignore; });
    }
    Self SetId(std::string_view id) const {
        return Set([&](auto& c) { c.Extras().id = std::string(id); });
    }
    // The key for Tweens::Kill(target) and IsTweening; shortcut tweens set their target themselves.
    // A scene object or component as target also ties the tween to it: once it is destroyed the
    // tween stops silently (so lambdas capturing it are never called on a dead object).
    template <class T>
    Self SetTarget(T* target) const {
        return Set([&](auto& c) {
            c.target = static_cast<const void*>(target);
            if constexpr (std::is_base_of_v<Object, std::remove_const_t<T>>) {
                if (target != nullptr)
                    c.Extras().link.AddObject(const_cast<std::remove_const_t<T>&>(*target));
            }
        });
    }
    // The tween dies with `owner`: it stops silently once the object is destroyed.
    Self SetLink(GameObject& owner) const {
        return Set([&](auto& c) { c.Extras().link.AddObject(owner); });
    }

    Self OnStart(std::function<void()> fn) const {
        return Set([&](auto& c) { c.Extras().onStart = tween_detail::MakeTweenCallback(std::move(fn)); });
    }
    // At the first update and at the first update after each resume.
    Self OnPlay(std::function<void()> fn) const {
        return Set([&](auto& c) { c.Extras().onPlay = tween_detail::MakeTweenCallback(std::move(fn)); });
    }
    Self OnUpdate(std::function<void()> fn) const {
        return Set([&](auto& c) { c.Extras().onUpdate = tween_detail::MakeTweenCallback(std::move(fn)); });
    }
    Self OnStepComplete(std::function<void()> fn) const {
        return Set(
            [&](auto& c) { c.Extras().onStepComplete = tween_detail::MakeTweenCallback(std::move(fn)); });
    }
    Self OnComplete(std::function<void()> fn) const {
        return Set([&](auto& c) { c.Extras().onComplete = tween_detail::MakeTweenCallback(std::move(fn)); });
    }
    Self OnKill(std::function<void()> fn) const {
        return Set([&](auto& c) { c.Extras().onKill = tween_detail::MakeTweenCallback(std::move(fn)); });
    }

  protected:
    template <class F>
    Self Set(F&& apply) const {
        if (tween_detail::TweenCore* core = Core()) apply(*core);
        return static_cast<const Self&>(*this);
    }

  private:
    static bool IsElastic(Ease e) {
        return e == Ease::InElastic || e == Ease::OutElastic || e == Ease::InOutElastic;
    }
};

// Any tween: what a Tweener or a Sequence converts to.
class Tween : public TweenSettings<Tween> {
  public:
    Tween() = default;
    explicit Tween(tween_detail::TweenCore& core) : TweenSettings(core) {}
};

// A tween of one value (a position, a colour, a float through a setter).
class Tweener : public TweenSettings<Tweener> {
  public:
    Tweener() = default;
    explicit Tweener(tween_detail::TweenCore& core) : TweenSettings(core) {}
    operator Tween() const;

    // The end value given counts from the start value (end = start + given).
    Tweener SetRelative(bool relative = true) const {
        return Set([&](auto& c) { c.relative = relative; });
    }
};

// A timeline of tweens, intervals and callbacks; itself a tween (it loops, has a delay, can be
// killed and can be a member of another sequence). Build it before its first update: once it has
// started, additions are refused.
class Sequence : public TweenSettings<Sequence> {
  public:
    Sequence() = default;
    static Sequence Create();
    operator Tween() const;

    // At the end of everything placed so far.
    Sequence Append(const TweenHandle& tween) const;
    // Alongside the tween added last (at the time it starts).
    Sequence Join(const TweenHandle& tween) const;
    Sequence Insert(float at, const TweenHandle& tween) const;
    // At the start, moving everything placed so far later by the tween's length.
    Sequence Prepend(const TweenHandle& tween) const;
    Sequence AppendInterval(float seconds) const;
    Sequence PrependInterval(float seconds) const;
    Sequence AppendCallback(std::function<void()> callback) const;
    Sequence InsertCallback(float at, std::function<void()> callback) const;

  private:
    explicit Sequence(tween_detail::TweenCore& core) : TweenSettings(core) {}
    tween_detail::SequenceCore* SequenceCoreOf() const;
    Sequence Place(const TweenHandle& tween, double at, bool prepend) const;
};

// Process-wide tween control.
class Tweens {
  public:
    // Each returns how many top-level tweens it killed. Safe from inside a tween callback: a tween
    // created after the call (by a callback it runs) is not killed.
    static int KillAll(bool complete = false) { return TweenManager::Get().KillAll(complete); }
    static int Kill(const void* target, bool complete = false) {
        return TweenManager::Get().KillTarget(target, complete);
    }
    static int Kill(const char*, bool = false) = delete;  // an id: use KillById
    static int KillById(std::string_view id, bool complete = false) {
        return TweenManager::Get().KillId(id, complete);
    }
    // A tween (or sequence member) not yet complete has this target.
    static bool IsTweening(const void* target) { return TweenManager::Get().IsTweening(target); }
    static int ActiveCount() { return TweenManager::Get().ActiveCount(); }

    // Calls `callback` once `delay` seconds have passed (scaled time unless the returned tween is
    // set to ignore time scale). It belongs to the tween system, not to any object.
    static Tween DelayedCall(float delay, std::function<void()> callback);
};

}  // namespace engine
