// ScrollSnap: pages a horizontal scroll list. Once a fling slows below snapVelocityThreshold the
// page nearest the viewport's centre eases into place, and PageChanged reports each page that
// becomes the nearest while the list moves. The pages are the content's active children.
#pragma once

#include "engine/core/component.h"
#include "engine/core/scene_event.h"
#include "engine/serial/type_registry.h"
#include "engine/tween/tween.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"

namespace lab {

class ScrollSnap : public engine::Component,
                   public engine::IBeginDragHandler,
                   public engine::IEndDragHandler {
  public:
    engine::Ref<engine::RectTransform> contentPanel;
    // The nearest scroll view among the object's parents when the scene leaves it unset.
    engine::Ref<engine::ScrollRect> scrollRect;
    float snapDuration = 0.125f;
    float snapVelocityThreshold = 200.0f;
    engine::SceneEvent<int> PageChanged;
    // The page reported last.
    int CurrentPage = 0;

    int PageCount() const;
    int FindNearestPage();
    void SnapToPage(int page);
    // Lays the content out now and shows `page` without animation or PageChanged.
    void Refresh(int page);
    void KillTween();

    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnBeginDrag(engine::PointerEventData& eventData) override;
    void OnEndDrag(engine::PointerEventData& eventData) override;

    static void Describe(engine::Fields<ScrollSnap>& f);

  private:
    engine::RectTransform* Viewport();
    engine::RectTransform* Page(int index) const;
    float ViewportCentre();
    // Where the content's local x puts the page's centre on the viewport's centre.
    float TargetX(int page);

    bool _isSnapped = true;
    engine::Tweener _tween;
    engine::Ref<engine::RectTransform> _viewport;
};

}  // namespace lab
