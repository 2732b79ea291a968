/*
 * Builds the three pulley rigs from bare transforms, moves a handle and checks where the wheels,
 * weight, rope and labels end up. Start picks a rig, enables the component and runs a frame; Move
 * shifts a piece in the world and runs another, so the checks after them read the component's
 * answer and not the raw drag. Pulls are counted from the handle positions given in SetUp, which
 * is why the pieces are placed before Start. A second fixture lays drag limits, a particle effect
 * and a quest listener over the same pieces to test the mode buttons and the limit reports.
 */
#include "experiments/mechanics_pressure_heat/pulley_system_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/render/particle_system.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiments/mechanics_pressure_heat/pulley_controller.h"
#include "testing/lab_test.h"

namespace lab::mechanics_pressure_heat {
namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;
using Type = PulleySystemType;

void ExpectNear(Vector3 actual, Vector3 expected, const std::string& why) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << why;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << why;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << why;
}

// Compares the four components with their signs. A quaternion and its negative are the same
// rotation but would not match here, so the angles are kept under half a turn; the largest used is
// 3 radians, about 171.9 degrees.
void ExpectTurn(Quaternion actual, float degrees, Vector3 axis, const std::string& why) {
    const Quaternion expected = Quaternion::AngleAxis(degrees, axis);
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << why;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << why;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << why;
    EXPECT_NEAR(actual.w, expected.w, 1e-4f) << why;
}

// The three rigs of the scene side by side under one root, wheels of radius 0.5 at scale 1, weights
// of 10 N, each weight and handle carrying its force label.
class PulleySystemControllerTest : public lab::testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        root = &GameObject::Create("Rigs");
        rigs = &root->AddComponent<PulleySystemController>();
        // Kept off while the references are filled in; Start enables it once a rig is chosen and
        // its pieces stand at their rest.
        rigs->SetEnabled(false);

        // Fixed: the rope runs from the weight (right) over the wheel to the handle (left).
        rigs->sys1.stage = Piece("FixedStage", {0, 3.5f, 0});
        // The wheel's centre is 0.5 from the weight and from the handle in x, the same as its
        // radius, so both rope ends hang straight down and the expected points stay simple
        // numbers.
        rigs->sys1.pulley = Piece("FixedWheel", {0, 3, 0});
        rigs->sys1.pulleyHandle = Piece("FixedBracket", {0, 3, 0});
        rigs->sys1.weight = Piece("FixedWeight", {0.5f, 1, 0});
        rigs->sys1.pullHandle = Piece("FixedHandle", {-0.5f, 2, 0});
        rigs->sys1.weightForceText = Label(*rigs->sys1.weight);
        rigs->sys1.handleForceText = Label(*rigs->sys1.pullHandle);
        // Movable: from the stage down under the movable wheel and up to the handle.
        rigs->sys2.stage = Piece("MovableStage", {10.5f, 4, 0});
        rigs->sys2.pulley = Piece("MovableWheel", {10, 1, 0});
        rigs->sys2.pulleyHandle = Piece("MovableBracket", {10, 1, 0});
        rigs->sys2.weight = Piece("MovableWeight", {10, 0, 0});
        rigs->sys2.pullHandle = Piece("MovableHandle", {9.5f, 2, 0});
        rigs->sys2.weightForceText = Label(*rigs->sys2.weight);
        rigs->sys2.handleForceText = Label(*rigs->sys2.pullHandle);
        // Compound: a fixed wheel above a movable one.
        rigs->sys3.stage = Piece("CompoundStage", {20, 4.5f, 0});
        rigs->sys3.pulley1 = Piece("CompoundFixedWheel", {20, 4, 0});
        rigs->sys3.pulley2 = Piece("CompoundMovableWheel", {20, 1, 0});
        rigs->sys3.weight = Piece("CompoundWeight", {20, 0, 0});
        rigs->sys3.pullHandle = Piece("CompoundHandle", {20.5f, 2, 0});
        rigs->sys3.weightForceText = Label(*rigs->sys3.weight);
        rigs->sys3.handleForceText = Label(*rigs->sys3.pullHandle);
    }

    // Parents first and then sets the local position. The root starts without offset, turn or
    // scale, so these numbers are also world positions until a test moves the root.
    Transform* Piece(const char* name, Vector3 at) {
        auto& piece = GameObject::Create(name);
        piece.transform().SetParent(&root->transform(), false);
        piece.transform().SetLocalPosition(at);
        return &piece.transform();
    }
    engine::TextMesh* Label(Transform& holder) {
        auto& label = GameObject::Create("ForceLabel");
        label.transform().SetParent(&holder, false);
        return &label.AddComponent<engine::TextMesh>();
    }

    // The type is set before enabling so that the first frame already runs for the wanted rig.
    // Call it before reading the rope or moving a handle.
    void Start(Type type) {
        rigs->systemType = type;
        rigs->SetEnabled(true);
        Step();
    }
    // The shift is in world space. The frame that follows may put the piece back on its axis or in
    // range, so a position read afterwards is the corrected one.
    void Move(const engine::Ref<Transform>& piece, Vector3 by) {
        piece->SetPosition(piece->position() + by);
        Step();
    }
    // Reads the label's own flag, so a label can count as shown while the object holding it is
    // hidden.
    static bool Shown(const engine::Ref<engine::TextMesh>& label) { return label->gameObject().activeSelf(); }
    // Valid only after Start: SetUp assigns no rope, and the component finds or adds one itself.
    int RopePoints() const { return rigs->rope->positionCount(); }

    GameObject* root = nullptr;
    PulleySystemController* rigs = nullptr;
};

TEST_F(PulleySystemControllerTest, TheFixedRigLiftsTheWeightAsFarAsTheHandleIsPulledDown) {
    Start(Type::System1_Fixed);
    EXPECT_FALSE(Shown(rigs->sys1.weightForceText)) << "at rest the labels are hidden";
    EXPECT_FALSE(Shown(rigs->sys1.handleForceText));
    EXPECT_EQ(RopePoints(), 11) << "weight, nine points over the wheel, handle";

    // The handle goes from y = 2 to 0.5, a pull of 1.5, and the weight from y = 1 to 2.5. This is
    // the one rig whose handle is pulled down; the other two are pulled up.
    Move(rigs->sys1.pullHandle, {0, -1.5f, 0});
    EXPECT_FLOAT_EQ(rigs->currentPull, 1.5f);
    ExpectNear(rigs->sys1.weight->position(), {0.5f, 2.5f, 0}, "the weight rises 1.5");
    EXPECT_EQ(rigs->sys1.weightForceText->text(), "F2 = 10N");
    EXPECT_EQ(rigs->sys1.handleForceText->text(), "F1 = 10N");
    EXPECT_TRUE(Shown(rigs->sys1.weightForceText));
    EXPECT_TRUE(Shown(rigs->sys1.handleForceText));
    EXPECT_EQ(RopePoints(), 11);
    ExpectNear(rigs->rope->GetPosition(0), {0.5f, 2.5f, 0}, "the rope starts at the weight");
    ExpectNear(rigs->rope->GetPosition(1), {0.5f, 3, 0}, "and meets the wheel on the weight's side");
    // Eight segments over a half turn put the wheel's points 22.5 degrees apart. Points 1 to 9 lie
    // on the wheel, so 5 is the middle one, at 90 degrees.
    ExpectNear(rigs->rope->GetPosition(5), {0, 3.5f, 0}, "over its top");
    ExpectNear(rigs->rope->GetPosition(9), {-0.5f, 3, 0}, "leaving it on the handle's side");
    ExpectNear(rigs->rope->GetPosition(10), {-0.5f, 0.5f, 0}, "to the handle");
    EXPECT_FLOAT_EQ(rigs->rope->startWidth, 0.03f);
    // Rope length over radius gives the angle in radians: 1.5 / 0.5 = 3, about 171.9 degrees.
    ExpectTurn(rigs->sys1.pulley->localRotation(), 1.5f / 0.5f * engine::Mathf::Rad2Deg, {0, 0, 1},
               "the wheel turns by the rope it passed");
    // The bracket is a sibling of the wheel here, so its counter-turn shows in full in its world
    // rotation. Under the wheel the two turns would cancel and it would stay upright.
    ExpectTurn(rigs->sys1.pulleyHandle->rotation(), -1.5f / 0.5f * engine::Mathf::Rad2Deg, {0, 0, 1},
               "the bracket turns back");

    Move(rigs->sys1.pullHandle, {0, 1.5f, 0});
    EXPECT_FALSE(Shown(rigs->sys1.weightForceText)) << "back at minHandleTravel both labels hide";
    EXPECT_FALSE(Shown(rigs->sys1.handleForceText));
    ExpectNear(rigs->sys1.weight->position(), {0.5f, 1, 0}, "the weight is back down");
}

TEST_F(PulleySystemControllerTest, TheMovableRigHoldsTheHandleInRangeAndLiftsHalfAsFar) {
    Start(Type::System2_Movable);
    // Asks for a pull of 3, from y = 2 to 5. It is cut to 2, so the handle ends at y = 4 and the
    // wheel rises by half of that, from y = 1 to 2.
    Move(rigs->sys2.pullHandle, {0, 3, 0});
    EXPECT_FLOAT_EQ(rigs->currentPull, 2.0f) << "the pull is held at maxHandleTravel";
    ExpectNear(rigs->sys2.pullHandle->position(), {9.5f, 4, 0}, "the handle is put back to 2");
    ExpectNear(rigs->sys2.pulley->position(), {10, 2, 0}, "the wheel rises 1");
    ExpectNear(rigs->sys2.weight->position(), {10, 1, 0}, "the weight hangs below it");
    // The turn follows the wheel's rise and not the whole pull: 1 / 0.5 = 2 radians.
    ExpectTurn(rigs->sys2.pulley->localRotation(), 2.0f * engine::Mathf::Rad2Deg, {0, 0, 1}, "2 radians");
    EXPECT_EQ(rigs->sys2.handleForceText->text(), "F1 = 5N");
    EXPECT_EQ(rigs->sys2.weightForceText->text(), "F2 = 10N");
    EXPECT_EQ(RopePoints(), 11);
    ExpectNear(rigs->rope->GetPosition(0), {10.5f, 4, 0}, "from the stage");
    ExpectNear(rigs->rope->GetPosition(5), {10, 1.5f, 0}, "under the wheel");

    // Mixes a sideways drag with a drop too small to count: the pull would be 1.9997, 0.0003 from
    // the last one. The handle must still return to exactly x = 9.5, y = 4, z = 0, so placing it
    // cannot depend on the pull having changed.
    Move(rigs->sys2.pullHandle, {0.7f, -0.0003f, 0.4f});
    EXPECT_FLOAT_EQ(rigs->currentPull, 2.0f) << "a change under 0.0005 is ignored";
    ExpectNear(rigs->sys2.pullHandle->position(), {9.5f, 4, 0}, "a sideways drag returns to the axis");
}

TEST_F(PulleySystemControllerTest, TheCompoundRigLiftsAThirdAsFar) {
    Start(Type::System3_Compound);
    // A pull of 1.5 lifts the movable wheel and the weight by 1.5 / 3 = 0.5, which over a radius
    // of 0.5 is one radian for each wheel.
    Move(rigs->sys3.pullHandle, {0, 1.5f, 0});
    ExpectNear(rigs->sys3.pulley2->position(), {20, 1.5f, 0}, "the movable wheel rises 0.5");
    ExpectNear(rigs->sys3.weight->position(), {20, 0.5f, 0}, "and the weight with it");
    ExpectNear(rigs->sys3.pulley1->position(), {20, 4, 0}, "the fixed wheel stays");
    // 10 / 3 is about 3.33 and the label shows it without decimals.
    EXPECT_EQ(rigs->sys3.handleForceText->text(), "F1 = 3N");
    EXPECT_EQ(rigs->sys3.weightForceText->text(), "F2 = 10N");
    EXPECT_EQ(RopePoints(), 20) << "the movable wheel, nine over each wheel, the handle";
    ExpectTurn(rigs->sys3.pulley1->localRotation(), 0.5f / 0.5f * engine::Mathf::Rad2Deg, {0, 0, 1},
               "each wheel turns by a third of the pull");
    ExpectTurn(rigs->sys3.pulley2->localRotation(), 0.5f / 0.5f * engine::Mathf::Rad2Deg, {0, 0, 1}, "");
}

TEST_F(PulleySystemControllerTest, OnlyTheActiveRigIsShown) {
    Start(Type::System2_Movable);
    EXPECT_FALSE(rigs->sys1.pullHandle->gameObject().activeSelf());
    EXPECT_FALSE(rigs->sys3.pulley1->gameObject().activeSelf());
    EXPECT_TRUE(rigs->sys2.weight->gameObject().activeSelf());
    EXPECT_TRUE(rigs->sys1.pulleyHandle->gameObject().activeSelf()) << "brackets are not in the groups";
    rigs->systemType = Type::System3_Compound;
    // Writing systemType hides nothing by itself; the groups are switched in the next frame.
    Step();
    EXPECT_FALSE(rigs->sys2.weight->gameObject().activeSelf());
    EXPECT_TRUE(rigs->sys3.stage->gameObject().activeSelf());
}

TEST_F(PulleySystemControllerTest, RestPosesAreKeptInTheRigsOwnSpace) {
    Start(Type::System1_Fixed);
    // The pieces are children of the root and are carried along. Were the rest poses kept in world
    // space, this move alone would read as a pull.
    root->transform().SetPosition({0, 0, 5});
    root->transform().SetEulerAngles({0, 0, 90});
    root->transform().SetLocalScale({2, 2, 2});
    Step();
    EXPECT_FLOAT_EQ(rigs->currentPull, 0.0f) << "the handle moved with the rig: no pull";
    // The rig's up now points along -x; a pull down its axis is +x in the world.
    Move(rigs->sys1.pullHandle, {1, 0, 0});
    // The rig is scaled by 2, so one world unit is only 0.5 in its local space, yet the pull is 1:
    // travel is measured in world length, and the weight rises by the same world length.
    EXPECT_FLOAT_EQ(rigs->currentPull, 1.0f);
    ExpectNear(rigs->sys1.weight->position(),
               root->transform().TransformPoint({0.5f, 1, 0}) + Vector3(-1, 0, 0),
               "the weight rises along the rig's up");
    EXPECT_FLOAT_EQ(rigs->rope->startWidth, 0.06f) << "the rope's width follows the rig's scale";
    EXPECT_FLOAT_EQ(rigs->EffectiveRadius(rigs->sys1.pulley.Get(), 0.5f), 1.0f);
}

TEST_F(PulleySystemControllerTest, TheEffectiveRadiusReadsTheWheelsScaleAcrossItsAxis) {
    struct Case {
        Vector3 axis;
        Vector3 scale;
        float radius;
        const char* why;
    };
    // The expected radius is 0.5 times a mean of absolute scales: (2 + 3) / 2 = 2.5 gives 1.25, (3
    // + 7) / 2 = 5 gives 2.5, and (2 + 3 + 7) / 3 = 4 gives 2. The root is unscaled, so the
    // wheel's local scale is its world scale.
    const Case cases[] = {
        {{0, 0, 1}, {2, 3, 7}, 1.25f, "the mean of x and y"},
        {{0, 0, -4}, {-2, 3, 7}, 1.25f, "any length and sign of axis, any sign of scale"},
        {{1, 0, 0}, {2, 3, 7}, 2.5f, "about x: y and z"},
        {{0, 0, 0}, {2, 3, 7}, 2.0f, "no axis: all three"},
    };
    Start(Type::System1_Fixed);
    for (const Case& c : cases) {
        rigs->wheelRotationAxis = c.axis;
        rigs->sys1.pulley->SetLocalScale(c.scale);
        EXPECT_FLOAT_EQ(rigs->EffectiveRadius(rigs->sys1.pulley.Get(), 0.5f), c.radius) << c.why;
    }
    EXPECT_FLOAT_EQ(rigs->EffectiveRadius(nullptr, 0.5f), 0.5f) << "no wheel: the base radius";
}

TEST_F(PulleySystemControllerTest, TheWrapStaysWithinTwoToSixteenSegmentsAndAMissingPieceKeepsTheRope) {
    rigs->wrapSegments = 0;
    Start(Type::System1_Fixed);
    // Two segments have three points, and the weight and the handle add two. At the upper bound it
    // is 17 + 2 = 19.
    EXPECT_EQ(RopePoints(), 5) << "0 segments wraps with 2";
    rigs->wrapSegments = 100;
    // The handle has not moved, so this also shows that the rope is redrawn in a frame without a
    // new pull.
    Step();
    EXPECT_EQ(RopePoints(), 19) << "100 wraps with 16";

    // Point 18 is the handle's end. The handle then drops from y = 2 to 1, so this point would
    // move with it if the rope were redrawn without the weight.
    const Vector3 end = rigs->rope->GetPosition(18);
    engine::Object::DestroyImmediate(&rigs->sys1.weight->gameObject());
    Move(rigs->sys1.pullHandle, {0, -1, 0});
    EXPECT_EQ(RopePoints(), 19);
    EXPECT_EQ(rigs->rope->GetPosition(18), end) << "the rope keeps its points";
    ExpectNear(rigs->sys1.pullHandle->position(), {-0.5f, 1, 0}, "what is there still moves");
}

// The scene controller over the same rigs, each handle dragged along its parent's y.
class PulleyControllerTest : public PulleySystemControllerTest {
  protected:
    void SetUp() override {
        PulleySystemControllerTest::SetUp();
        controller = &GameObject::Create("PulleyController").AddComponent<PulleyController>();
        controller->_pulleySystemController = rigs;
        // The list order matters: a drag's index is the mode number less one, so the fixed rig
        // comes first, then the movable and the compound.
        for (auto* handle : {&rigs->sys1.pullHandle, &rigs->sys2.pullHandle, &rigs->sys3.pullHandle}) {
            auto& drag = (*handle)->gameObject().AddComponent<framework::DragObject>();
            drag.dragAxis = framework::DragAxis::YOnly;
            drag.useLimits = true;
            // The fixed rig's handle is pulled down from its rest, the others' up.
            const bool fixed = handle == &rigs->sys1.pullHandle;
            const float y = (*handle)->localPosition().y;
            // The y span of 2 equals the default maxHandleTravel, so a drag limit and the end of
            // the pull coincide: 0 to 2 for the fixed handle, 2 to 4 for the others. The wide x
            // and z bounds leave those axes free.
            drag.minLimit = {-100, fixed ? y - 2 : y, -100};
            drag.maxLimit = {100, fixed ? y : y + 2, 100};
            controller->_handlerDragObjectList.emplace_back(&drag);
        }
        puff = &GameObject::Create("Puff").AddComponent<engine::ParticleSystem>();
        controller->_cloudParticle = puff;
        controller->_observeEachPullyObjectiveID = objective;
        framework::QuestEventManager::DoneTheQuestObjective.Add([this](auto id) { reports.push_back(id); });
        Start(Type::System1_Fixed);
    }
    framework::DragObject& Drag(int index) { return *controller->_handlerDragObjectList[index]; }

    PulleyController* controller = nullptr;
    engine::ParticleSystem* puff = nullptr;
    std::shared_ptr<framework::ObjectiveID> objective = std::make_shared<framework::ObjectiveID>();
    std::vector<std::shared_ptr<framework::ObjectiveID>> reports;
};

TEST_F(PulleyControllerTest, AModeButtonPuffsAndHandsTheDragToTheNewRigsHandleAtItsStart) {
    // Left part way up, between its limits of 2 and 4, so that the reset to the lower one can be
    // seen. The rest pose was taken earlier at y = 2, which is why the pull is 0 after the frame
    // below.
    rigs->sys2.pullHandle->SetLocalPosition({9.5f, 3.2f, 0});
    controller->SetPulleyMode(2);
    // These checks come before any Step: the switch must be complete when SetPulleyMode returns.
    EXPECT_TRUE(puff->isPlaying());
    EXPECT_EQ(rigs->systemType, Type::System2_Movable);
    EXPECT_FLOAT_EQ(rigs->sys2.pullHandle->localPosition().y, Drag(1).MinY());
    EXPECT_FLOAT_EQ(rigs->sys2.pullHandle->localPosition().x, 9.5f) << "x and z are kept";
    EXPECT_TRUE(Drag(1).gameObject().activeSelf());
    EXPECT_TRUE(Drag(1).canDrag);
    for (int other : {0, 2}) {
        EXPECT_FALSE(Drag(other).gameObject().activeSelf());
        EXPECT_FALSE(Drag(other).canDrag);
    }
    Step();
    EXPECT_FLOAT_EQ(rigs->currentPull, 0.0f);

    controller->SetPulleyMode(1);
    EXPECT_FLOAT_EQ(rigs->sys1.pullHandle->localPosition().y, Drag(0).MaxY())
        << "the fixed handle starts high";
}

TEST_F(PulleyControllerTest, AModeWithoutAHandleOnlyPuffs) {
    // Modes count from 1 to 3, so these are the values just outside both ends and a negative one.
    for (int mode : {0, 4, -1}) {
        // Stopped in each round so that a puff left over from the last mode cannot satisfy the
        // check.
        puff->Stop();
        controller->SetPulleyMode(mode);
        EXPECT_TRUE(puff->isPlaying()) << mode;
        EXPECT_EQ(rigs->systemType, Type::System1_Fixed) << mode;
        EXPECT_TRUE(Drag(0).canDrag) << mode;
    }
    controller->_cloudParticle = nullptr;
    controller->SetPulleyMode(3);
    EXPECT_EQ(rigs->systemType, Type::System3_Compound) << "a scene without the puff still switches";
}

TEST_F(PulleyControllerTest, EachRigReportsItsStepOnceWhateverTheOrder) {
    controller->OnPulleyValueReachedLimit(1);
    controller->OnPulleyValueReachedLimit(1);
    EXPECT_EQ(reports.size(), 1u) << "the movable rig's limit twice reports once";
    // Limits count rigs from 0, unlike SetPulleyMode. Of these, 3 and -1 name no rig, 0 and 2
    // report once each and their repeats add nothing, which makes three with the earlier report.
    for (int mode : {3, -1, 0, 2, 0, 2}) controller->OnPulleyValueReachedLimit(mode);
    ASSERT_EQ(reports.size(), 3u);
    for (const auto& id : reports) EXPECT_EQ(id, objective);
}

}  // namespace
}  // namespace lab::mechanics_pressure_heat
