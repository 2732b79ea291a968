// What a tween watches to know its target is still there: a tween whose link reads dead stops
// silently at its next update, before it touches the target.
#pragma once

#include <memory>
#include <type_traits>

#include "engine/core/ref.h"

namespace engine::tween_detail {

class TweenLink {
  public:
    // The tween dies with this object or component (SetLink, SetTarget on a scene object).
    void AddObject(Object& object) { _object = Ref<Object>(object); }
    // The tween dies with the shared object `owner` watches (a material, an asset).
    void AddOwner(std::weak_ptr<const void> owner) {
        _owner = std::move(owner);
        _hasOwner = true;
    }

    bool Alive() const {
        if (_object.targetId() != 0 && !_object.IsAlive()) return false;
        return !_hasOwner || !_owner.expired();
    }

  private:
    Ref<Object> _object;
    std::weak_ptr<const void> _owner;
    bool _hasOwner = false;
};

// A borrowed target that can tell when it is gone: scene objects and components through a Ref,
// objects owned by a shared_ptr (enable_shared_from_this) through a weak_ptr. Any other type is
// trusted to outlive the tween (tie the tween to an owner with SetLink when it may not).
template <class T, bool IsObject = std::is_base_of_v<Object, T>>
class TargetRef;

template <class T>
class TargetRef<T, true> {
  public:
    explicit TargetRef(T& target) : _ref(target) {}
    T* Get() const { return _ref.Get(); }
    bool Alive() const { return _ref.IsAlive(); }

  private:
    Ref<T> _ref;
};

template <class T>
class TargetRef<T, false> {
  public:
    explicit TargetRef(T& target) : _raw(&target) {
        if constexpr (requires { target.weak_from_this(); }) {
            auto weak = target.weak_from_this();
            if (!weak.expired()) {
                _owner = std::move(weak);
                _hasOwner = true;
            }
        }
    }
    T* Get() const { return Alive() ? _raw : nullptr; }
    bool Alive() const { return !_hasOwner || !_owner.expired(); }

  private:
    T* _raw;
    std::weak_ptr<const void> _owner;
    bool _hasOwner = false;
};

}  // namespace engine::tween_detail
