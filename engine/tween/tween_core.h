// Internal tween state shared by the manager, the handles and the value tweens. App code never sees
// a TweenCore: it holds a Tween, Tweener or Sequence handle (tween.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/callback.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween_link.h"

namespace engine {

enum class LoopType {
    Restart,      // every loop plays from the start value again
    Yoyo,         // odd loops play backwards
    Incremental,  // every loop continues from where the previous one ended (sequences restart instead)
};

namespace tween_detail {

// Elapsed time is summed in double from float frame deltas; a tween whose end lies closer than this
// is treated as having reached it, so 50 frames of 0.01 s end a 0.5 s tween in the 50th frame.
inline constexpr double kTimeEpsilon = 1e-5;

struct EaseSettings {
    Ease ease = kDefaultEase;
    float overshootOrAmplitude = kDefaultOvershoot;
    float period = 0.0f;
};

// Held through a shared pointer so that a callback replacing itself while it runs (a restart from
// OnComplete with the next step's action) stays alive until it returns; firing copies a pointer,
// never the callable.
using TweenCallback = engine::Callback<>;
inline TweenCallback MakeTweenCallback(std::function<void()> fn) {
    return TweenCallback(std::move(fn));
}

// What most tweens never set, kept out of line so the fields an update reads stay on few cache lines.
struct TweenExtras {
    TweenCallback onStart, onPlay, onUpdate, onStepComplete, onComplete, onKill;
    std::function<float(float)> customEase;
    std::string id;
    TweenLink link;
};

class SequenceCore;

class TweenCore {
  public:
    virtual ~TweenCore() = default;
    TweenCore(const TweenCore&) = delete;
    TweenCore& operator=(const TweenCore&) = delete;

    // One loop's length (a sequence grows it as members are placed).
    double LoopDuration() const { return duration; }
    virtual bool IsSequence() const { return false; }

    // Advances a top-level tween by one frame's delta (delay first, then its timeline).
    void Tick(double dt);
    // Moves the timeline (delay excluded) to `elapsed`, firing what it passes.
    void Goto(double elapsed);
    // Back to the start of the timeline without callbacks (sequences rewinding their members).
    void Rewind();
    void Complete();
    void Restart(bool includeDelay);
    void SetPlaying(bool playing);

    // Whether the tween's target and link are still alive; a tween that outlives them stops silently.
    bool TargetAlive() const { return (!extras || extras->link.Alive()) && TargetAliveImpl(); }

    double FullDuration() const;
    TweenExtras& Extras() {
        if (!extras) extras = std::make_unique<TweenExtras>();
        return *extras;
    }
    const std::string* Id() const { return extras ? &extras->id : nullptr; }

    // Read by every update, kept together.
    double delay = 0.0;
    double duration = 0.0;
    double delayElapsed = 0.0;
    double elapsed = 0.0;
    std::int64_t createdFrame = 0;
    const void* target = nullptr;
    SequenceCore* parent = nullptr;
    EaseSettings ease;
    int loops = 1;  // -1: endless
    int loop = 0;   // index of the loop being played
    std::uint32_t slot = 0;
    // Bumped by every jump (rewind, restart, complete) so a Goto whose callback jumped stops there.
    std::uint32_t epoch = 0;
    LoopType loopType = LoopType::Restart;
    bool autoKill = true;
    bool ignoreTimeScale = false;
    bool relative = false;
    bool killed = false;
    bool playing = true;
    bool playFired = false;
    bool started = false;
    bool complete = false;
    bool completing = false;
    std::unique_ptr<TweenExtras> extras;

  protected:
    TweenCore() = default;

    // Reads the start value (and the end of a relative tween); false when the target is gone.
    virtual bool Startup() { return true; }
    // Shows loop `loopIndex` at `position` seconds into it.
    virtual void Render(int loopIndex, double position) = 0;
    // Called once per loop boundary crossed, before the new loop is shown.
    virtual void LoopEnded(int /*loopIndex*/) {}
    // Shows the start after a rewind; a sequence rewinds its members instead.
    virtual void Rewound();
    virtual bool TargetAliveImpl() const { return true; }

    // The eased progress of a single-value tween at `position` in loop `loopIndex`, counting whole
    // loops of an incremental tween.
    double Progress(int loopIndex, double position) const;

  private:
    void Fire(TweenCallback TweenExtras::*callback, const char* what);
    void Finish();
};

// A tween with no value: delayed calls and sequence intervals.
class EmptyTween final : public TweenCore {
  public:
    explicit EmptyTween(double length) { duration = length; }

  protected:
    void Render(int, double) override {}
};

class SequenceCore final : public TweenCore {
  public:
    struct Element {
        double at = 0.0;  // where the element starts on the sequence's timeline
        TweenCore* tween = nullptr;
        std::function<void()> callback;
        bool passed = false;  // callback already fired in this pass
    };

    bool IsSequence() const override { return true; }

    // False when `member` cannot join (already started, in another sequence, or this one is running).
    bool Insert(double at, TweenCore& member);
    bool InsertCallback(double at, std::function<void()> callback);
    bool AddInterval(double length);
    // Moves everything already placed later by `by` (prepending).
    bool Shift(double by);

    double Cursor() const { return duration; }
    double LastInsertAt() const { return _lastInsertAt; }
    const std::vector<Element>& Elements() const { return _elements; }
    bool Locked() const { return _locked; }

  protected:
    bool Startup() override;
    void Render(int loopIndex, double position) override;
    void LoopEnded(int loopIndex) override;
    void Rewound() override;

  private:
    static double MemberLength(const TweenCore& member);
    void DriveTo(double local);
    void RewindMembers();
    void ResetPass();

    std::vector<Element> _elements;
    double _lastInsertAt = 0.0;
    // Timeline position shown last; below zero before the first element of a pass.
    double _shown = -1.0;
    bool _locked = false;
};

}  // namespace tween_detail
}  // namespace engine
