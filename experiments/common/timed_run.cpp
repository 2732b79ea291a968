#include "experiments/common/timed_run.h"

namespace lab::experiments {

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

}  // namespace lab::experiments
