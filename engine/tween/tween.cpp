/*
 * Turns calls on tween handles into work on the cores that TweenManager owns. A call first
 * resolves its handle to a core and falls back to a neutral result when there is none. Queries
 * read any resolved core, while control calls go through TopLevel and so skip members of a
 * sequence. Sequence building calls return the same handle for chaining, and those that add a
 * tween meet in Place, which leaves the final decision to SequenceCore::Insert.
 */
#include "engine/tween/tween.h"

#include "engine/core/log.h"

namespace engine {

using tween_detail::SequenceCore;
using tween_detail::TweenCore;

// Null means either that the tween is gone or that a sequence drives it; callers treat both as
// nothing to do.
TweenCore* TweenHandle::TopLevel() const {
    TweenCore* core = Core();
    return core != nullptr && core->parent == nullptr ? core : nullptr;
}

bool TweenHandle::IsPlaying() const {
    const TweenCore* core = Core();
    return core != nullptr && core->playing && !core->complete;
}

bool TweenHandle::IsComplete() const {
    const TweenCore* core = Core();
    return core != nullptr && core->complete;
}

float TweenHandle::Elapsed(bool includeLoops) const {
    const TweenCore* core = Core();
    if (core == nullptr) return 0.0f;
    if (includeLoops) return static_cast<float>(core->elapsed);
    // The elapsed time counts all loops, so finished ones are taken off: 2.7 s in loop 2 of a 1 s
    // tween gives 0.7.
    return static_cast<float>(core->elapsed - core->loop * core->LoopDuration());
}

// With loops included, an endless tween reports infinity.
float TweenHandle::Duration(bool includeLoops) const {
    const TweenCore* core = Core();
    if (core == nullptr) return 0.0f;
    return static_cast<float>(includeLoops ? core->FullDuration() : core->LoopDuration());
}

int TweenHandle::CompletedLoops() const {
    const TweenCore* core = Core();
    if (core == nullptr) return 0;
    // A completed tween keeps the index of its last loop, so after three loops `loop` is 2 and the
    // count has to come from `loops`.
    return core->complete ? std::max(core->loops, 1) : core->loop;
}

bool TweenHandle::IsInSequence() const {
    const TweenCore* core = Core();
    return core != nullptr && core->parent != nullptr;
}

void TweenHandle::Kill(bool complete) const {
    if (TweenCore* core = TopLevel()) TweenManager::Get().KillCore(*core, complete);
}

void TweenHandle::Complete() const {
    if (TweenCore* core = TopLevel()) TweenManager::Get().CompleteCore(*core);
}

void TweenHandle::Pause() const {
    if (TweenCore* core = TopLevel()) core->SetPlaying(false);
}

void TweenHandle::Play() const {
    if (TweenCore* core = TopLevel()) core->SetPlaying(true);
}

void TweenHandle::TogglePause() const {
    if (TweenCore* core = TopLevel()) core->SetPlaying(!core->playing);
}

void TweenHandle::Restart(bool includeDelay) const {
    if (TweenCore* core = TopLevel()) core->Restart(includeDelay);
}

// A handle that no longer resolves converts to an empty Tween, so its old identity is lost for
// comparisons.
Tweener::operator Tween() const {
    TweenCore* core = Core();
    return core != nullptr ? Tween(*core) : Tween();
}

Sequence::operator Tween() const {
    TweenCore* core = Core();
    return core != nullptr ? Tween(*core) : Tween();
}

Sequence Sequence::Create() {
    return Sequence(TweenManager::Get().Create<SequenceCore>());
}

// The kind is checked before the cast, so callers get null rather than a core of the wrong type.
SequenceCore* Sequence::SequenceCoreOf() const {
    TweenCore* core = Core();
    return core != nullptr && core->IsSequence() ? static_cast<SequenceCore*>(core) : nullptr;
}

Sequence Sequence::Place(const TweenHandle& tween, double at, bool prepend) const {
    SequenceCore* sequence = SequenceCoreOf();
    TweenCore* member = tween.Core();
    if (sequence == nullptr || member == nullptr) return *this;
    if (prepend) {
        // Shift moves what is already placed, so these refusals must come before it; a refused
        // prepend would otherwise leave a gap at the start.
        if (member->parent != nullptr || member->started || member->playFired || sequence->Locked()) {
            Log::Warning("A tween that has started or belongs to a sequence cannot be added to a sequence");
            return *this;
        }
        // Room is made for the delay and every loop: a delay of 0.5 and two loops of 1 s shift the
        // rest by 2.5. An endless member counts as one loop, which is what Insert turns it into.
        sequence->Shift(member->delay + member->LoopDuration() * std::max(member->loops, 1));
    }
    if (!sequence->Insert(at, *member)) {
        Log::Warning("A tween that has started or belongs to a sequence cannot be added to a sequence");
    }
    return *this;
}

Sequence Sequence::Append(const TweenHandle& tween) const {
    const SequenceCore* sequence = SequenceCoreOf();
    return sequence != nullptr ? Place(tween, sequence->Cursor(), false) : *this;
}

Sequence Sequence::Join(const TweenHandle& tween) const {
    const SequenceCore* sequence = SequenceCoreOf();
    return sequence != nullptr ? Place(tween, sequence->LastInsertAt(), false) : *this;
}

Sequence Sequence::Insert(float at, const TweenHandle& tween) const {
    return Place(tween, at, false);
}

Sequence Sequence::Prepend(const TweenHandle& tween) const {
    return Place(tween, 0.0, true);
}

Sequence Sequence::AppendInterval(float seconds) const {
    // The result is dropped, so a sequence that has already started ignores the interval without a
    // warning.
    if (SequenceCore* sequence = SequenceCoreOf()) sequence->AddInterval(seconds);
    return *this;
}

Sequence Sequence::PrependInterval(float seconds) const {
    // An interval at the front needs no element: moving everything later is enough. Negative
    // lengths count as 0.
    if (SequenceCore* sequence = SequenceCoreOf()) sequence->Shift(seconds);
    return *this;
}

Sequence Sequence::AppendCallback(std::function<void()> callback) const {
    if (SequenceCore* sequence = SequenceCoreOf())
        sequence->InsertCallback(sequence->Cursor(), std::move(callback));
    return *this;
}

Sequence Sequence::InsertCallback(float at, std::function<void()> callback) const {
    if (SequenceCore* sequence = SequenceCoreOf()) sequence->InsertCallback(at, std::move(callback));
    return *this;
}

Tween Tweens::DelayedCall(float delay, std::function<void()> callback) {
    // The wait is the duration of a tween that carries no value, not its delay. A delay of 0 or
    // less gives zero length, which fires at the first update and not inside this call.
    auto& core = TweenManager::Get().Create<tween_detail::EmptyTween>(delay > 0.0f ? delay : 0.0);
    // The callback takes the OnComplete slot, so setting OnComplete on the returned tween replaces
    // it.
    core.Extras().onComplete = tween_detail::MakeTweenCallback(std::move(callback));
    return Tween(core);
}

}  // namespace engine
