// Fades, colours and named material properties on any target type. The tween module knows no
// widget or material type; these templates ask only for accessors:
//
//   TweenFade(target, alpha, d)       `float alpha() const` + `void SetAlpha(float)` (a canvas group),
//                                     else `C color() const` + `void SetColor(C)` with a float
//                                     member `a` (an image, a text, a material's main colour)
//   TweenColor(target, colour, d)     `color()` + `SetColor(C)`; C needs + - and * float
//   TweenFloat(target, name, v, d)    `float GetFloat(name) const` + `void SetFloat(name, float)`
//   TweenColor(target, name, c, d)    `C GetColor(name) const` + `void SetColor(name, C)`
//   TweenFade(target, name, alpha, d) the alpha of a named colour, through GetColor/SetColor
//
// `name` is passed to the accessors as a const std::string&. The tween's target is the address of
// `target` (for Tweens::Kill(&target)). Liveness: a component or scene object is watched through a
// Ref, an object owned by a shared_ptr (enable_shared_from_this) through a weak_ptr; either way the
// tween stops silently once it is gone. Any other target must outlive the tween, or the tween must
// be tied to an owner with SetLink.
#pragma once

#include <string>
#include <type_traits>
#include <utility>

#include "engine/tween/tween.h"
#include "engine/tween/tween_link.h"
#include "engine/tween/tween_value.h"

namespace engine {
namespace tween_detail {

template <class T>
concept HasAlpha = requires(T& t, float a) {
    { t.alpha() } -> std::convertible_to<float>;
    t.SetAlpha(a);
};

template <class T>
concept HasColor = requires(T& t) {
    t.color();
    t.SetColor(t.color());
};

template <class T>
concept HasNamedFloat = requires(T& t, const std::string& name, float v) {
    { t.GetFloat(name) } -> std::convertible_to<float>;
    t.SetFloat(name, v);
};

template <class T>
concept HasNamedColor = requires(T& t, const std::string& name) {
    t.GetColor(name);
    t.SetColor(name, t.GetColor(name));
};

template <class T>
using ColorOf = std::decay_t<decltype(std::declval<T&>().color())>;
template <class T>
using NamedColorOf = std::decay_t<decltype(std::declval<T&>().GetColor(std::declval<const std::string&>()))>;

template <class T>
struct AlphaAccess {
    TargetRef<T> target;
    bool Alive() const { return target.Alive(); }
    float Get() {
        T* t = target.Get();
        if (t == nullptr) return 0.0f;
        if constexpr (HasAlpha<T>) {
            return static_cast<float>(t->alpha());
        } else {
            return static_cast<float>(t->color().a);
        }
    }
    void Set(const float& a) {
        T* t = target.Get();
        if (t == nullptr) return;
        if constexpr (HasAlpha<T>) {
            t->SetAlpha(a);
        } else {
            auto c = t->color();
            c.a = a;
            t->SetColor(c);
        }
    }
};

template <class T>
struct ColorAccess {
    TargetRef<T> target;
    ColorOf<T> Get() {
        T* t = target.Get();
        return t != nullptr ? t->color() : ColorOf<T>{};
    }
    bool Alive() const { return target.Alive(); }
    void Set(const ColorOf<T>& c) {
        if (T* t = target.Get()) t->SetColor(c);
    }
};

template <class T>
struct NamedFloatAccess {
    TargetRef<T> target;
    std::string name;
    bool Alive() const { return target.Alive(); }
    float Get() {
        T* t = target.Get();
        return t != nullptr ? static_cast<float>(t->GetFloat(name)) : 0.0f;
    }
    void Set(const float& v) {
        if (T* t = target.Get()) t->SetFloat(name, v);
    }
};

template <class T>
struct NamedColorAccess {
    TargetRef<T> target;
    std::string name;
    bool Alive() const { return target.Alive(); }
    NamedColorOf<T> Get() {
        T* t = target.Get();
        return t != nullptr ? t->GetColor(name) : NamedColorOf<T>{};
    }
    void Set(const NamedColorOf<T>& c) {
        if (T* t = target.Get()) t->SetColor(name, c);
    }
};

template <class T>
struct NamedAlphaAccess {
    TargetRef<T> target;
    std::string name;
    bool Alive() const { return target.Alive(); }
    float Get() {
        T* t = target.Get();
        return t != nullptr ? static_cast<float>(t->GetColor(name).a) : 0.0f;
    }
    void Set(const float& a) {
        T* t = target.Get();
        if (t == nullptr) return;
        auto c = t->GetColor(name);
        c.a = a;
        t->SetColor(name, c);
    }
};

template <class V, class Access, class T>
Tweener Start(T& target, Access access, V end, float duration) {
    auto& core = TweenManager::Get().Create<ValueTween<V, Access>>(std::move(access), end, duration);
    core.target = static_cast<const void*>(&target);
    return Tweener(core);
}

}  // namespace tween_detail

template <class T>
requires tween_detail::HasAlpha<T> || tween_detail::HasColor<T> Tweener TweenFade(T& target, float to,
                                                                                  float duration) {
    using Access = tween_detail::AlphaAccess<T>;
    return tween_detail::Start<float>(target, Access{tween_detail::TargetRef<T>(target)}, to, duration);
}

template <class T>
requires tween_detail::HasColor<T> Tweener TweenColor(T& target, tween_detail::ColorOf<T> to,
                                                      float duration) {
    using Access = tween_detail::ColorAccess<T>;
    return tween_detail::Start<tween_detail::ColorOf<T>>(target, Access{tween_detail::TargetRef<T>(target)},
                                                         to, duration);
}

template <class T>
requires tween_detail::HasNamedFloat<T> Tweener TweenFloat(T& target, std::string property, float to,
                                                           float duration) {
    using Access = tween_detail::NamedFloatAccess<T>;
    return tween_detail::Start<float>(target, Access{tween_detail::TargetRef<T>(target), std::move(property)},
                                      to, duration);
}

template <class T>
requires tween_detail::HasNamedColor<T> Tweener TweenColor(T& target, std::string property,
                                                           tween_detail::NamedColorOf<T> to, float duration) {
    using Access = tween_detail::NamedColorAccess<T>;
    return tween_detail::Start<tween_detail::NamedColorOf<T>>(
        target, Access{tween_detail::TargetRef<T>(target), std::move(property)}, to, duration);
}

template <class T>
requires tween_detail::HasNamedColor<T> Tweener TweenFade(T& target, std::string property, float to,
                                                          float duration) {
    using Access = tween_detail::NamedAlphaAccess<T>;
    return tween_detail::Start<float>(target, Access{tween_detail::TargetRef<T>(target), std::move(property)},
                                      to, duration);
}

}  // namespace engine
