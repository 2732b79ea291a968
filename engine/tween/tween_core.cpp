/*
 * Advances tweens along their timelines and lets a sequence drive its members. Tick uses up the
 * delay of a top-level tween and passes the rest of the frame to Goto, which starts the tween,
 * finds loop and position, renders, fires callbacks and finishes. A sequence is itself a tween
 * whose Render and LoopEnded call DriveTo, which calls Goto on the members. Callbacks can kill or
 * rewind a tween in the middle of all this, so `killed` and `epoch` are checked again after each
 * point where one may have run.
 */
#include "engine/tween/tween_core.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/contain.h"
#include "engine/core/log.h"
#include "engine/tween/tween_manager.h"

namespace engine::tween_detail {

// Infinity lets Goto clamp an endless tween without ever reaching a finish.
double TweenCore::FullDuration() const {
    if (loops < 0) return std::numeric_limits<double>::infinity();
    return LoopDuration() * std::max(loops, 1);
}

double TweenCore::Progress(int loopIndex, double position) const {
    const double d = LoopDuration();
    // A zero-length loop is at its end for any position past 0 (and at its start when rewound).
    double t = d > 0.0 ? std::clamp(position / d, 0.0, 1.0) : (position > 0.0 ? 1.0 : 0.0);
    // Odd loops run backwards. Time is mirrored before the ease, so the way back retraces the same
    // curve.
    if (loopType == LoopType::Yoyo && loopIndex % 2 == 1) t = 1.0 - t;
    const float tf = static_cast<float>(t);
    double p = extras && extras->customEase
                   ? extras->customEase(tf)
                   : EvaluateEase(ease.ease, tf, ease.overshootOrAmplitude, ease.period);
    // Each loop continues where the last one ended: loop 2 at an eased 0.5 gives 2.5 times the way
    // from start to end.
    if (loopType == LoopType::Incremental) p += loopIndex;
    return p;
}

void TweenCore::Fire(TweenCallback TweenExtras::*callback, const char* what) {
    if (!extras || killed) return;
    // Kills are deferred, so the tween outlives the call; the callback keeps its callable alive.
    const TweenCallback& fn = extras.get()->*callback;
    if (fn) Contain(what, fn);
}

// Only top-level tweens advance here; a member moves when its sequence calls Goto. OnPlay fires
// before the delay is counted, so it does not wait for the start.
void TweenCore::Tick(double dt) {
    if (killed || complete || !playing || parent != nullptr) return;
    if (!playFired) {
        playFired = true;
        Fire(&TweenExtras::onPlay, "Tween OnPlay");
        if (killed) return;
    }
    if (delayElapsed < delay) {
        delayElapsed += dt;
        if (delayElapsed < delay - kTimeEpsilon) return;
        // Time beyond the delay is not lost: with a delay of 0.5, 0.49 already waited and a step
        // of 0.03, the tween starts 0.02 in.
        dt = std::max(0.0, delayElapsed - delay);
        delayElapsed = delay;
    }
    Goto(elapsed + dt);
}

void TweenCore::Goto(double to) {
    if (killed) return;
    // Goto and Rewind both raise the epoch, so a changed value after a callback means that another
    // call has moved this tween and this one must stop.
    const std::uint32_t entry = ++epoch;
    // A callback that killed, rewound, restarted or completed the tween has taken over.
    auto interrupted = [&] { return killed || epoch != entry; };
    // Checked before Startup and Render, so neither of them runs on a destroyed target.
    if (!TargetAlive()) {
        TweenManager::Get().KillCore(*this, false);
        return;
    }
    // Happens once in a tween's life: Rewind leaves `started` set, so a restart keeps the start
    // value and does not fire OnStart again.
    if (!started) {
        started = true;
        if (!Startup()) {
            TweenManager::Get().KillCore(*this, false);
            return;
        }
        Fire(&TweenExtras::onStart, "Tween OnStart");
        if (interrupted()) return;
    }

    const double d = LoopDuration();
    if (d <= 0.0) {
        elapsed = 0.0;
        loop = 0;
        // A zero length would divide by zero further down. Infinity as position makes Progress
        // return the end of the loop, and the loop count plays no part: the tween finishes in this
        // one update.
        Render(0, std::numeric_limits<double>::infinity());
        if (interrupted()) return;
        Fire(&TweenExtras::onUpdate, "Tween OnUpdate");
        if (interrupted()) return;
        Finish();
        return;
    }

    const double full = FullDuration();
    to = std::clamp(to, 0.0, full);
    // Summed float steps can fall just short, as fifty steps of 0.01f stay slightly below 0.5, so
    // the tolerance lets that frame finish.
    const bool finishing = loops >= 0 && to >= full - kTimeEpsilon;
    int newLoop = 0;
    double position = 0.0;
    if (finishing) {
        to = full;
        // The end belongs to the last loop, not to the start of one that does not exist: three
        // loops of 1 s end in loop 2 at position 1.
        newLoop = std::max(loops, 1) - 1;
        position = d;
    } else if (to + kTimeEpsilon < (loop + 1) * d && to >= loop * d) {
        // Still inside the loop shown last: the usual frame, without a division.
        newLoop = loop;
        position = to - loop * d;
    } else {
        // With loops of 1 s, 2.3 gives loop 2 at 0.3. A time a hair under 2 also counts as loop 2,
        // and its slightly negative position is raised to 0.
        newLoop = static_cast<int>(std::floor((to + kTimeEpsilon) / d));
        position = std::max(0.0, to - newLoop * d);
    }

    int crossed = 0;
    // A long frame can cross several loops: from 0.5 to 2.3 with 1 s loops, loops 0 and 1 are each
    // brought to their end before loop 2 is shown.
    for (int k = loop; k < newLoop; ++k) {
        LoopEnded(k);
        if (interrupted()) return;
        ++crossed;
    }
    loop = newLoop;
    elapsed = to;
    Render(newLoop, position);
    if (interrupted()) return;
    Fire(&TweenExtras::onUpdate, "Tween OnUpdate");
    // The last loop is not among those crossed; Finish fires its OnStepComplete.
    for (int i = 0; i < crossed && !interrupted(); ++i)
        Fire(&TweenExtras::onStepComplete, "Tween OnStepComplete");
    if (finishing && !interrupted()) Finish();
}

void TweenCore::Finish() {
    if (killed) return;
    // Set before the callbacks, so that they already see the tween as complete.
    complete = true;
    const std::uint32_t entry = epoch;
    Fire(&TweenExtras::onStepComplete, "Tween OnStepComplete");
    if (epoch != entry) return;
    Fire(&TweenExtras::onComplete, "Tween OnComplete");
    // A restart from OnComplete keeps the tween alive.
    if (!killed && epoch == entry && autoKill && parent == nullptr)
        TweenManager::Get().KillCore(*this, false);
}

void TweenCore::Rewind() {
    ++epoch;
    elapsed = 0.0;
    loop = 0;
    complete = false;
    // Before the first start no start value has been read, so there is nothing to put back.
    if (started && TargetAlive()) Rewound();
}

void TweenCore::Rewound() {
    Render(0, 0.0);
}

void TweenCore::Complete() {
    // `completing` stops a callback of the completion from completing the tween again.
    if (killed || complete || completing || parent != nullptr) return;
    completing = true;
    // An endless tween completes at the end of the loop it is playing.
    if (loops < 0) loops = loop + 1;
    // Skips any remaining delay, and marking OnPlay as fired keeps a later Tick from firing it.
    // The pause flag is not consulted, so a paused tween completes too.
    delayElapsed = delay;
    playFired = true;
    Goto(FullDuration());
    completing = false;
}

void TweenCore::Restart(bool includeDelay) {
    if (killed || parent != nullptr) return;
    playing = true;
    playFired = false;
    delayElapsed = includeDelay ? 0.0 : delay;
    // The start value is shown at once, not at the next update.
    Rewind();
}

void TweenCore::SetPlaying(bool value) {
    if (playing == value) return;
    playing = value;
    // Resuming fires OnPlay again at the next update.
    if (value) playFired = false;
}

// ---------------------------------------------------------------------------------------------
// Sequences

double SequenceCore::MemberLength(const TweenCore& member) {
    return member.LoopDuration() * std::max(member.loops, 1);
}

bool SequenceCore::Insert(double at, TweenCore& member) {
    if (_locked || member.killed || member.parent != nullptr || member.started || member.playFired)
        return false;
    // Walks up through the enclosing sequences, since adding one of them, or this sequence itself,
    // would make a timeline that contains itself.
    for (const TweenCore* p = this; p != nullptr; p = p->parent) {
        if (p == &member) return false;
    }
    if (member.loops < 0) {
        Log::Warning("An endless tween cannot loop inside a sequence; it plays once");
        member.loops = 1;
    }
    member.parent = this;
    at = std::max(0.0, at);
    _elements.push_back(Element{at, &member, {}});
    // A member at 1 with a delay of 0.5 and two loops of 1 s ends at 3.5; the sequence only ever
    // grows to fit.
    duration = std::max(duration, at + member.delay + MemberLength(member));
    _lastInsertAt = at;
    return true;
}

// Adds a point on the timeline without touching `_lastInsertAt`, which follows tweens only. Empty
// callbacks are refused.
bool SequenceCore::InsertCallback(double at, std::function<void()> callback) {
    if (_locked || !callback) return false;
    at = std::max(0.0, at);
    _elements.push_back(Element{at, nullptr, std::move(callback)});
    duration = std::max(duration, at);
    return true;
}

bool SequenceCore::AddInterval(double length) {
    if (_locked) return false;
    // An interval is only extra length; no element stands for it.
    duration += std::max(0.0, length);
    return true;
}

bool SequenceCore::Shift(double by) {
    if (_locked) return false;
    by = std::max(0.0, by);
    for (Element& e : _elements) e.at += by;
    duration += by;
    _lastInsertAt += by;
    return true;
}

bool SequenceCore::Startup() {
    // From here on additions are refused, so a callback cannot change the list while DriveTo walks
    // through it.
    _locked = true;
    // Insert accepts times in any order, but DriveTo relies on a sorted list. The stable sort
    // keeps elements with equal times in the order they were added.
    std::stable_sort(_elements.begin(), _elements.end(),
                     [](const Element& a, const Element& b) { return a.at < b.at; });
    return true;
}

void SequenceCore::Render(int loopIndex, double position) {
    const bool backwards = loopType == LoopType::Yoyo && loopIndex % 2 == 1;
    // On the way back in a sequence of 2 s, position 0.5 shows local time 1.5.
    DriveTo(backwards ? duration - position : position);
}

void SequenceCore::LoopEnded(int loopIndex) {
    const bool backwards = loopType == LoopType::Yoyo && loopIndex % 2 == 1;
    // The loop is played out first, so members reach their ends and pending callbacks fire even
    // when a frame jumps past them.
    DriveTo(backwards ? 0.0 : duration);
    if (killed) return;
    if (loopType != LoopType::Yoyo) {
        RewindMembers();
        ResetPass();
    } else if (backwards) {
        ResetPass();
    }
}

void SequenceCore::Rewound() {
    RewindMembers();
    ResetPass();
}

void SequenceCore::ResetPass() {
    // Below any local time, so the next DriveTo counts as forward even at 0.
    _shown = -1.0;
    for (Element& e : _elements) e.passed = false;
}

void SequenceCore::RewindMembers() {
    // Goes from last to first, so when two members move the same value, the earlier one's start
    // value is written last and stays.
    for (auto it = _elements.rbegin(); it != _elements.rend(); ++it) {
        TweenCore* member = it->tween;
        if (member != nullptr && !member->killed && member->started) member->Rewind();
    }
}

void SequenceCore::DriveTo(double local) {
    // The direction follows from the time shown last. Forward goes through the elements in time
    // order and fires callbacks once per pass; backward goes in reverse and fires none of the
    // sequence's own callbacks.
    if (local >= _shown) {
        for (Element& e : _elements) {
            if (killed) return;
            if (e.callback) {
                if (!e.passed && e.at <= local + kTimeEpsilon) {
                    e.passed = true;
                    Contain("Sequence callback", e.callback);
                }
                continue;
            }
            TweenCore& member = *e.tween;
            if (member.killed) continue;
            const double offset = e.at + member.delay;
            if (local + kTimeEpsilon < offset) continue;
            // A member that should already be over is held at its own end: placed at 1 with a
            // delay of 0.5 and a length of 1, it gets 1 at local time 3, not 1.5.
            const double target = std::clamp(local - offset, 0.0, MemberLength(member));
            // Already there; a zero-length member is never "there" until it has completed.
            if (member.started && (member.complete || (member.elapsed == target && member.duration > 0.0)))
                continue;
            member.Goto(target);
        }
    } else {
        for (auto it = _elements.rbegin(); it != _elements.rend(); ++it) {
            if (killed) return;
            if (it->tween == nullptr) continue;
            TweenCore& member = *it->tween;
            if (member.killed || !member.started) continue;
            const double target = local - (it->at + member.delay);
            if (target <= 0.0) {
                // Before its own start a member shows its start value; one that is already there
                // is left alone.
                if (member.elapsed != 0.0 || member.complete) member.Rewind();
                continue;
            }
            // Left set, this flag would make a later forward pass skip the member as already done.
            member.complete = false;
            member.Goto(std::min(target, MemberLength(member)));
        }
    }
    _shown = local;
}

}  // namespace engine::tween_detail
