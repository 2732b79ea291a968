// PullToRefreshScrollView: turns a pull down from the top of a vertical list into one refresh.
// A refresh lasts half a second whatever its subscribers do (their reloads are not waited for);
// meanwhile the content is held pullThreshold above its rest position, then eases back.
#pragma once

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/scene_event.h"
#include "engine/math/vector.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"

namespace lab {

class PullToRefreshScrollView : public engine::Component,
                                public engine::IBeginDragHandler,
                                public engine::IDragHandler,
                                public engine::IEndDragHandler {
  public:
    static constexpr float kRefreshSeconds = 0.5f;
    // The list counts as at its top from this vertical normalised position up.
    static constexpr float kTopPosition = 0.99f;

    engine::Ref<engine::ScrollRect> scrollRect;
    engine::Ref<engine::RectTransform> contentTransform;
    float pullThreshold = 80.0f;
    float snapBackDuration = 0.3f;
    engine::SceneEvent<> OnPullRefresh;

    bool isAtTop = true;
    bool isPulling = false;
    bool isRefreshing = false;
    engine::Vector2 originalContentPosition;
    float currentPullDistance = 0.0f;

    void ManualRefresh();
    void TriggerRefresh();
    void CompleteRefresh();
    engine::Routine SnapBackToPosition();

    void Start() override;
    void OnDestroy() override;
    void OnBeginDrag(engine::PointerEventData& eventData) override;
    void OnDrag(engine::PointerEventData& eventData) override;
    void OnEndDrag(engine::PointerEventData& eventData) override;

    static void Describe(engine::Fields<PullToRefreshScrollView>& f);

  private:
    void OnScrollValueChanged(engine::Vector2 position);

    engine::DelegateToken _valueChanged{};
};

}  // namespace lab
