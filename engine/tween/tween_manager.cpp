#include "engine/tween/tween_manager.h"

#include <algorithm>
#include <exception>

#include "engine/core/contain.h"
#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"

namespace engine {

using tween_detail::SequenceCore;
using tween_detail::TweenCore;

TweenManager& TweenManager::Get() {
    // Never destroyed: tweens may be killed from other statics' teardown at exit.
    static TweenManager* instance = [] {
        AddProcessStateReset("engine.tween", [] { Get().Reset(); });
        return new TweenManager();
    }();
    return *instance;
}

std::int64_t TweenManager::CurrentFrame() const {
    return Time::frameCount();
}

void TweenManager::EnsureHooked() {
    if (_hooked) return;
    _hooked = true;
    Runtime::AddStageHook(FrameStage::Tweens, "Tweens",
                          [this](float deltaTime) { Update(deltaTime, Time::unscaledDeltaTime()); });
}

void TweenManager::Reset() {
    Clear();
    // The runtime is rebuilt on the same reset, without the hook; the next tween hooks in again.
    // The old id is not removed: it may already name another module's hook in the new runtime, and
    // a hook left behind by an ordering accident is harmless (Update runs once per frame).
    _hooked = false;
}

void TweenManager::Adopt(std::unique_ptr<TweenCore> core) {
    std::uint32_t index = 0;
    if (!_free.empty()) {
        index = _free.back();
        _free.pop_back();
    } else {
        index = static_cast<std::uint32_t>(_slots.size());
        _slots.emplace_back();
    }
    core->slot = index;
    core->createdFrame = CurrentFrame();
    _active.push_back(core.get());
    _slots[index].tween = std::move(core);
    EnsureHooked();
}

TweenCore* TweenManager::Resolve(std::uint32_t slot, std::uint32_t generation) const {
    if (slot >= _slots.size()) return nullptr;
    const Slot& s = _slots[slot];
    if (s.generation != generation || !s.tween || s.tween->killed) return nullptr;
    return s.tween.get();
}

void TweenManager::Update(float deltaTime, float unscaledDeltaTime) {
    if (_updating) {
        Log::Warning("Tween update called from inside a tween update; ignored");
        return;
    }
    const std::int64_t frame = CurrentFrame();
    // Once per frame, however many times it is called.
    if (frame == _lastFrame) return;
    _lastFrame = frame;
    _updating = true;
    ++_depth;
    const std::size_t count = _active.size();
    for (std::size_t i = 0; i < count; ++i) {
        TweenCore* tween = _active[i];
        if (tween->killed || tween->parent != nullptr || tween->createdFrame >= frame) continue;
        try {
            tween->Tick(tween->ignoreTimeScale ? unscaledDeltaTime : deltaTime);
        } catch (...) {
            // A getter or setter threw: the tween cannot go on, the frame can.
            LogContainedException("Tween update", std::current_exception());
            KillCore(*tween, false);
        }
    }
    --_depth;
    _updating = false;
    Sweep();
}

void TweenManager::KillCore(TweenCore& core, bool complete) {
    if (core.killed) return;
    ++_depth;
    if (complete) core.Complete();
    if (!core.killed) {
        core.killed = true;
        ++_slots[core.slot].generation;
        _dirty = true;
        if (core.extras && core.extras->onKill) {
            Contain("Tween OnKill", core.extras->onKill);
        }
        if (core.IsSequence()) {
            for (const auto& element : static_cast<SequenceCore&>(core).Elements()) {
                if (element.tween != nullptr) KillCore(*element.tween, false);
            }
        }
    }
    --_depth;
}

void TweenManager::CompleteCore(TweenCore& core) {
    ++_depth;
    core.Complete();
    --_depth;
    Sweep();
}

int TweenManager::KillAll(bool complete) {
    int killed = 0;
    ++_depth;
    // Tweens created by callbacks during the walk are newer than the call and survive it.
    const std::size_t count = _active.size();
    for (std::size_t i = 0; i < count; ++i) {
        TweenCore* tween = _active[i];
        if (tween->killed || tween->parent != nullptr) continue;
        KillCore(*tween, complete);
        ++killed;
    }
    --_depth;
    Sweep();
    return killed;
}

int TweenManager::KillTarget(const void* target, bool complete) {
    if (target == nullptr) return 0;
    int killed = 0;
    ++_depth;
    const std::size_t count = _active.size();
    for (std::size_t i = 0; i < count; ++i) {
        TweenCore* tween = _active[i];
        if (tween->killed || tween->parent != nullptr || tween->target != target) continue;
        KillCore(*tween, complete);
        ++killed;
    }
    --_depth;
    Sweep();
    return killed;
}

int TweenManager::KillId(std::string_view id, bool complete) {
    if (id.empty()) return 0;
    int killed = 0;
    ++_depth;
    const std::size_t count = _active.size();
    for (std::size_t i = 0; i < count; ++i) {
        TweenCore* tween = _active[i];
        if (tween->killed || tween->parent != nullptr || (tween->Id() == nullptr || *tween->Id() != id))
            continue;
        KillCore(*tween, complete);
        ++killed;
    }
    --_depth;
    Sweep();
    return killed;
}

bool TweenManager::IsTweening(const void* target) const {
    if (target == nullptr) return false;
    return std::any_of(_slots.begin(), _slots.end(), [&](const Slot& s) {
        return s.tween && !s.tween->killed && s.tween->target == target && !s.tween->complete;
    });
}

int TweenManager::ActiveCount() const {
    return static_cast<int>(std::count_if(_active.begin(), _active.end(),
                                          [](const TweenCore* t) { return !t->killed && !t->parent; }));
}

void TweenManager::Release(TweenCore& core) {
    if (core.IsSequence()) {
        for (const auto& element : static_cast<SequenceCore&>(core).Elements()) {
            if (element.tween != nullptr) Release(*element.tween);
        }
    }
    const std::uint32_t index = core.slot;
    _slots[index].tween.reset();
    _free.push_back(index);
}

void TweenManager::Sweep() {
    if (!_dirty || _depth > 0) return;
    _dirty = false;
    // Members leave the walk first, while every pointer in it is still valid; then the killed
    // top-level tweens are freed, each taking its members along.
    std::erase_if(_active, [](const TweenCore* t) { return t->parent != nullptr; });
    std::erase_if(_active, [this](TweenCore* t) {
        if (!t->killed) return false;
        Release(*t);
        return true;
    });
}

void TweenManager::Clear() {
    _active.clear();
    _free.clear();
    for (std::uint32_t i = 0; i < _slots.size(); ++i) {
        // Generations survive so handles from before the reset stay inert.
        if (_slots[i].tween) ++_slots[i].generation;
        _slots[i].tween.reset();
        _free.push_back(i);
    }
    _depth = 0;
    _dirty = false;
    _updating = false;
    _lastFrame = -1;
}

}  // namespace engine
