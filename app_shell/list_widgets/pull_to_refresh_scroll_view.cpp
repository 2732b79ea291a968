/*
 * Turns a drag that begins at the top of a scroll view into a refresh of fixed length. Scroll
 * events keep track of whether the list is at the top; a drag begun there measures how far the
 * content is pulled down, and its release starts the refresh if that is far enough. Starting one
 * notifies the subscribers and sets a timer, whose end launches a routine that eases the content
 * back to rest. `isRefreshing` guards the whole path, so pulls and manual calls made meanwhile do
 * nothing.
 */
#include "app_shell/list_widgets/pull_to_refresh_scroll_view.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace lab {

void PullToRefreshScrollView::Start() {
    // Every later return goes to the position found here, so the content has to be at rest when
    // Start runs.
    if (auto* content = contentTransform.Get()) originalContentPosition = content->anchoredPosition();
    if (auto* view = scrollRect.Get())
        _valueChanged =
            view->onValueChanged.AddListener(this, &PullToRefreshScrollView::OnScrollValueChanged);
}

void PullToRefreshScrollView::OnDestroy() {
    if (auto* view = scrollRect.Get()) view->onValueChanged.RemoveListener(_valueChanged);
}

void PullToRefreshScrollView::OnScrollValueChanged(engine::Vector2 position) {
    (void)position;
    if (auto* view = scrollRect.Get()) isAtTop = view->verticalNormalizedPosition() >= kTopPosition;
}

void PullToRefreshScrollView::OnBeginDrag(engine::PointerEventData& eventData) {
    (void)eventData;
    // Decided once, as the finger goes down: reaching the top in the middle of a drag does not
    // make it a pull.
    if (isAtTop && !isRefreshing) isPulling = true;
}

void PullToRefreshScrollView::OnDrag(engine::PointerEventData& eventData) {
    (void)eventData;
    if (!isPulling || isRefreshing) return;
    const engine::RectTransform* content = contentTransform.Get();
    if (content == nullptr) return;
    // A pull moves the content to negative y: -79 gives 79, while a list scrolled the other way
    // gives 0.
    currentPullDistance = std::max(0.0f, -content->anchoredPosition().y);
}

void PullToRefreshScrollView::OnEndDrag(engine::PointerEventData& eventData) {
    (void)eventData;
    if (!isPulling) return;
    isPulling = false;
    if (currentPullDistance >= pullThreshold) TriggerRefresh();
}

void PullToRefreshScrollView::ManualRefresh() {
    if (!isRefreshing) TriggerRefresh();
}

void PullToRefreshScrollView::TriggerRefresh() {
    if (isRefreshing) return;
    engine::Log::Info("Refresh triggered!");
    // Set before the subscribers are called, so one that asks for a refresh from its handler does
    // not start a second.
    isRefreshing = true;
    if (auto* content = contentTransform.Get()) {
        content->SetAnchoredPosition(originalContentPosition + engine::Vector2(0.0f, pullThreshold));
    }
    OnPullRefresh.Invoke();
    Invoke(&PullToRefreshScrollView::CompleteRefresh, kRefreshSeconds);
}

void PullToRefreshScrollView::CompleteRefresh() {
    if (!isRefreshing) return;
    engine::Log::Info("Refresh completed!");
    // An inactive object gets no return routine, but the state below is still cleared, so later
    // pulls are accepted.
    if (gameObject().activeInHierarchy()) StartRoutine(SnapBackToPosition());
    isRefreshing = false;
    currentPullDistance = 0.0f;
}

engine::Routine PullToRefreshScrollView::SnapBackToPosition() {
    engine::RectTransform* content = contentTransform.Get();
    if (content == nullptr) co_return;
    const engine::Vector2 start = content->anchoredPosition();
    const engine::Vector2 target = originalContentPosition;
    // The content may be destroyed between two frames, so it is looked up again after each wait
    // instead of through the raw pointer.
    const engine::Ref<engine::RectTransform> held(content);
    float elapsed = 0.0f;
    // With a duration of 0 or less the loop is skipped and the content jumps straight to rest.
    while (elapsed < snapBackDuration) {
        co_await engine::NextFrame{};
        engine::RectTransform* moving = held.Get();
        if (moving == nullptr) co_return;
        elapsed += engine::Time::deltaTime();
        const float t = std::clamp(elapsed / snapBackDuration, 0.0f, 1.0f);
        // Smoothstep, slow at both ends: t = 0.25 gives 0.0625 * 2.5, about 0.16 of the way.
        const float s = t * t * (3.0f - 2.0f * t);
        moving->SetAnchoredPosition(start + (target - start) * s);
    }
    if (engine::RectTransform* moving = held.Get()) moving->SetAnchoredPosition(target);
}

void PullToRefreshScrollView::Describe(engine::Fields<PullToRefreshScrollView>& f) {
    f.Field("scrollRect", &PullToRefreshScrollView::scrollRect);
    f.Field("contentTransform", &PullToRefreshScrollView::contentTransform);
    f.Field("pullThreshold", &PullToRefreshScrollView::pullThreshold);
    f.Field("snapBackDuration", &PullToRefreshScrollView::snapBackDuration);
    f.Field("OnPullRefresh", &PullToRefreshScrollView::OnPullRefresh);
    f.Operation("ManualRefresh", &PullToRefreshScrollView::ManualRefresh);
    f.Operation("TriggerRefresh", &PullToRefreshScrollView::TriggerRefresh);
    f.Operation("CompleteRefresh", &PullToRefreshScrollView::CompleteRefresh);
}

}  // namespace lab
