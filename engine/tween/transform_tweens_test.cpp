/*
 * Drives transform tweens through the shared Runtime in fixed steps of 0.01 s, so a duration reads
 * directly as a frame count: 0.5 s is 50 frames. Each test creates its objects, starts tweens,
 * steps frames through the fixture, then reads back transforms, counters or what the callbacks
 * recorded. Some expectations name absolute times or frame numbers and so need a clock and frame
 * count that begin at zero. The first half checks the values that moves, scales and rotations
 * reach; the second half checks destruction, order within a frame, time scale and waiting
 * routines.
 */
#include "engine/tween/transform_tweens.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/tween/tween_value.h"

namespace engine {
namespace {

using ::testing::ElementsAre;

class TransformTweens : public ::testing::Test {
  protected:
    void Frames(int count) { runtime.RunFrames(count, 0.01f); }
    Runtime& runtime = Runtime::Get();
};

TEST_F(TransformTweens, HalfSecondLocalMoveReachesItsTargetExactlyAndCompletesOnceAtHalfASecond) {
    Transform& box = GameObject::Create("box").transform();
    box.SetLocalPosition({1.0f, 2.0f, 3.0f});
    std::vector<float> completedAt;
    TweenLocalMove(box, {0.3f, -0.7f, 0.1f}, 0.5f).OnComplete([&] { completedAt.push_back(Time::time()); });
    // 49 frames make 0.49 s, one step short of the end.
    Frames(49);
    EXPECT_NE(box.localPosition().x, 0.3f);
    // Frame 50 finishes the move; the 29 frames after it would expose a second OnComplete.
    Frames(30);
    // Equality is exact here because the finishing update renders at the full duration, not at the
    // sum of the frame steps, so no rounding from that sum reaches the value.
    EXPECT_EQ(box.localPosition().x, 0.3f);
    EXPECT_EQ(box.localPosition().y, -0.7f);
    EXPECT_EQ(box.localPosition().z, 0.1f);
    ASSERT_EQ(completedAt.size(), 1u);
    EXPECT_NEAR(completedAt[0], 0.5f, 1e-5f);
}

TEST_F(TransformTweens, RelativeAxisMoveEndsAtStartPlusDelta) {
    Transform& block = GameObject::Create("block").transform();
    block.SetLocalPosition({0.0f, 1.0f, 5.0f});
    TweenLocalMoveY(block, -0.33f, 3.0f).SetRelative();
    Frames(300);
    // The end is start plus delta, 1.0 - 0.33 = 0.67, and the z value shows that a one-axis move
    // leaves the other axes alone.
    EXPECT_FLOAT_EQ(block.localPosition().y, 1.0f - 0.33f);
    EXPECT_EQ(block.localPosition().z, 5.0f);
}

TEST_F(TransformTweens, DelayedMoveReadsWhereTheObjectIsWhenTheDelayEnds) {
    Transform& t = GameObject::Create("t").transform();
    TweenLocalMoveX(t, 10.0f, 1.0f).SetDelay(0.5f).SetEase(Ease::Linear);
    Frames(20);
    t.SetLocalPosition({4.0f, 0.0f, 0.0f});  // moved during the delay
    // 20 + 30 frames use up the 0.5 s delay exactly, so the tween starts here with no time left
    // over and still shows its start value.
    Frames(30);
    EXPECT_EQ(t.localPosition().x, 4.0f);
    Frames(50);
    // Half of the linear second has run from the start value 4: 4 + (10 - 4) * 0.5 = 7. A start
    // value read at creation would have given 5.
    EXPECT_NEAR(t.localPosition().x, 7.0f, 1e-4f);
}

TEST_F(TransformTweens, OneAxisTweensOnOneTransformCombine) {
    Transform& t = GameObject::Create("t").transform();
    TweenLocalMoveX(t, 2.0f, 0.5f);
    TweenLocalMoveZ(t, -3.0f, 1.0f);
    TweenScaleY(t, 0.5f, 0.2f);
    // The longest of the three tweens lasts 1.0 s, so after 100 frames each has finished, and none
    // may have overwritten an axis that belongs to another.
    Frames(100);
    EXPECT_EQ(t.localPosition(), Vector3(2.0f, 0.0f, -3.0f));
    EXPECT_EQ(t.localScale(), Vector3(1.0f, 0.5f, 1.0f));
}

TEST_F(TransformTweens, WorldMoveAndScaleShapes) {
    GameObject& parent = GameObject::Create("parent");
    parent.transform().SetPosition({10.0f, 0.0f, 0.0f});
    Transform& child = GameObject::Create("child", parent).transform();
    TweenMove(child, {1.0f, 1.0f, 1.0f}, 0.2f);
    // The delay keeps the parent still until 0.5 s, so the child's world and local positions can
    // be compared at 0.3 s against a parent that is still at x = 10.
    TweenMoveY(parent.transform(), 5.0f, 0.2f).SetDelay(0.5f);
    TweenScale(child, 3.7f, 0.2f);
    Frames(30);
    EXPECT_EQ(child.position(), Vector3(1.0f, 1.0f, 1.0f));
    // World x 1 under a parent at x 10 is local x 1 - 10 = -9.
    EXPECT_EQ(child.localPosition(), Vector3(-9.0f, 1.0f, 1.0f));
    EXPECT_EQ(child.localScale(), Vector3(3.7f, 3.7f, 3.7f));
    Frames(50);
    EXPECT_EQ(parent.transform().position(), Vector3(10.0f, 5.0f, 0.0f));
}

TEST_F(TransformTweens, ZeroLengthScaleLandsAtTheNextTweenUpdateAndCompletesThen) {
    GameObject& timer = GameObject::Create("timer");
    int completed = 0;
    TweenScale(timer.transform(), 0.0f, 0.0f).OnComplete([&] { ++completed; });
    // Nothing may happen inside the creating call: the scale is still one and the callback has not
    // run until a frame is stepped.
    EXPECT_EQ(timer.transform().localScale(), Vector3::one());
    EXPECT_EQ(completed, 0);
    Frames(1);
    EXPECT_EQ(timer.transform().localScale(), Vector3::zero());
    EXPECT_EQ(completed, 1);
}

// fmod keeps the sign of its first argument, so 370 becomes 10 but -10 stays -10 and needs 360
// added to become 350.
float Wrap(float angle) {
    angle = std::fmod(angle, 360.0f);
    return angle < 0.0f ? angle + 360.0f : angle;
}

TEST_F(TransformTweens, FastRotationTakesTheShortestArc) {
    Transform& lever = GameObject::Create("lever").transform();
    lever.SetLocalEulerAngles({0.0f, 350.0f, 0.0f});
    TweenLocalRotate(lever, {0.0f, 10.0f, 0.0f}, 1.0f).SetEase(Ease::Linear);
    Frames(50);
    // Halfway from 350 to 10 by the short way is 0, which may read back as 359.99 or 0.01. Adding
    // 1 before wrapping moves both readings next to 1, away from the jump at 360.
    EXPECT_NEAR(Wrap(lever.localEulerAngles().y + 1.0f), 1.0f, 1e-2f) << "through 0, not through 180";
    Frames(50);
    EXPECT_TRUE(lever.localRotation() == Quaternion::Euler(0.0f, 10.0f, 0.0f));
}

TEST_F(TransformTweens, FastRelativeRotationAddsToTheReadBackAngles) {
    Transform& t = GameObject::Create("t").transform();
    t.SetLocalEulerAngles({10.0f, 0.0f, 0.0f});
    TweenLocalRotate(t, {-30.0f, 0.0f, 0.0f}, 1.0f).SetRelative();
    Frames(100);
    // The given angle is added to the start angle: 10 - 30 = -20.
    EXPECT_TRUE(t.localRotation() == Quaternion::Euler(-20.0f, 0.0f, 0.0f));
}

TEST_F(TransformTweens, Beyond360RotationInterpolatesTheAnglesAsNumbers) {
    Transform& needle = GameObject::Create("needle").transform();
    // 720 degrees in 0.8 s is 900 degrees per second, or 9 per frame, which gives the checkpoints
    // below: 10 frames are 90, 30 are 270, 70 are 630 (again 270), and 80 are 720.
    TweenLocalRotate(needle, {0.0f, 720.0f, 0.0f}, 0.8f, RotateMode::Beyond360).SetEase(Ease::Linear);
    Frames(10);
    EXPECT_NEAR(needle.localEulerAngles().y, 90.0f, 1e-2f);
    Frames(20);
    EXPECT_NEAR(needle.localEulerAngles().y, 270.0f, 1e-2f) << "270 of the first turn";
    Frames(40);
    EXPECT_NEAR(needle.localEulerAngles().y, 270.0f, 1e-2f) << "270 of the second turn";
    Frames(10);
    EXPECT_TRUE(needle.localRotation() == Quaternion::identity()) << "two full turns end where they began";
}

TEST_F(TransformTweens, LocalAxisTurnLoopsAFullRevolution) {
    Transform& stirrer = GameObject::Create("stirrer").transform();
    stirrer.SetLocalEulerAngles({20.0f, 0.0f, 0.0f});
    // Kept as the reference for both checks: the half turn is built on it, and whole revolutions
    // must come back to it.
    const Quaternion rest = stirrer.localRotation();
    int loops = 0;
    TweenLocalRotate(stirrer, {0.0f, -360.0f, 0.0f}, 2.5f, RotateMode::AddLocalAxes)
        .SetEase(Ease::Linear)
        .SetLoops(3, LoopType::Restart)
        .OnStepComplete([&] { ++loops; });
    // One loop is 250 frames, so 125 frames are half of it, -180 degrees. The turn is multiplied
    // on the right of the rest rotation, which makes it a turn about the object's own axes.
    Frames(125);
    EXPECT_TRUE(stirrer.localRotation() == rest * Quaternion::Euler(0.0f, -180.0f, 0.0f))
        << "half a turn about its own tilted y axis";
    // 125 + 625 = 750 frames, exactly three loops of 250; the last loop must count as a step too.
    Frames(625);
    EXPECT_EQ(loops, 3);
    EXPECT_TRUE(stirrer.localRotation() == rest);
}

TEST_F(TransformTweens, WorldAxisTurnRotatesAboutTheWorldAxesEvenUnderARotatedParent) {
    GameObject& parent = GameObject::Create("parent");
    parent.transform().SetRotation(Quaternion::Euler(0.0f, 90.0f, 0.0f));
    Transform& jaw = GameObject::Create("jaw", parent).transform();
    const Quaternion start = jaw.rotation();
    TweenLocalRotate(jaw, {0.0f, 0.0f, 30.0f}, 0.5f, RotateMode::AddWorldAxes);
    // The one second delay holds the parent at its 90 degree rotation while the jaw turns and is
    // checked; otherwise the parent would carry the jaw's world rotation along.
    TweenRotate(parent.transform(), {45.0f, 0.0f, 0.0f}, 0.5f, RotateMode::AddWorldAxes).SetDelay(1.0f);
    Frames(60);
    // The added turn stands on the left of the start rotation, which makes it a turn about the
    // world axes.
    EXPECT_TRUE(jaw.rotation() == Quaternion::Euler(0.0f, 0.0f, 30.0f) * start);
    Frames(100);
    EXPECT_TRUE(parent.transform().rotation() ==
                Quaternion::Euler(45.0f, 0.0f, 0.0f) * Quaternion::Euler(0.0f, 90.0f, 0.0f));
}

TEST_F(TransformTweens, KillByTransformAndIsTweening) {
    Transform& a = GameObject::Create("a").transform();
    Transform& b = GameObject::Create("b").transform();
    TweenLocalMoveX(a, 1.0f, 1.0f);
    TweenScale(a, 2.0f, 1.0f);
    TweenLocalMoveX(b, 1.0f, 1.0f);
    EXPECT_TRUE(Tweens::IsTweening(&a));
    // Kill counts the tweens whose target is this transform, here the move and the scale; the
    // tween on b must go on.
    EXPECT_EQ(Tweens::Kill(&a), 2);
    EXPECT_FALSE(Tweens::IsTweening(&a));
    Frames(100);
    EXPECT_EQ(a.localPosition().x, 0.0f);
    EXPECT_EQ(b.localPosition().x, 1.0f);
}

// ---------------------------------------------------------------------------------------------
// Lifetime, frame order and time

TEST_F(TransformTweens, TweenOnADestroyedObjectStopsWithoutALogLine) {
    LogCapture log;
    GameObject& box = GameObject::Create("box");
    int completed = 0, killed = 0;
    Tweener t =
        TweenMove(box.transform(), {5.0f, 0.0f, 0.0f}, 1.0f).OnComplete([&] { ++completed; }).OnKill([&] {
            ++killed;
        });
    Frames(10);
    Object::Destroy(box);
    // The move would have completed at frame 100, so 200 more frames leave room for a wrong
    // OnComplete or a second OnKill to show up.
    Frames(200);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(killed, 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

class Gauge : public Component {
  public:
    float level = 0.0f;
};

// Covers two ways of tying a tween to a lifetime: a component as target, destroyed while its
// object stays, and a link to an object that is destroyed with its components. The lambdas hold
// references to the gauges, so no getter or setter may run once these are gone.
TEST_F(TransformTweens, ValueTweenTiedToAComponentOrItsObjectStopsWhenItGoes) {
    LogCapture log;
    GameObject& a = GameObject::Create("a");
    Gauge& gaugeA = a.AddComponent<Gauge>();
    GameObject& b = GameObject::Create("b");
    Gauge& gaugeB = b.AddComponent<Gauge>();
    Tweener byTarget =
        TweenTo([&gaugeA] { return gaugeA.level; }, [&gaugeA](float v) { gaugeA.level = v; }, 1.0f, 1.0f)
            .SetTarget(&gaugeA);
    Tweener byLink =
        TweenTo([&gaugeB] { return gaugeB.level; }, [&gaugeB](float v) { gaugeB.level = v; }, 1.0f, 1.0f)
            .SetLink(b);
    Frames(10);
    Object::Destroy(gaugeA);
    Object::Destroy(b);
    Frames(100);  // under AddressSanitizer a setter call on a dead gauge would be a use after free
    EXPECT_FALSE(byTarget.IsActive());
    EXPECT_FALSE(byLink.IsActive());
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(TransformTweens, InactiveObjectsKeepTweening) {
    GameObject& hidden = GameObject::Create("hidden");
    hidden.SetActive(false);
    TweenScale(hidden.transform(), 0.0f, 0.3f);
    Frames(40);
    EXPECT_EQ(hidden.transform().localScale(), Vector3::zero());
}

// Starts a zero-length tween from Update in frame 2 and records the frame in which it completes.
class StartsATweenInUpdate : public Component {
  public:
    std::vector<std::int64_t> movedAt;
    void Update() override {
        if (Time::frameCount() != 2) return;
        TweenLocalMoveY(transform(), 1.0f, 0.0f).OnComplete([this] {
            movedAt.push_back(Time::frameCount());
        });
    }
};

TEST_F(TransformTweens, TweenStartedInUpdateFirstMovesInTheNextFrame) {
    auto& starter = GameObject::Create("starter").AddComponent<StartsATweenInUpdate>();
    Frames(2);
    EXPECT_EQ(starter.transform().localPosition().y, 0.0f) << "not in the frame whose Update created it";
    Frames(1);
    EXPECT_EQ(starter.transform().localPosition().y, 1.0f);
    // Created in frame 2, the tween gets its first update in frame 3, where a zero length also
    // completes it.
    EXPECT_THAT(starter.movedAt, ElementsAre(3));
}

// A completion that destroys at once the object its own tween and a second tween move: nothing of
// either is freed while the tween pass goes on, and the second is dropped without a callback.
struct Freed final : Component {
    // Shared by all instances and not reset by itself, so a test has to zero it before counting.
    static inline int count = 0;
    ~Freed() override { ++count; }
};

TEST_F(TransformTweens, ACompletionThatDestroysTheTargetAtOnceLeavesNothingDangling) {
    Freed::count = 0;
    GameObject& box = GameObject::Create("box");
    box.AddComponent<Freed>();
    Ref<GameObject> boxRef(box);
    int laterCallbacks = 0;
    TweenLocalMoveX(box.transform(), 1.0f, 0.1f).OnComplete([&] {
        Object::DestroyImmediate(*boxRef);
        // The reference reads empty at once, while the component's destructor is still held back
        // until the tween pass is over.
        EXPECT_FALSE(boxRef);
        EXPECT_EQ(Freed::count, 0) << "freed inside the tween pass";
    });
    TweenScale(box.transform(), 2.0f, 0.5f).OnComplete([&] { ++laterCallbacks; });
    // The second tween would complete at frame 50, so 60 frames would reveal its callback if it
    // had not been dropped.
    Frames(60);
    EXPECT_FALSE(boxRef);
    EXPECT_EQ(Freed::count, 1);
    EXPECT_EQ(laterCallbacks, 0);
}

TEST_F(TransformTweens, UnscaledTweensRunAtTimeScaleZeroAndScaledOnesWait) {
    Transform& t = GameObject::Create("t").transform();
    float value = 0.0f;
    Time::SetTimeScale(0.0f);
    TweenLocalMoveX(t, 1.0f, 0.5f);
    TweenTo([&] { return value; }, [&](float v) { value = v; }, 1.0f, 0.5f).SetIgnoreTimeScale();
    bool called = false;
    Tweens::DelayedCall(0.3f, [&] { called = true; }).SetIgnoreTimeScale();
    // 60 frames are 0.6 s of unscaled time, enough for the 0.5 s value tween and the 0.3 s call,
    // while the scaled move receives no time.
    Frames(60);
    EXPECT_EQ(t.localPosition().x, 0.0f);
    EXPECT_EQ(value, 1.0f);
    EXPECT_TRUE(called);
    Time::SetTimeScale(2.0f);
    // 25 frames of 0.01 s at scale 2 are 0.5 s of scaled time, the whole length of the move that
    // had been waiting.
    Frames(25);
    EXPECT_EQ(t.localPosition().x, 1.0f) << "0.25 s of frames at double speed";
}

// Starts a half second tween from a routine and records the frame in which the wait ends; the
// handle is a public member so that a test can kill the tween from outside.
class WaitsForATween : public Component {
  public:
    std::int64_t resumedAt = 0;
    Tweener tween;
    void Start() override { StartRoutine(Run()); }
    Routine Run() {
        tween = TweenLocalMoveX(transform(), 1.0f, 0.5f);
        co_await tween.WaitForCompletion();
        resumedAt = Time::frameCount();
    }
};

// The tween is created in frame 1 and first moves in frame 2, so its 50th update falls in frame
// 51. Routines run before tweens within a frame, so the waiting one notices in frame 52.
TEST_F(TransformTweens, RoutineWaitsForATweenToComplete) {
    auto& waiter = GameObject::Create("waiter").AddComponent<WaitsForATween>();
    Frames(1);  // Start, which starts the routine and the tween in frame 1
    Frames(49);
    EXPECT_EQ(waiter.resumedAt, 0);
    Frames(1);
    EXPECT_EQ(waiter.transform().localPosition().x, 1.0f) << "completed in frame 51";
    EXPECT_EQ(waiter.resumedAt, 0);
    Frames(1);
    EXPECT_EQ(waiter.resumedAt, 52) << "the routine sees it at its next poll";
}

TEST_F(TransformTweens, RoutineWaitEndsWhenTheTweenIsKilled) {
    auto& waiter = GameObject::Create("waiter").AddComponent<WaitsForATween>();
    Frames(10);
    waiter.tween.Kill();
    Frames(1);
    // The kill happens between frames 10 and 11, so the poll in frame 11 already finds the handle
    // inactive.
    EXPECT_EQ(waiter.resumedAt, 11);
}

}  // namespace
}  // namespace engine
