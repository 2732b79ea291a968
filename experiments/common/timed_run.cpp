/*
 * Provides a routine that waits and then calls an action, writes that skip unset targets, and two
 * bouncing scale tweens that are returned to the caller.
 */
#include "experiments/common/timed_run.h"

#include "engine/tween/ease.h"
#include "engine/tween/transform_tweens.h"

namespace lab::experiments {

namespace {

constexpr float kPopInFrom = 0.2f;
constexpr float kPopInSeconds = 0.2f;
constexpr float kFlagSeconds = 0.4f;

}  // namespace

// The action is taken by value, so the suspended routine owns it after the caller's temporary is
// gone.
engine::Routine DelayCallBack(std::function<void()> action, float delay) {
    co_await engine::WaitForSeconds{delay};
    if (action) action();
}

void Raise(const std::shared_ptr<framework::BoolScriptableEvent>& channel, bool value) {
    if (channel) channel->Raise(value);
}

void WriteText(const engine::Ref<engine::Text>& label, std::string text) {
    if (engine::Text* t = label.Get()) t->SetText(std::move(text));
}

engine::Tweener PopIn(engine::Transform& transform, float scale) {
    // Sets the starting size at once; BounceFlag starts from the current scale instead.
    transform.SetLocalScale(engine::Vector3::one() * kPopInFrom);
    return engine::TweenScale(transform, scale, kPopInSeconds).SetEase(engine::Ease::InOutBounce);
}

engine::Tweener BounceFlag(engine::Transform& transform, float scale) {
    return engine::TweenScale(transform, scale, kFlagSeconds).SetEase(engine::Ease::InOutBounce);
}

}  // namespace lab::experiments
