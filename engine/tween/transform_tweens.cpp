/*
 * Builds the transform tweens from two kinds of core. Moves and scales use the generic ValueTween
 * with an accessor that reads and writes one vector or one axis; rotations use RotateTween,
 * because the way to interpolate depends on the mode. In both, the core holds a TargetRef that is
 * checked before each access, and its target is set to the transform's address. The public
 * functions at the end only choose the property, axis or space.
 */
#include "engine/tween/transform_tweens.h"

#include "engine/tween/tween_link.h"
#include "engine/tween/tween_value.h"

namespace engine {
namespace {

using tween_detail::TargetRef;

enum class Property { Position, LocalPosition, LocalScale };

// P is fixed at compile time, so only the matching branch remains in each instantiation. A new
// Property needs a branch both here and in Write, or Read would end without returning a value.
template <Property P>
Vector3 Read(const Transform& t) {
    if constexpr (P == Property::Position) return t.position();
    if constexpr (P == Property::LocalPosition) return t.localPosition();
    if constexpr (P == Property::LocalScale) return t.localScale();
}

template <Property P>
void Write(Transform& t, Vector3 v) {
    if constexpr (P == Property::Position) t.SetPosition(v);
    if constexpr (P == Property::LocalPosition) t.SetLocalPosition(v);
    if constexpr (P == Property::LocalScale) t.SetLocalScale(v);
}

// The accessor handed to ValueTween. Once the transform is gone, Get gives a zero vector and Set
// does nothing.
template <Property P>
struct VectorAccess {
    TargetRef<Transform> transform;
    bool Alive() const { return transform.Alive(); }
    Vector3 Get() const {
        const Transform* t = transform.Get();
        return t != nullptr ? Read<P>(*t) : Vector3{};
    }
    void Set(const Vector3& v) {
        if (Transform* t = transform.Get()) Write<P>(*t, v);
    }
};

template <Property P>
struct AxisAccess {
    TargetRef<Transform> transform;
    // Index into the vector: 0 is x, 1 is y, 2 is z.
    int axis;
    bool Alive() const { return transform.Alive(); }
    float Get() const {
        const Transform* t = transform.Get();
        return t != nullptr ? Read<P>(*t)[axis] : 0.0f;
    }
    void Set(const float& value) {
        Transform* t = transform.Get();
        if (t == nullptr) return;
        // Reading the vector at each write is what lets axis tweens combine: from (0, 0, 0), an x
        // tween writing 3 and then a y tween writing 5 leave (3, 5, 0). A copy kept from the start
        // would put x back to 0.
        Vector3 v = Read<P>(*t);
        v[axis] = value;
        Write<P>(*t, v);
    }
};

template <Property P>
Tweener VectorTween(Transform& transform, Vector3 to, float duration) {
    using Core = tween_detail::ValueTween<Vector3, VectorAccess<P>>;
    auto& core =
        TweenManager::Get().Create<Core>(VectorAccess<P>{TargetRef<Transform>(transform)}, to, duration);
    // ValueTween is given only the accessor, so the address that Tweens::Kill looks for is set
    // here.
    core.target = &transform;
    return Tweener(core);
}

template <Property P>
Tweener AxisTween(Transform& transform, int axis, float to, float duration) {
    using Core = tween_detail::ValueTween<float, AxisAccess<P>>;
    auto& core =
        TweenManager::Get().Create<Core>(AxisAccess<P>{TargetRef<Transform>(transform), axis}, to, duration);
    core.target = &transform;
    return Tweener(core);
}

// Startup stores the starting rotation once, and Render computes each frame from it rather than
// from the previous frame, so rounding doesn't build up and a position can be rendered in any
// order.
class RotateTween final : public tween_detail::TweenCore {
  public:
    RotateTween(Transform& transform, Vector3 given, float seconds, RotateMode mode, bool local)
        : _transform(transform), _given(given), _mode(mode), _local(local) {
        // Zero, negative and NaN durations all become 0, since none of them compares greater than
        // 0.
        duration = seconds > 0.0f ? seconds : 0.0;
        target = &transform;
    }

  protected:
    bool Startup() override {
        const Transform* t = _transform.Get();
        // Returning false reports that there is no transform to start from.
        if (t == nullptr) return false;
        _from = _local ? t->localRotation() : t->rotation();
        switch (_mode) {
            case RotateMode::Fast: {
                // Only the end orientation survives the conversion to a quaternion. A relative
                // turn of 270 from 0 therefore ends at 270 but gets there by turning 90 degrees
                // the other way.
                const Vector3 end = relative ? _from.eulerAngles() + _given : _given;
                _to = Quaternion::Euler(end);
                break;
            }
            case RotateMode::Beyond360:
                _fromEuler = _local ? t->localEulerAngles() : t->eulerAngles();
                // Kept as plain numbers because a quaternion can't hold whole turns: 350 plus a
                // relative 720 stays 1070 and turns twice.
                _toEuler = relative ? _fromEuler + _given : _given;
                break;
            case RotateMode::AddWorldAxes:
                // A local tween turns about the world axes as they lie in the parent's space at the start.
                if (_local && t->parent() != nullptr) _parent = t->parent()->rotation();
                break;
            case RotateMode::AddLocalAxes:
                break;
        }
        return true;
    }

    void Render(int loopIndex, double position) override {
        Transform* t = _transform.Get();
        if (t == nullptr) return;
        const double p = Progress(loopIndex, position);
        const float pf = static_cast<float>(p);
        Quaternion q;
        switch (_mode) {
            case RotateMode::Fast:
                // The stored ends are used as they are, so the last frame lands on _to without
                // slerp rounding. The slerp is unclamped because an ease such as OutBack passes 1,
                // and clamping would cut off the overshoot.
                q = p == 1.0 ? _to : (p == 0.0 ? _from : Quaternion::SlerpUnclamped(_from, _to, pf));
                break;
            case RotateMode::Beyond360:
                // From 0 to 720, p = 0.25 gives 180 and p = 0.5 a full turn.
                q = Quaternion::Euler(p == 1.0 ? _toEuler : _fromEuler + (_toEuler - _fromEuler) * pf);
                break;
            case RotateMode::AddWorldAxes: {
                const Quaternion turn = Quaternion::Euler(_given * pf);
                // A turn about fixed axes multiplies on the left. World rotation is parent *
                // local, so for the world result turn * _parent * _from the local value needs the
                // parent's inverse in front.
                q = _local ? Quaternion::Inverse(_parent) * turn * _parent * _from : turn * _from;
                break;
            }
            case RotateMode::AddLocalAxes:
                // Multiplying on the right turns about the object's own axes. The angles are
                // scaled before conversion, so a turn of 720 really goes round twice.
                q = _from * Quaternion::Euler(_given * pf);
                break;
        }
        // Has to write the same space that Startup read from, or the start and the result would
        // not match.
        if (_local) {
            t->SetLocalRotation(q);
        } else {
            t->SetRotation(q);
        }
    }

    bool TargetAliveImpl() const override { return _transform.Alive(); }

  private:
    TargetRef<Transform> _transform;
    // End angles, or a change to the start angles when relative is set; in the two Add modes, the
    // turn itself.
    Vector3 _given;
    RotateMode _mode;
    bool _local;
    // Startup sets _from in every mode, _to only for Fast, and _parent only for a local
    // AddWorldAxes tween whose transform has a parent.
    Quaternion _from, _to, _parent;
    Vector3 _fromEuler, _toEuler;
};

Tweener Rotate(Transform& transform, Vector3 toEuler, float duration, RotateMode mode, bool local) {
    return Tweener(TweenManager::Get().Create<RotateTween>(transform, toEuler, duration, mode, local));
}

}  // namespace

Tweener TweenMove(Transform& t, Vector3 to, float d) {
    return VectorTween<Property::Position>(t, to, d);
}
Tweener TweenMoveX(Transform& t, float to, float d) {
    return AxisTween<Property::Position>(t, 0, to, d);
}
Tweener TweenMoveY(Transform& t, float to, float d) {
    return AxisTween<Property::Position>(t, 1, to, d);
}
Tweener TweenMoveZ(Transform& t, float to, float d) {
    return AxisTween<Property::Position>(t, 2, to, d);
}
Tweener TweenLocalMove(Transform& t, Vector3 to, float d) {
    return VectorTween<Property::LocalPosition>(t, to, d);
}
Tweener TweenLocalMoveX(Transform& t, float to, float d) {
    return AxisTween<Property::LocalPosition>(t, 0, to, d);
}
Tweener TweenLocalMoveY(Transform& t, float to, float d) {
    return AxisTween<Property::LocalPosition>(t, 1, to, d);
}
Tweener TweenLocalMoveZ(Transform& t, float to, float d) {
    return AxisTween<Property::LocalPosition>(t, 2, to, d);
}

Tweener TweenScale(Transform& t, Vector3 to, float d) {
    return VectorTween<Property::LocalScale>(t, to, d);
}
// Each axis runs from its own start to the same value, so (1, 2, 3) becomes even only at the end.
Tweener TweenScale(Transform& t, float uniform, float d) {
    return VectorTween<Property::LocalScale>(t, Vector3(uniform, uniform, uniform), d);
}
Tweener TweenScaleX(Transform& t, float to, float d) {
    return AxisTween<Property::LocalScale>(t, 0, to, d);
}
Tweener TweenScaleY(Transform& t, float to, float d) {
    return AxisTween<Property::LocalScale>(t, 1, to, d);
}
Tweener TweenScaleZ(Transform& t, float to, float d) {
    return AxisTween<Property::LocalScale>(t, 2, to, d);
}

Tweener TweenRotate(Transform& t, Vector3 toEuler, float d, RotateMode mode) {
    return Rotate(t, toEuler, d, mode, false);
}
Tweener TweenLocalRotate(Transform& t, Vector3 toEuler, float d, RotateMode mode) {
    return Rotate(t, toEuler, d, mode, true);
}

}  // namespace engine
