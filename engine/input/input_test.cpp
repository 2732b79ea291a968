/*
 * Exercises the input system from end to end: events go in through InputSimulator, the runtime is
 * stepped, and the result is read back through Input, InputAction or its callbacks. Each step
 * consumes one queued frame, so the order of injecting, stepping and reading is part of what is
 * tested. Small helpers turn buttons, touches and callbacks into strings, which lets a sequence
 * over several frames be compared as one list. The state behind it is process-wide, and several
 * tests expect to start from untouched input, for example with the mouse at zero.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/input/input.h"
#include "engine/input/input_action.h"
#include "engine/input/input_simulator.h"

namespace engine {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class InputTest : public ::testing::Test {
  protected:
    Runtime& runtime = Runtime::Get();
    // One engine step runs one input snapshot, so the tests measure time by counting calls to
    // this.
    void Frame() { runtime.Step(0.01f); }
};

// What a component reading the mouse button sees, frame by frame.
std::string ButtonState() {
    // "down " and "held " end in a space but "up" does not, so the expected strings look like
    // "down held " for a press frame and "" for an idle one.
    return std::string(Input::GetMouseButtonDown(0) ? "down " : "") +
           (Input::GetMouseButton(0) ? "held " : "") + (Input::GetMouseButtonUp(0) ? "up" : "");
}

TEST_F(InputTest, InjectedEventsTakeEffectAtTheNextSnapshotOnly) {
    InputSimulator::MoveMouse({100.0f, 200.0f});
    InputSimulator::PressMouseButton(0);
    // The press is still queued here: no snapshot has run, so the old state must show.
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::mousePosition(), Vector3::zero());
    Frame();
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::mousePosition(), Vector3(100.0f, 200.0f, 0.0f));
}

TEST_F(InputTest, MouseButtonIsDownHeldAndUpInTheRightFrames) {
    std::vector<std::string> seen;
    InputSimulator::PressMouseButton(0);
    // Two advances put the release two frames after the press, leaving an empty frame between them
    // in which the button is only held.
    InputSimulator::NextFrame();
    InputSimulator::NextFrame();
    InputSimulator::ReleaseMouseButton(0);
    // The fourth step has no events left and shows that "up" lasts for a single frame.
    for (int i = 0; i < 4; ++i) {
        Frame();
        seen.push_back(ButtonState());
    }
    EXPECT_THAT(seen, ElementsAre("down held ", "held ", "up", ""));
}

// Down and up are kept apart from the held state, so a click that fits in one snapshot is not lost
// even though the button ends up not held.
TEST_F(InputTest, PressAndReleaseInOneFrameAreBothReported) {
    InputSimulator::PressMouseButton(1);
    InputSimulator::ReleaseMouseButton(1);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_TRUE(Input::GetMouseButtonUp(1));
    EXPECT_FALSE(Input::GetMouseButton(1));
}

TEST_F(InputTest, MouseMovementGivesDeltaAndAxesForOneFrame) {
    // This first move sets the starting point (10,10); the delta checked below is measured from
    // there, 40 - 10 = 30 and 0 - 10 = -10.
    InputSimulator::MoveMouse({10.0f, 10.0f});
    Frame();
    InputSimulator::MoveMouse({40.0f, 0.0f});
    InputSimulator::ScrollWheel(2.0f);
    Frame();
    EXPECT_EQ(Input::mousePositionDelta(), Vector2(30.0f, -10.0f));
    // The mouse axes are a tenth of the raw input: 30 gives 3, -10 gives -1, and 2 notches give
    // 0.2.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 3.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -1.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.2f);
    EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0.0f, 2.0f));
    // A frame without events clears delta, axes and scroll but keeps the position.
    Frame();
    EXPECT_EQ(Input::mousePositionDelta(), Vector2::zero());
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.0f);
    EXPECT_EQ(Input::mousePosition(), Vector3(40.0f, 0.0f, 0.0f));
}

TEST_F(InputTest, AxisOverridesLastOneFrame) {
    InputSimulator::SetAxis("Horizontal", 0.5f);
    Frame();
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.5f);
    // Nothing is injected for this frame and no key is held, so the axis falls back to zero.
    Frame();
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.0f);
}

TEST_F(InputTest, KeysAndTheAxesAndButtonsMadeOfThem) {
    InputSimulator::PressKey(KeyCode::Escape);
    InputSimulator::PressKey(KeyCode::A);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetButtonDown("Cancel"));
    EXPECT_TRUE(Input::GetKey(KeyCode::A));
    // The axis is derived from the held A key; no axis override is injected in this test.
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), -1.0f);
    EXPECT_FALSE(Input::GetKey(KeyCode::S));
    InputSimulator::ReleaseKey(KeyCode::Escape);
    InputSimulator::PressKey(KeyCode::S);
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::S));
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), -1.0f);
    // A has no event in the second frame, so it stays held without counting as newly pressed.
    EXPECT_TRUE(Input::GetKey(KeyCode::A));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::A));
}

TEST_F(InputTest, KeyDownAnswersCountOnlyReadsThatSawThePress) {
    EXPECT_EQ(Input::keyDownAnswers(KeyCode::Escape), 0u);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape)) << "a read before the press is no answer";
    InputSimulator::PressKey(KeyCode::Escape);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetButtonDown("Cancel"));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Return));
    // Two reads saw the press: the direct one and "Cancel", which is answered through Escape. The
    // read before the press returned false and added nothing.
    EXPECT_EQ(Input::keyDownAnswers(KeyCode::Escape), 2u);
    EXPECT_EQ(Input::keyDownAnswers(KeyCode::Return), 0u);
    Frame();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape)) << "held, no longer down";
    // A read that returns false leaves the count alone, and the earlier answers are kept across
    // frames.
    EXPECT_EQ(Input::keyDownAnswers(KeyCode::Escape), 2u);
}

// Only a mouse event is injected, yet the press must also answer to the key query for Mouse0 and
// to the named button "Fire1".
TEST_F(InputTest, MouseButtonsReadAsKeysAndNamedButtons) {
    InputSimulator::PressMouseButton(0);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Mouse0));
    EXPECT_TRUE(Input::GetButton("Fire1"));
    EXPECT_FALSE(Input::GetButton("Fire2"));
}

TEST_F(InputTest, UnknownNamesReadZeroAndLogOnce) {
    LogCapture log;
    EXPECT_FLOAT_EQ(Input::GetAxis("Nope"), 0.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Nope"), 0.0f);
    EXPECT_FALSE(Input::GetButton("Nope"));
    // Three reads give two errors: "Nope" is reported once as an axis and once as a button, and
    // the repeated axis read stays silent.
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
}

std::string Describe(const Touch& t) {
    // Indexed by the numeric value of the touch phase, so the names must stay in the order of that
    // enum.
    static const char* phases[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};
    // Coordinates are cut to whole numbers, so tests using this should pass whole positions or a
    // difference would go unseen.
    return std::to_string(t.fingerId) + " " + phases[static_cast<int>(t.phase)] + " (" +
           std::to_string(static_cast<int>(t.position.x)) + "," +
           std::to_string(static_cast<int>(t.position.y)) + ") d(" +
           std::to_string(static_cast<int>(t.deltaPosition.x)) + "," +
           std::to_string(static_cast<int>(t.deltaPosition.y)) + ")";
}

// Keeps the order of Input::GetTouch, so comparing with ElementsAre also checks the order of the
// fingers.
std::vector<std::string> TouchesNow() {
    std::vector<std::string> out;
    for (int i = 0; i < Input::touchCount(); ++i) out.push_back(Describe(Input::GetTouch(i)));
    return out;
}

TEST_F(InputTest, TouchPhasesPositionsAndDeltasOverFrames) {
    InputSimulator::BeginTouch(0, {10, 10});
    InputSimulator::NextFrame();
    InputSimulator::MoveTouch(0, {30, 10});
    InputSimulator::BeginTouch(1, {100, 100});
    // The double advance leaves the third frame empty; both fingers must then read as Stationary
    // with no delta.
    InputSimulator::NextFrame();
    InputSimulator::NextFrame();
    InputSimulator::EndTouch(0);
    InputSimulator::CancelTouch(1);
    std::vector<std::vector<std::string>> frames;
    // Four frames are queued and five are run: a finished touch is still listed in the frame that
    // reports its end and is gone in the next.
    for (int i = 0; i < 5; ++i) {
        Frame();
        frames.push_back(TouchesNow());
    }
    EXPECT_THAT(frames[0], ElementsAre("0 Began (10,10) d(0,0)"));
    EXPECT_THAT(frames[1], ElementsAre("0 Moved (30,10) d(20,0)", "1 Began (100,100) d(0,0)"));
    EXPECT_THAT(frames[2], ElementsAre("0 Stationary (30,10) d(0,0)", "1 Stationary (100,100) d(0,0)"));
    EXPECT_THAT(frames[3], ElementsAre("0 Ended (30,10) d(0,0)", "1 Canceled (100,100) d(0,0)"));
    EXPECT_THAT(frames[4], IsEmpty());
}

// Both events share one queued frame, but a touch shows one phase per frame. The end is therefore
// held back until the next snapshot, so a reader sees Began and then Ended.
TEST_F(InputTest, FingerDownAndUpWithinOneFrameIsSeenAsATap) {
    InputSimulator::BeginTouch(3, {5, 5});
    InputSimulator::EndTouch(3);
    Frame();
    EXPECT_THAT(TouchesNow(), ElementsAre("3 Began (5,5) d(0,0)"));
    Frame();
    EXPECT_THAT(TouchesNow(), ElementsAre("3 Ended (5,5) d(0,0)"));
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, TouchOutOfRangeThrowsAndBadEventsAreIgnoredWithAWarning) {
    EXPECT_THROW(Input::GetTouch(0), std::out_of_range);
    LogCapture log;
    InputSimulator::MoveTouch(7, {1, 1});
    InputSimulator::BeginTouch(1, {1, 1});
    InputSimulator::BeginTouch(1, {2, 2});
    Frame();
    // One warning is for moving finger 7, which never went down, the other for the second begin of
    // finger 1.
    EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
    // The repeated begin must not move the finger: it stays at (1,1) from the first one.
    EXPECT_THAT(TouchesNow(), ElementsAre("1 Began (1,1) d(0,0)"));
}

TEST_F(InputTest, DragPathRunsOverSeveralFramesAndGesturesFollowEachOther) {
    InputSimulator::Drag({{0, 0}, {10, 0}, {20, 0}});
    InputSimulator::Tap({50, 50});
    // The drag of three points takes 4 frames (three positions and the release) and the tap takes
    // 2.
    EXPECT_EQ(InputSimulator::pendingFrames(), 6u);
    std::vector<std::string> seen;
    // The seventh step runs on an exhausted queue and shows that the mouse stays where the tap
    // left it.
    for (int i = 0; i < 7; ++i) {
        Frame();
        seen.push_back(ButtonState() + std::to_string(static_cast<int>(Input::mousePosition().x)));
    }
    EXPECT_THAT(seen, ElementsAre("down held 0", "held 10", "held 20", "up20", "down held 50", "up50", "50"));
    EXPECT_EQ(InputSimulator::pendingFrames(), 0u);
}

TEST_F(InputTest, MultiTouchDragMovesFingersTogether) {
    // Finger 0 has three points and finger 1 only two, so the paths differ in length on purpose.
    InputSimulator::MultiTouchDrag({{0, {{100, 100}, {90, 100}, {80, 100}}}, {1, {{200, 100}, {210, 100}}}});
    std::vector<std::vector<std::string>> frames;
    for (int i = 0; i < 4; ++i) {
        Frame();
        frames.push_back(TouchesNow());
    }
    EXPECT_THAT(frames[1], ElementsAre("0 Moved (90,100) d(-10,0)", "1 Moved (210,100) d(10,0)"));
    // Finger 1 has run out of points and holds still here, but it lifts only in the next frame,
    // together with finger 0.
    EXPECT_THAT(frames[2], ElementsAre("0 Moved (80,100) d(-10,0)", "1 Stationary (210,100) d(0,0)"));
    EXPECT_THAT(frames[3], ElementsAre("0 Ended (80,100) d(0,0)", "1 Ended (210,100) d(0,0)"));
}

TEST_F(InputTest, PrimaryPointerIsTheFirstTouchElseTheMouse) {
    InputSimulator::MoveMouse({1, 2});
    InputSimulator::PressMouseButton(0);
    Frame();
    PointerState p = Input::PrimaryPointer();
    // The mouse is told apart from fingers by the pointer id -1.
    EXPECT_EQ(p.pointerId, -1);
    EXPECT_TRUE(p.pressedThisFrame);
    EXPECT_EQ(p.position, Vector2(1, 2));
    InputSimulator::BeginTouch(4, {30, 40});
    // The mouse button has not been released, so this shows that a touch takes precedence even
    // over a held mouse.
    Frame();
    p = Input::PrimaryPointer();
    EXPECT_EQ(p.pointerId, 4);
    EXPECT_TRUE(p.pressedThisFrame);
    EXPECT_EQ(p.position, Vector2(30, 40));
}

TEST_F(InputTest, PointerOverInterfaceAsksTheInstalledTestUnlessOverridden) {
    // With no test installed and no override, the answer is false.
    EXPECT_FALSE(Input::IsPointerOverInterface());
    std::vector<int> asked;
    // Records each id it is asked about, so that calls answered without it can be noticed below.
    Input::SetPointerOverInterfaceTest([&](int id) {
        asked.push_back(id);
        return id == 2;
    });
    EXPECT_TRUE(Input::IsPointerOverInterface(2));
    EXPECT_FALSE(Input::IsPointerOverInterface(-1));
    InputSimulator::SetPointerOverInterface(true);
    EXPECT_TRUE(Input::IsPointerOverInterface(-1));
    InputSimulator::ClearPointerOverInterface();
    EXPECT_FALSE(Input::IsPointerOverInterface(-1));
    // Only three of the four calls after installation are recorded; the one made under the
    // override was answered without asking the test.
    EXPECT_THAT(asked, ElementsAre(2, -1, -1));
}

// ---- actions ----

class ActionJournal {
  public:
    // The handlers capture this, so a journal has to stay alive and at the same address for as
    // long as its action reports.
    explicit ActionJournal(InputAction& action) {
        action.started.Add([this](const InputActionCallbackContext& c) { Note("started", c); });
        action.performed.Add([this](const InputActionCallbackContext& c) { Note("performed", c); });
        action.canceled.Add([this](const InputActionCallbackContext& c) { Note("canceled", c); });
    }
    std::vector<std::string> lines;

  private:
    void Note(const char* what, const InputActionCallbackContext& c) {
        const Vector2 v = c.ReadValue<Vector2>();
        // Values are multiplied by ten and cut to integers to keep one decimal readable: 0.5
        // becomes 5, -0.2 becomes -2, and a pressed button's 1 becomes 10.
        lines.push_back(c.action->name() + " " + what + " " + std::to_string(static_cast<int>(v.x * 10)) +
                        "," + std::to_string(static_cast<int>(v.y * 10)));
    }
};

TEST_F(InputTest, ButtonActionsStartPerformAndCancel) {
    ActionJournal move(InputAction::Find("move"));
    ActionJournal rotate(InputAction::Find("rotate"));
    InputSimulator::PressAction("move");
    Frame();
    EXPECT_TRUE(InputAction::Find("move").IsPressed());
    EXPECT_TRUE(InputAction::Find("move").WasPressedThisFrame());
    EXPECT_EQ(InputAction::Find("move").phase(), InputActionPhase::Performed);
    // The button stays pressed without a new event; the journal shows no second "performed" for
    // this frame, unlike a Value action.
    Frame();
    EXPECT_FALSE(InputAction::Find("move").WasPressedThisFrame());
    InputSimulator::ReleaseAction("move");
    InputSimulator::PressAction("rotate");
    Frame();
    EXPECT_THAT(move.lines, ElementsAre("move started 10,0", "move performed 10,0", "move canceled 0,0"));
    EXPECT_THAT(rotate.lines, ElementsAre("rotate started 10,0", "rotate performed 10,0"));
    // Canceled is only reported in passing; once the snapshot is over the action is back to
    // waiting.
    EXPECT_EQ(InputAction::Find("move").phase(), InputActionPhase::Waiting);
}

TEST_F(InputTest, ValueActionsReportEachFrameAndCancelBackAtZero) {
    ActionJournal look(InputAction::Find("look"));
    ActionJournal zoom(InputAction::Find("zoom"));
    InputSimulator::SetActionValue("look", Vector2{0.5f, -0.2f});
    InputSimulator::SetActionValue("zoom", 0.3f);
    // "look" gets a value in two frames and "zoom" only in the first, so they fall back to zero in
    // different snapshots.
    InputSimulator::NextFrame();
    InputSimulator::SetActionValue("look", Vector2{0.5f, -0.2f});
    for (int i = 0; i < 3; ++i) Frame();
    // Started comes once although the value is set twice; the third, empty frame brings the
    // cancel.
    EXPECT_THAT(look.lines, ElementsAre("look started 5,-2", "look performed 5,-2", "look performed 5,-2",
                                        "look canceled 0,0"));
    EXPECT_THAT(zoom.lines, ElementsAre("zoom started 3,0", "zoom performed 3,0", "zoom canceled 0,0"));
    EXPECT_EQ(InputAction::Find("zoom").ReadValue<float>(), 0.0f);
}

// A fired phase is reported alone, without the phases that a real press would add around it, and
// carries the default zero value.
TEST_F(InputTest, FiredPhasesArriveAsGiven) {
    ActionJournal move(InputAction::Find("move"));
    InputSimulator::FireAction("move", InputActionPhase::Started);
    InputSimulator::NextFrame();
    InputSimulator::FireAction("move", InputActionPhase::Canceled);
    Frame();
    // Still Started, since no performed report follows a fired one.
    EXPECT_EQ(InputAction::Find("move").phase(), InputActionPhase::Started);
    Frame();
    EXPECT_THAT(move.lines, ElementsAre("move started 0,0", "move canceled 0,0"));
}

TEST_F(InputTest, DisabledActionsTakeNoInputAndCancelWhatWasInProgress) {
    InputAction& move = InputAction::Find("move");
    ActionJournal journal(move);
    InputSimulator::PressAction("move");
    Frame();
    // This alone delivers the "canceled" line, before any further frame is run.
    move.Disable();
    EXPECT_EQ(move.phase(), InputActionPhase::Disabled);
    InputSimulator::ReleaseAction("move");
    InputSimulator::NextFrame();
    InputSimulator::PressAction("move");
    // These two frames consume the release and the press queued above while the action is
    // disabled, so neither may add a line to the journal.
    Frame();
    Frame();
    EXPECT_THAT(journal.lines, ElementsAre("move started 10,0", "move performed 10,0", "move canceled 0,0"));
    move.Enable();
    // A fresh press is needed because the earlier one was already taken from the queue while the
    // action was disabled.
    InputSimulator::PressAction("move");
    Frame();
    EXPECT_TRUE(move.IsPressed());
}

TEST_F(InputTest, ActionCallbackExceptionsAreContained) {
    InputAction& move = InputAction::Find("move");
    std::vector<std::string> after;
    // Throws in the first of the two reports of a press; the second must still arrive and the
    // exception text must reach the log.
    move.started.Add([](const InputActionCallbackContext&) { throw std::runtime_error("listener fault"); });
    move.performed.Add([&](const InputActionCallbackContext&) { after.push_back("performed"); });
    LogCapture log;
    InputSimulator::PressAction("move");
    Frame();
    EXPECT_THAT(after, ElementsAre("performed"));
    EXPECT_TRUE(log.Contains("listener fault"));
}

TEST_F(InputTest, OtherActionNamesAreButtonsCreatedOnFirstUse) {
    InputAction& jump = InputAction::Find("jump");
    EXPECT_EQ(jump.type(), InputActionType::Button);
    // Comparing addresses proves that the second lookup returns the same object and not a new one
    // with an equal name.
    EXPECT_EQ(&InputAction::Find("jump"), &jump);
    std::vector<std::string> names;
    for (InputAction* a : InputAction::All()) names.push_back(a->name());
    // The four built-in actions come first, and a name created on demand is appended after them.
    EXPECT_THAT(names, ElementsAre("look", "move", "rotate", "zoom", "jump"));
}

}  // namespace
}  // namespace engine
