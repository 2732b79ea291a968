/*
 * Moves the content panel so that one page's centre sits on the viewport's centre, by a tween or
 * at once. Update starts a snap when _isSnapped is false, no tween is active and the scroll view
 * has slowed down; a drag sets the flag to hold this off and its end clears it. LateUpdate
 * compares the nearest page with CurrentPage, tween or not, and reports a change. Distances are
 * worked out in the local space of the content's parent.
 */
#include "app_shell/list_widgets/scroll_snap.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/object.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout_rebuilder.h"

namespace lab {

namespace {

// Gives the rect's centre in its parent's space whatever its pivot: x 100, pivot 0 and width 200
// give 200, while pivot 1 gives 0. Scale is not counted.
float CentreX(const engine::RectTransform& rect) {
    return rect.transform().localPosition().x + (0.5f - rect.pivot().x) * rect.rect().width;
}

}  // namespace

void ScrollSnap::Awake() {
    if (!scrollRect) scrollRect = GetComponentInParent<engine::ScrollRect>(true);
}

engine::RectTransform* ScrollSnap::Page(int index) const {
    engine::RectTransform* content = contentPanel.Get();
    if (content == nullptr || index < 0) return nullptr;
    int active = 0;
    for (int i = 0; i < content->transform().childCount(); ++i) {
        engine::Transform* child = content->transform().GetChild(i);
        if (!child->gameObject().activeSelf()) continue;
        // The counter is compared before it grows, so with children on, off, on, index 1 gives the
        // third child.
        if (active++ == index) return engine::RectTransform::Of(child->gameObject());
    }
    return nullptr;
}

int ScrollSnap::PageCount() const {
    engine::RectTransform* content = contentPanel.Get();
    if (content == nullptr) return 0;
    int count = 0;
    for (int i = 0; i < content->transform().childCount(); ++i) {
        if (content->transform().GetChild(i)->gameObject().activeSelf()) ++count;
    }
    return count;
}

engine::RectTransform* ScrollSnap::Viewport() {
    if (_viewport) return _viewport.Get();
    engine::RectTransform* content = contentPanel.Get();
    engine::Transform* parent = content ? content->transform().parent() : nullptr;
    if (parent != nullptr) _viewport = engine::RectTransform::Of(parent->gameObject());
    return _viewport.Get();
}

float ScrollSnap::ViewportCentre() {
    engine::RectTransform* viewport = Viewport();
    if (viewport == nullptr) return 0.0f;
    return (0.5f - viewport->pivot().x) * viewport->rect().width;
}

int ScrollSnap::FindNearestPage() {
    engine::RectTransform* content = contentPanel.Get();
    if (content == nullptr) return 0;
    const float centre = ViewportCentre();
    const float contentX = content->transform().localPosition().x;
    int nearest = 0;
    float best = std::numeric_limits<float>::infinity();
    const int count = PageCount();
    for (int i = 0; i < count; ++i) {
        // With the centre at 0, content x at -250 and pages centred on 0, 300 and 600, the
        // distances are 250, 50 and 350, so page 1 wins.
        const float distance = std::fabs(contentX + CentreX(*Page(i)) - centre);
        // Strictly nearer only: on a tie the lower page keeps it.
        if (distance < best) {
            best = distance;
            nearest = i;
        }
    }
    return nearest;
}

float ScrollSnap::TargetX(int page) {
    engine::RectTransform* target = Page(page);
    // A missing page yields the content's present x, so a move to it goes nowhere.
    if (target == nullptr) return contentPanel ? contentPanel->transform().localPosition().x : 0.0f;
    return ViewportCentre() - CentreX(*target);
}

void ScrollSnap::SnapToPage(int page) {
    KillTween();
    // Leftover velocity would push the content against the tween.
    if (auto* view = scrollRect.Get()) view->StopMovement();
    engine::RectTransform* content = contentPanel.Get();
    if (content == nullptr) return;
    // Without pages the upper bound would be -1, below the lower one, which std::clamp does not
    // allow.
    page = std::clamp(page, 0, std::max(0, PageCount() - 1));
    _tween = engine::TweenLocalMoveX(content->transform(), TargetX(page), snapDuration)
                 .SetEase(engine::Ease::OutQuad)
                 .SetLink(gameObject())
                 .OnComplete([self = engine::Ref<ScrollSnap>(this)] {
                     if (ScrollSnap* snap = self.Get()) {
                         snap->_tween = {};
                         snap->_isSnapped = true;
                     }
                 });
}

void ScrollSnap::Refresh(int page) {
    KillTween();
    if (auto* view = scrollRect.Get()) view->StopMovement();
    // Page positions and widths are read below, so the layout has to be up to date first.
    engine::Canvas::ForceUpdateCanvases();
    if (engine::RectTransform* content = contentPanel.Get())
        engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*content);
    _isSnapped = true;
    // A null panel also counts no pages, so the dereference below needs no check of its own.
    const int count = PageCount();
    if (count == 0) {
        CurrentPage = 0;
        return;
    }
    page = std::clamp(page, 0, count - 1);
    engine::Transform& content = contentPanel->transform();
    engine::Vector3 position = content.localPosition();
    position.x = TargetX(page);
    content.SetLocalPosition(position);
    // Set directly so that LateUpdate finds no change to report.
    CurrentPage = page;
}

void ScrollSnap::KillTween() {
    _tween.Kill();
    _tween = {};
}

void ScrollSnap::Update() {
    if (_isSnapped || _tween.IsActive() || PageCount() == 0) return;
    engine::ScrollRect* view = scrollRect.Get();
    const float speed = view ? view->velocity().magnitude() : 0.0f;
    if (speed < snapVelocityThreshold) SnapToPage(FindNearestPage());
}

void ScrollSnap::LateUpdate() {
    if (PageCount() == 0) return;
    const int nearest = FindNearestPage();
    if (nearest == CurrentPage) return;
    // Stored before the call so that listeners read the new page from CurrentPage.
    CurrentPage = nearest;
    PageChanged.Invoke(nearest);
}

void ScrollSnap::OnDisable() {
    // A snap cut off here with _isSnapped still false can start anew once Update runs again.
    KillTween();
}

void ScrollSnap::OnBeginDrag(engine::PointerEventData& eventData) {
    (void)eventData;
    KillTween();
    // Without this a finger resting in the middle of a drag would count as slow and set off a
    // snap.
    _isSnapped = true;
}

void ScrollSnap::OnEndDrag(engine::PointerEventData& eventData) {
    (void)eventData;
    _isSnapped = false;
}

void ScrollSnap::Describe(engine::Fields<ScrollSnap>& f) {
    f.Field("contentPanel", &ScrollSnap::contentPanel);
    f.Field("scrollRect", &ScrollSnap::scrollRect);
    f.Field("snapDuration", &ScrollSnap::snapDuration);
    f.Field("snapVelocityThreshold", &ScrollSnap::snapVelocityThreshold);
    f.Field("PageChanged", &ScrollSnap::PageChanged);
    f.Operation("SnapToPage", &ScrollSnap::SnapToPage);
    f.Operation("Refresh", &ScrollSnap::Refresh);
    f.Operation("KillTween", &ScrollSnap::KillTween);
}

}  // namespace lab
