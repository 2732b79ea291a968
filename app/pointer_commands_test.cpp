// drag, hold, slide and toggle in a small physics scene built from a document: a block that follows
// the pointer while dragged, a pad to drop it on, a box hidden behind a wall, a slider and a toggle.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/terminal_driver.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/register_engine_types.h"
#include "engine/render/camera.h"
#include "engine/serial/scene_document.h"
#include "engine/serial/type_registry.h"
#include "engine/testing/test_support.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_driver.h"

namespace lab {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// What the collider pointer callbacks told the block, and when; while dragged it follows the
// pointer in the plane of its own depth, as a draggable piece of lab equipment does.
class PointerLog : public engine::Component {
  public:
    std::vector<std::string> calls;
    // Both times are -1 until the event comes. They are read from the engine's unscaled clock,
    // which the tests advance in fixed frames, so their difference does not depend on the machine.
    double downAt = -1;
    double upAt = -1;

    void OnMouseDown() override {
        Note("down");
        downAt = engine::Time::unscaledTimeAsDouble();
    }
    void OnMouseDrag() override {
        Note("drag");
        engine::Camera* camera = engine::Camera::main();
        const engine::Vector3 pointer = engine::Input::mousePosition();
        // The screen point's z is the distance from the camera. Handing the same depth back with
        // the pointer's x and y moves the block across its own plane, neither nearer nor farther.
        const float depth = camera->WorldToScreenPoint(transform().position()).z;
        transform().SetPosition(camera->ScreenToWorldPoint({pointer.x, pointer.y, depth}));
    }
    void OnMouseUp() override {
        Note("up");
        upAt = engine::Time::unscaledTimeAsDouble();
    }
    void OnMouseUpAsButton() override { Note("upAsButton"); }
    static void Describe(engine::Fields<PointerLog>&) {}

  private:
    // Repeated drags are one entry: the order is what matters.
    void Note(const std::string& call) {
        // Only a drag right after a drag is dropped: down, drag, drag, up is kept as down, drag,
        // up, while a second down in a row would still show.
        if (calls.empty() || calls.back() != call || call != "drag") calls.push_back(call);
    }
};

class PointerCommandsTest : public ::testing::Test {
  protected:
    // The types are registered before the document is built, because it names its components by
    // type. One frame is then run before the objects are looked up. The three pointers belong to
    // the scene, not to the fixture.
    void SetUp() override {
        auto& registry = engine::TypeRegistry::Get();
        engine::RegisterEngineTypes(registry);
        registry.RegisterComponent<PointerLog>("PointerLog");
        std::ifstream file(engine::testing::SourceDir() / "app/testdata/pointer_lab.json");
        ASSERT_TRUE(file) << "the scene document is missing";
        engine::SceneDocument::Build(engine::Json::parse(file), "pointer_lab",
                                     engine::SceneManager::GetActiveScene());
        engine::Runtime::Get().Step(kFrame);
        block = engine::UiDriver::Find("Block")->GetComponent<PointerLog>();
        slider = engine::UiDriver::Find("Level")->GetComponent<engine::Slider>();
        toggle = engine::UiDriver::Find("Light")->GetComponent<engine::Toggle>();
    }

    // Runs the line to its answer with frames of fake time; returns what it printed.
    std::string Run(const std::string& line) {
        // Marks where the output stood, so that only this command's answer is returned.
        const std::size_t before = out.str().size();
        driver.AddLine(line);
        // At 0.01 s a frame this allows 10 s of engine time; a hold of 1.2 s needs about 120
        // frames. The driver ticks before the engine steps, so input it sets is seen in that same
        // frame. A command that doesn't end is reported as a failure, and what it printed is still
        // returned.
        for (int i = 0; i < 1000; ++i) {
            driver.Tick();
            if (driver.idle()) break;
            engine::Runtime::Get().Step(kFrame);
        }
        EXPECT_TRUE(driver.idle()) << line << " did not finish";
        return out.str().substr(before);
    }

    // Gives the object's place in screen pixels and drops the depth, so that distances can be
    // compared with the pixels given to drag.
    engine::Vector2 OnScreen(const char* name) {
        const engine::Vector3 p =
            engine::Camera::main()->WorldToScreenPoint(engine::UiDriver::Find(name)->transform().position());
        return {p.x, p.y};
    }

    static constexpr float kFrame = 0.01f;
    std::ostringstream out;
    std::ostringstream err;
    // Declared after the two streams, as it is built from them and members are built in order of
    // declaration.
    TerminalDriver driver{out, err, TerminalSettings{}};
    PointerLog* block = nullptr;
    engine::Slider* slider = nullptr;
    engine::Toggle* toggle = nullptr;
};

TEST_F(PointerCommandsTest, DragCarriesAColliderObjectOntoAnotherThroughTheCamera) {
    const std::string answer = Run("drag Block Pad 0.3");
    EXPECT_THAT(answer, HasSubstr("dragged Block onto Pad in 0.30 s"));
    // upAsButton needs the release to be over the object that was pressed. It comes here although
    // the pointer moved, because the block moved along with it.
    EXPECT_THAT(block->calls, ElementsAre("down", "drag", "up", "upAsButton"));
    const engine::Vector2 block2d = OnScreen("Block");
    const engine::Vector2 pad2d = OnScreen("Pad");
    EXPECT_NEAR(block2d.x, pad2d.x, 1.0f);
    EXPECT_NEAR(block2d.y, pad2d.y, 1.0f);
    EXPECT_FLOAT_EQ(block->transform().position().z, 0.0f) << "it kept its depth";
    // The tolerance is three frames of 0.01 s.
    EXPECT_NEAR(block->upAt - block->downAt, 0.3, 0.03);
}

// Given two numbers, drag takes them as an offset and not a target; y grows upwards, so -80 is
// down. With no duration given, the answer reports 0.50 s.
TEST_F(PointerCommandsTest, DragByPixelsMovesThatFarOnScreen) {
    const engine::Vector2 start = OnScreen("Block");
    EXPECT_THAT(Run("drag Block 120 -80"), HasSubstr("dragged Block by 120 -80 in 0.50 s"));
    const engine::Vector2 end = OnScreen("Block");
    EXPECT_NEAR(end.x - start.x, 120.0f, 1.0f);
    EXPECT_NEAR(end.y - start.y, -80.0f, 1.0f);
}

TEST_F(PointerCommandsTest, HoldKeepsThePointerDownForTheTimeGiven) {
    const engine::Vector3 before = block->transform().position();
    EXPECT_THAT(Run("hold Block 1.2"), HasSubstr("held Block for 1.20 s"));
    // The drag callback comes while the button is held, even with a still pointer. The block then
    // jumps to the pointer, so its unchanged position also shows that the press was at its centre.
    EXPECT_THAT(block->calls, ElementsAre("down", "drag", "up", "upAsButton"));
    EXPECT_NEAR(block->upAt - block->downAt, 1.2, 0.03);
    const engine::Vector3 after = block->transform().position();
    EXPECT_NEAR(after.x, before.x, 1e-3f) << "a hold does not move the pointer";
    EXPECT_NEAR(after.y, before.y, 1e-3f);
}

TEST_F(PointerCommandsTest, WhatThePointerCannotReachIsRefusedWithTheReason) {
    const std::pair<const char*, const char*> cases[] = {
        {"hold Hidden 1", "hold refused: Hidden is behind Wall"},
        {"drag Nothing Pad", "drag refused: nothing called \"Nothing\""},
        {"drag Block Nothing", "drag refused: nothing called \"Nothing\""},
        {"hold Canvas 1", "hold refused: Canvas takes no pointer"},
    };
    for (const auto& [line, refusal] : cases) EXPECT_THAT(Run(line), HasSubstr(refusal)) << line;
    // Even "drag Block Nothing", whose first name is fine, sends the block no event: the target is
    // looked up before anything is pressed.
    EXPECT_TRUE(block->calls.empty());
    EXPECT_FALSE(engine::Input::GetMouseButton(0)) << "no refusal leaves the pointer pressed";
}

TEST_F(PointerCommandsTest, SlideAndToggleRaiseTheirWidgetsEventsOnce) {
    std::vector<float> values;
    std::vector<bool> switches;
    slider->onValueChanged.AddListener([&](float value) { values.push_back(value); });
    toggle->onValueChanged.AddListener([&](bool on) { switches.push_back(on); });

    EXPECT_THAT(Run("slide Level 7.5"), HasSubstr("set \"Level\" to 7.5"));
    // 25 is cut to the slider's maximum, and both the answer and the event carry the 10 that was
    // set.
    EXPECT_THAT(Run("slide Level 25"), HasSubstr("set \"Level\" to 10")) << "the slider's range holds";
    EXPECT_THAT(Run("toggle Light on"), HasSubstr("switched \"Light\" on"));
    EXPECT_THAT(Run("toggle Light on"), HasSubstr("(already on)"));
    EXPECT_THAT(Run("toggle Light off"), HasSubstr("switched \"Light\" off"));
    EXPECT_THAT(values, ElementsAre(7.5f, 10.0f));
    // Three commands but two events: switching on what is already on raises none.
    EXPECT_THAT(switches, ElementsAre(true, false));
    EXPECT_THAT(Run("toggle Level on"), HasSubstr("toggle refused: Canvas/Level is not a toggle"));
    EXPECT_THAT(Run("slide Light 1"), HasSubstr("slide refused: Canvas/Light is not a slider"));
}

}  // namespace
}  // namespace lab
