/*
 * Builds tweens for an image's fill and a rectangle's anchored position. Each public function
 * wraps its component in an access object that the tween uses to read and write the value, and
 * Start registers the tween with the TweenManager and returns its handle. The access objects hold
 * a TargetRef and check it on each use, so a component destroyed midway is neither read nor
 * written.
 */
#include "engine/ui/ui_tweens.h"

#include "engine/tween/tween_link.h"
#include "engine/tween/tween_value.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {

using tween_detail::TargetRef;

struct FillAccess {
    TargetRef<Image> image;
    bool Alive() const { return image.Alive(); }
    float Get() const {
        const Image* i = image.Get();
        return i ? i->fillAmount() : 0.0f;
    }
    void Set(const float& v) {
        if (Image* i = image.Get()) i->SetFillAmount(v);
    }
};

// axis -1: both; 0 or 1: that axis only, the other read fresh each frame.
struct AnchorAccess {
    TargetRef<RectTransform> rect;
    int axis = -1;
    bool Alive() const { return rect.Alive(); }
    Vector2 Get() const {
        const RectTransform* r = rect.Get();
        return r ? r->anchoredPosition() : Vector2{};
    }
    void Set(const Vector2& v) {
        RectTransform* r = rect.Get();
        if (!r) return;
        // Starting from the current position lets an X and a Y tween run on one rectangle without
        // undoing each other. With axis 0, a value of (50, 10) on a position of (20, 30) writes
        // (50, 30).
        Vector2 p = r->anchoredPosition();
        if (axis != 1) p.x = v.x;
        if (axis != 0) p.y = v.y;
        r->SetAnchoredPosition(p);
    }
};

template <class V, class Access, class T>
Tweener Start(T& target, Access access, V end, float duration) {
    auto& core =
        TweenManager::Get().Create<tween_detail::ValueTween<V, Access>>(std::move(access), end, duration);
    // The component's own address identifies the tween's target, so killing by component pointer
    // finds it.
    core.target = static_cast<const void*>(&target);
    return Tweener(core);
}

}  // namespace

Tweener TweenFillAmount(Image& image, float to, float duration) {
    return Start<float>(image, FillAccess{TargetRef<Image>(image)}, to, duration);
}

Tweener TweenAnchorPos(RectTransform& rect, Vector2 to, float duration) {
    return Start<Vector2>(rect, AnchorAccess{TargetRef<RectTransform>(rect), -1}, to, duration);
}

Tweener TweenAnchorPosX(RectTransform& rect, float to, float duration) {
    // The y given here only fills the vector: with axis 0, Set never writes it.
    return Start<Vector2>(rect, AnchorAccess{TargetRef<RectTransform>(rect), 0},
                          Vector2(to, rect.anchoredPosition().y), duration);
}

Tweener TweenAnchorPosY(RectTransform& rect, float to, float duration) {
    return Start<Vector2>(rect, AnchorAccess{TargetRef<RectTransform>(rect), 1},
                          Vector2(rect.anchoredPosition().x, to), duration);
}

}  // namespace engine
