// Value tweens: one value read from and written to a target through an accessor. The shortcut
// tweens (transform, fade, colour, material) and TweenTo are all built on ValueTween.
//
// An accessor is a small type with `bool Alive() const`, `V Get() const` and `void Set(const V&)`.
// Alive() is asked before every update; once it reads false the tween stops silently, so an
// accessor whose target can die must notice it there (through a Ref or a weak_ptr) and Set must do
// nothing on a dead target.
#pragma once

#include <cmath>
#include <type_traits>
#include <utility>

#include "engine/tween/tween.h"

namespace engine {
namespace tween_detail {

// Interpolation per value type: arithmetic types directly, ints rounded to the nearest whole value,
// everything else (vectors, colours) through its + - and * float operators.
template <class V>
struct ValueTraits {
    static V Lerp(const V& from, const V& to, double p) { return from + (to - from) * static_cast<float>(p); }
    static V Add(const V& a, const V& b) { return a + b; }
};

template <>
struct ValueTraits<int> {
    static int Lerp(int from, int to, double p) {
        return static_cast<int>(std::lround(from + (static_cast<double>(to) - from) * p));
    }
    static int Add(int a, int b) { return a + b; }
};

template <>
struct ValueTraits<double> {
    static double Lerp(double from, double to, double p) { return from + (to - from) * p; }
    static double Add(double a, double b) { return a + b; }
};

template <>
struct ValueTraits<float> {
    static float Lerp(float from, float to, double p) { return static_cast<float>(from + (to - from) * p); }
    static float Add(float a, float b) { return a + b; }
};

template <class V, class Access>
class ValueTween final : public TweenCore {
  public:
    ValueTween(Access access, V end, float seconds) : _access(std::move(access)), _given(end) {
        duration = seconds > 0.0f ? seconds : 0.0;
    }

    Access& access() { return _access; }

  protected:
    bool Startup() override {
        if (!_access.Alive()) return false;
        _from = _access.Get();
        _to = relative ? ValueTraits<V>::Add(_from, _given) : _given;
        return true;
    }

    void Render(int loopIndex, double position) override {
        const double p = Progress(loopIndex, position);
        // The ends are written exactly: a lerp at 1 can miss the end value by a rounding step.
        if (p == 1.0) {
            _access.Set(_to);
        } else if (p == 0.0) {
            _access.Set(_from);
        } else {
            _access.Set(ValueTraits<V>::Lerp(_from, _to, p));
        }
    }

    bool TargetAliveImpl() const override { return _access.Alive(); }

  private:
    Access _access;
    V _given;
    V _from{};
    V _to{};
};

template <class V, class Getter, class Setter>
struct CallableAccess {
    Getter getter;
    Setter setter;
    bool Alive() const { return true; }
    V Get() const { return static_cast<V>(getter()); }
    void Set(const V& v) { setter(v); }
};

}  // namespace tween_detail

// Starts a tween of any value through a getter and a setter. The value type is the getter's result
// type (float, double, int rounded to the nearest, or a vector or colour type with + - and * float).
// The getter is read once, when the tween starts. No target is set: call SetTarget (and keep what the
// lambdas capture alive, or stop the tween when it goes) for kill-by-target.
template <class Getter, class Setter>
requires std::is_invocable_v<Getter&> Tweener TweenTo(Getter getter, Setter setter,
                                                      std::decay_t<std::invoke_result_t<Getter&>> end,
                                                      float duration) {
    using V = std::decay_t<std::invoke_result_t<Getter&>>;
    static_assert(std::is_invocable_v<Setter&, V>, "the setter must take the getter's value type");
    using Access = tween_detail::CallableAccess<V, Getter, Setter>;
    auto& core = TweenManager::Get().Create<tween_detail::ValueTween<V, Access>>(
        Access{std::move(getter), std::move(setter)}, end, duration);
    return Tweener(core);
}

}  // namespace engine
