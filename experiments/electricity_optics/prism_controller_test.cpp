/*
 * Checks two ways of steering a laser: the prism lesson's sliders, called directly, and a pointer
 * drag, played through simulated mouse input. Both fixtures give the laser its pose and fields
 * while the component's object is inactive, because the starting pose is read when the component
 * wakes. The slider tests then compare local poses and recorded reports, while the drag tests
 * compare yaw and pitch after whole press, move and release sequences.
 */
#include "experiments/electricity_optics/prism_controller.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/object.h"
#include "engine/input/input_simulator.h"
#include "engine/physics/box_collider.h"
#include "engine/render/camera.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiments/electricity_optics/laser_aim.h"
#include "testing/lab_test.h"

namespace lab::electricity_optics {
namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

// Compares by angle rather than by component, since q and -q are the same rotation.
void ExpectSameRotation(Quaternion a, Quaternion b, const char* what) {
    EXPECT_LT(Quaternion::Angle(a, b), 0.01f) << what;
}

class PrismControllerTest : public lab::testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        framework::QuestEventManager::DoneTheQuestObjective.Add([this](auto id) { reports.push_back(id); });
        auto& holder = GameObject::Create("Holder");
        // The parent sits away from the origin, so a slider that set the world position instead of
        // the local one would be caught.
        holder.transform().SetPosition({5, 0, 0});
        laser = &GameObject::Create("Laser", holder).transform();
        laser->SetLocalPosition({0, 2, 1});
        laser->SetLocalRotation(Quaternion::Euler(0, 90, 0));
        auto& object = GameObject::Create("Sliders");
        object.SetActive(false);
        controller = &object.AddComponent<PrismController>();
        controller->_laser = laser;
        controller->_changePosAndRotObjectiveID = objective;
        // Awake runs here and stores the pose set above, height 2 and a quarter turn about y, as
        // the base for both sliders.
        object.SetActive(true);
    }

    PrismController* controller = nullptr;
    engine::Transform* laser = nullptr;
    std::shared_ptr<framework::ObjectiveID> objective = std::make_shared<framework::ObjectiveID>();
    std::vector<std::shared_ptr<framework::ObjectiveID>> reports;
};

TEST_F(PrismControllerTest, EachSliderReportsTheObjectiveOnceItPassesItsMiddle) {
    // Exactly 0.5 is not past the middle. Movement reports at 0.6 and then stays silent; rotation
    // has its own flag, so 0.51 brings the count to 2 with the same objective.
    const struct {
        bool movement;
        float value;
        std::size_t reports;
    } steps[] = {
        {true, 0.5f, 0}, {false, 0.5f, 0},  {true, 0.6f, 1},  {true, 0.9f, 1},
        {true, 0.2f, 1}, {false, 0.51f, 2}, {false, 1.0f, 2},
    };
    for (const auto& s : steps) {
        if (s.movement)
            controller->SetMovement(s.value);
        else
            controller->SetRotation(s.value);
        EXPECT_EQ(reports.size(), s.reports) << (s.movement ? "movement " : "rotation ") << s.value;
    }
    for (const auto& id : reports) EXPECT_EQ(id, objective);
}

TEST_F(PrismControllerTest, TheSlidersMoveTheLaserUpAndDownAndTiltItAboutItsOwnRightAxis) {
    const struct {
        float value;
        float offset;
        float angle;
    } cases[] = {{0, -1, -45}, {0.25f, -0.5f, -22.5f}, {1, 1, 45}, {-3, -1, -45}, {7, 1, 45}};
    // One controller goes through every row, so an offset that piled up would show. 0.25 gives -1
    // + 0.5 = -0.5 and -45 + 22.5 = -22.5; -3 and 7 are clamped to the ends.
    for (const auto& c : cases) {
        controller->SetMovement(c.value);
        controller->SetRotation(c.value);
        EXPECT_EQ(laser->localPosition(), Vector3(0, 2 + c.offset, 1)) << c.value;
        ExpectSameRotation(laser->localRotation(),
                           Quaternion::Euler(0, 90, 0) * Quaternion::AngleAxis(c.angle, Vector3::right()),
                           "tilt");
    }
    controller->SetRotation(1);
    // The holder is not rotated, so the laser's world right axis can be compared with its local
    // base rotation.
    const Vector3 right = laser->right();
    EXPECT_NEAR(Vector3::Distance(right, Quaternion::Euler(0, 90, 0) * Vector3::right()), 0, 1e-5)
        << "tilting about its right axis leaves that axis where it was";
}

TEST_F(PrismControllerTest, WithoutALaserTheControllerMovesItsOwnObject) {
    auto& object = GameObject::Create("Own");
    object.transform().SetLocalPosition({1, 1, 1});
    object.SetActive(false);
    auto& own = object.AddComponent<PrismController>();
    object.SetActive(true);
    // The stored base is (1, 1, 1), and full slider adds the maximum offset of 1 to y.
    own.SetMovement(1);
    EXPECT_EQ(object.transform().localPosition(), Vector3(1, 2, 1));
}

// The laser turned by dragging the pointer across a screen seen from a camera 10 units back.
class LaserAimTest : public lab::testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        auto& camera = GameObject::Create("Main Camera");
        camera.SetTag("MainCamera");
        camera.AddComponent<engine::Camera>();
        camera.transform().SetPosition({0, 0, -10});
        auto& object = GameObject::Create("Laser");
        object.SetActive(false);
        // Set before activation, as the aim takes its first yaw and pitch from this pose.
        object.transform().SetRotation(Quaternion::Euler(-30, 40, 0));
        handle = &object.AddComponent<engine::BoxCollider>();
        aim = &object.AddComponent<LaserAim>();
        object.SetActive(true);
        Step();
    }

    // Presses at `from`, moves by (dx, dy) pixels in one frame and lets go.
    static void DragPointer(engine::Vector2 from, float dx, float dy) {
        // The pointer arrives a frame before the press, and each later action has a frame to
        // itself, so the drag's movement falls in exactly one frame.
        engine::InputSimulator::MoveMouse(from);
        Step();
        engine::InputSimulator::PressMouseButton();
        Step();
        engine::InputSimulator::MoveMouse({from.x + dx, from.y + dy});
        Step();
        engine::InputSimulator::ReleaseMouseButton();
        Step();
    }

    static engine::Vector2 OnScreen(Vector3 world) {
        const Vector3 at = engine::Camera::main()->WorldToScreenPoint(world);
        return {at.x, at.y};
    }

    engine::BoxCollider* handle = nullptr;
    LaserAim* aim = nullptr;
};

TEST_F(LaserAimTest, StartsFromThePoseAndTurnsByTheDragTimesSpeedAndFrameTime) {
    EXPECT_NEAR(aim->yaw, 40, 1e-3);
    // Read as 330 instead, the pitch would be outside its limit of 80 and jump there on the first
    // drag.
    EXPECT_NEAR(aim->pitch, -30, 1e-3) << "read in -180..180";
    DragPointer({100, 100}, 50, 10);
    // One frame of movement: 50 and 10 pixels at 120 degrees a pixel-second over 0.01 s.
    EXPECT_NEAR(aim->yaw, 40 + 60, 1e-3);
    // A positive dy lowers the pitch: 10 x 120 x 0.01 = 12 degrees.
    EXPECT_NEAR(aim->pitch, -30 - 12, 1e-3);
    ExpectSameRotation(aim->transform().rotation(), Quaternion::Euler(-42, 100, 0), "world rotation");
    EXPECT_FALSE(aim->isDragging);
}

TEST_F(LaserAimTest, PitchStaysWithinItsLimitsAndYawDoesNot) {
    // The pitch would rise by 1200 and stops at 80; the yaw reaches 1240 without being wrapped.
    // The next drag would lower the pitch by 2400 and stops at -80.
    DragPointer({100, 100}, 1000, -1000);
    EXPECT_FLOAT_EQ(aim->pitch, 80);
    EXPECT_NEAR(aim->yaw, 40 + 1200, 1e-2);
    DragPointer({100, 100}, 0, 2000);
    EXPECT_FLOAT_EQ(aim->pitch, -80);
}

TEST_F(LaserAimTest, WithAHandleRequiredOnlyAPressOnTheHandleTurnsIt) {
    aim->requireStartOnLaser = true;
    aim->laserHandleCollider = handle;
    // The laser is at the origin, so a press aimed 3 units right and up misses its handle.
    DragPointer(OnScreen({3, 3, 0}), 50, 0);
    EXPECT_NEAR(aim->yaw, 40, 1e-3) << "pressed beside the laser";
    DragPointer(OnScreen({0, 0, 0}), 50, 0);
    // 40 + 60: the missed drag before it added nothing.
    EXPECT_NEAR(aim->yaw, 100, 1e-3) << "pressed on its handle";
    aim->laserHandleCollider = nullptr;
    EXPECT_TRUE(aim->PointerOverLaserHandle()) << "no handle: anywhere counts";
}

}  // namespace
}  // namespace lab::electricity_optics
