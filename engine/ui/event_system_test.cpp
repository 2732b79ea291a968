/*
 * Exercises the event system from simulated mouse, touch and back-key input through to clicks,
 * selection, drags and trigger callbacks. Each test builds a small interface under the fixture's
 * canvas, feeds input through InputSimulator or UiDriver, runs frames so that it plays out, then
 * checks what the handlers recorded. Buttons made by Counted share one list of click names, so a
 * test can check which button was hit as well as the order. Positions are offsets from the canvas
 * centre, turned into screen pixels by At.
 */
#include "engine/ui/event_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/input/input_simulator.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/ui_test_fixture.h"

namespace engine {
namespace {

using testing::UiTest;

// Holds the click record and the helpers the tests share.
class EventSystemTest : public UiTest {
  protected:
    // Names of the clicked buttons, oldest first; a button clicked twice appears twice.
    std::vector<std::string> clicks;

    // The listener keeps its own copy of the name but writes to the fixture's list through `this`,
    // so the button must not be clicked after the fixture is gone.
    Button& Counted(const std::string& name, GameObject& parent, Vector2 at, Vector2 size = {300, 100}) {
        Button& b = MakeButton(name, parent, "", at, size);
        b.onClick.AddListener([this, name] { clicks.push_back(name); });
        return b;
    }
    // Screen pixels of a point `at` from the canvas centre.
    static Vector2 At(Vector2 at) { return Vector2(540, 960) + at; }
};

TEST_F(EventSystemTest, ATapReachesTheTopMostElementInSortOrder) {
    Counted("Below", canvas, {0, 0});
    Counted("Above", canvas, {50, 0});  // later sibling: drawn on top where they overlap
    GameObject& overlay = MakeCanvas("Overlay", 10);
    Counted("Overlay", overlay, {-100, 0}, {40, 40});

    // Overlay covers x -120 to -80 and y -20 to 20, inside Below's area, and wins there because
    // its canvas has the higher sort order.
    InputSimulator::Tap(At({-100, 0}));
    Frames(3);
    // Outside Overlay but inside both siblings: Below spans x -150 to 150 and Above x -100 to 200.
    InputSimulator::Tap(At({60, 0}));
    Frames(3);
    InputSimulator::Tap(At({-110, 15}));
    Frames(3);
    // Left of Above's edge at -100 and outside Overlay, so Below alone is under this finger.
    InputSimulator::TouchTap(3, At({-140, -40}));
    Frames(3);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Overlay", "Above", "Overlay", "Below"}));
}

TEST_F(EventSystemTest, TheInputModuleAsksWhetherThePointerIsOverTheInterface) {
    GameObject& panel = Box("Panel", canvas, {400, 400});
    panel.AddComponent<Image>();
    InputSimulator::MoveMouse(At({0, 0}));
    Frames();
    EXPECT_TRUE(Input::IsPointerOverInterface(-1));
    // The panel reaches 200 pixels to each side of the centre, so 300 is off it.
    InputSimulator::MoveMouse(At({300, 0}));
    Frames();
    EXPECT_FALSE(Input::IsPointerOverInterface(-1));

    InputSimulator::BeginTouch(1, At({0, 100}));
    Frames();
    EXPECT_TRUE(Input::IsPointerOverInterface(1));
    EXPECT_FALSE(Input::IsPointerOverInterface(2)) << "no such finger";

    // A group that lets the pointer through makes the panel transparent to it.
    panel.AddComponent<CanvasGroup>().SetBlocksRaycasts(false);
    // No frame runs between the change and this question, so the answer has to come from the
    // group's present state and not from the last frame's hit.
    EXPECT_FALSE(Input::IsPointerOverInterface(1));
}

TEST_F(EventSystemTest, ADragInAListScrollsItAndCancelsTheClick) {
    GameObject& view = Box("List", canvas, {600, 600});
    view.AddComponent<Image>();
    GameObject& content = Box("Content", view, {600, 1200});
    ScrollRect& scroll = view.AddComponent<ScrollRect>();
    scroll.SetContent(RectTransform::Of(content));
    scroll.SetHorizontal(false);
    // Without inertia the content stays where the release leaves it, which keeps the position
    // checked below exact.
    scroll.SetInertia(false);
    // Content is 600 taller than the view, so at -300 its top edge meets the view's top. Row, 300
    // above the content's centre, then lies at the view's centre, where the drag starts.
    RectTransform::Of(content)->SetAnchoredPosition({0, -300});
    Counted("Row", content, {0, 300});

    // The move to 20 starts the drag; the remaining 80 pixels, from 20 to 100, move the content
    // from -300 to -220.
    InputSimulator::Drag({At({0, 0}), At({0, 20}), At({0, 60}), At({0, 100})});
    Frames(6);
    EXPECT_TRUE(clicks.empty()) << "a drag is not a click";
    // The content follows the pointer from where the drag began (20 pixels up, past the threshold).
    EXPECT_NEAR(RectTransform::Of(content)->anchoredPosition().y, -220, 1e-3f);

    // Row has moved up by 80 with the content, so a tap there must reach it, and the earlier drag
    // must not swallow this click.
    InputSimulator::Tap(At({0, 80}));
    Frames(3);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Row"}));
}

TEST_F(EventSystemTest, EventTriggerHearsEnterExitDownAndUp) {
    GameObject& star = Box("Star", canvas, {100, 100});
    star.AddComponent<Image>();
    EventTrigger& trigger = star.AddComponent<EventTrigger>();
    std::vector<std::string> seen;
    // Listeners are added in a different order from the one expected below, so the result reflects
    // when events are raised and not when entries were made.
    for (auto [type, name] : {std::pair{EventTriggerType::PointerEnter, "enter"},
                              {EventTriggerType::PointerExit, "exit"},
                              {EventTriggerType::PointerDown, "down"},
                              {EventTriggerType::PointerUp, "up"},
                              {EventTriggerType::PointerClick, "click"}})
        trigger.EntryFor(type).callback.AddListener(
            [&seen, n = std::string(name)](const BaseEventData&) { seen.push_back(n); });

    InputSimulator::MoveMouse(At({0, 0}));
    Frames();
    // The pointer already rests on the star, so the tap must not bring a second enter.
    InputSimulator::Tap(At({0, 0}));
    Frames(3);
    InputSimulator::MoveMouse(At({400, 0}));
    Frames();
    EXPECT_EQ(seen, (std::vector<std::string>{"enter", "down", "up", "click", "exit"}));
}

TEST_F(EventSystemTest, AHandlerDestroyingItsObjectAtOnceLeavesThePointerWorking) {
    // Each pass destroys the star during a different event of the same pointer sequence, so the
    // events still due after it meet an object that no longer exists.
    for (const EventTriggerType type :
         {EventTriggerType::PointerEnter, EventTriggerType::PointerExit, EventTriggerType::PointerDown,
          EventTriggerType::PointerUp, EventTriggerType::PointerClick}) {
        SCOPED_TRACE(static_cast<int>(type));
        clicks.clear();
        GameObject& row = Box("Row", canvas, {300, 300});
        GameObject& star = Box("Star", row, {100, 100});
        star.AddComponent<Image>();
        EventTrigger& trigger = star.AddComponent<EventTrigger>();
        // Get() gives null once the star is destroyed, so the callbacks can hold this without
        // keeping a dangling pointer.
        Ref<GameObject> alive(star);
        // Two entries for the event: the second must not run on a trigger that is gone.
        for (int i = 0; i < 2; ++i) {
            trigger.triggers.push_back(EventTrigger::Entry{type, {}});
            trigger.triggers.back().callback.AddListener([alive](const BaseEventData&) {
                if (GameObject* o = alive.Get()) Object::DestroyImmediate(*o);
            });
        }
        Counted("Other", canvas, {0, 400});

        InputSimulator::MoveMouse(At({0, 0}));
        Frames();
        InputSimulator::Tap(At({0, 0}));
        Frames(3);
        // This tap also takes the pointer off the star, which is what raises the exit event; that
        // is why `alive` is checked only afterwards.
        InputSimulator::Tap(At({0, 400}));
        Frames(3);
        EXPECT_FALSE(alive.IsAlive());
        EXPECT_EQ(clicks, (std::vector<std::string>{"Other"}));
        // The callbacks destroy only the star, so its parent and the other button are removed here
        // before the next event type is tried.
        Object::DestroyImmediate(row);
        Object::DestroyImmediate(canvas.transform().Find("Other")->gameObject());
    }
}

TEST_F(EventSystemTest, SelectionMovesWithPressesAndTheBackKeyIsSeenForOneFrame) {
    Button& first = Counted("First", canvas, {0, 200});
    Counted("Second", canvas, {0, -200});
    InputSimulator::Tap(At({0, 200}));
    Frames(2);
    EXPECT_EQ(EventSystem::current().currentSelectedGameObject(), &first.gameObject());
    // First spans y 150 to 250 and Second y -250 to -150, both within 150 pixels of the centre
    // line, so this point is on neither.
    InputSimulator::Tap(At({400, 700}));
    Frames(2);
    EXPECT_EQ(EventSystem::current().currentSelectedGameObject(), nullptr) << "a press on nothing deselects";

    std::vector<bool> back;
    UiDriver::PressBack();
    // Sampled once after each frame: the key shows in the first and must be gone from the next
    // two.
    for (int i = 0; i < 3; ++i) {
        Frames();
        back.push_back(EventSystem::BackKeyDown());
    }
    EXPECT_EQ(back, (std::vector<bool>{true, false, false}));
}

TEST_F(EventSystemTest, ASliderFollowsThePointerFromTheFirstPixelAndTheNextPressHasItsThresholdBack) {
    GameObject& bar = Box("Volume", canvas, {400, 40}, {0, 300});
    bar.AddComponent<Image>();
    Slider& slider = bar.AddComponent<Slider>();
    // The bar runs from x -200 to 200, so ending at -100 is 100 of 400 pixels along, a value of
    // 0.25.
    InputSimulator::Drag({At({-200, 300}), At({-195, 300}), At({-100, 300})});
    Frames(5);
    EXPECT_FLOAT_EQ(slider.value(), 0.25f);

    // A small movement on a button afterwards is still a tap, not a drag.
    GameObject& view = Box("List", canvas, {600, 600}, {0, -300});
    view.AddComponent<Image>();
    GameObject& content = Box("Content", view, {600, 1200});
    view.AddComponent<ScrollRect>().SetContent(RectTransform::Of(content));
    Counted("Row", content, {0, 0});
    // Five pixels stay under the drag threshold. Had the slider's press left the threshold
    // switched off, this would scroll the list and cancel Row's click.
    InputSimulator::Drag({At({0, -300}), At({0, -295})});
    Frames(4);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Row"}));
}

}  // namespace
}  // namespace engine
