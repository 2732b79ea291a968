// The charged-rod attraction lesson as the student gets it: downloaded from the content server and
// opened by its key, the rods rubbed on their moving cloths, one hung from the string and the other
// brought near it with the pointer, to the mission-complete panel.
#include <gtest/gtest.h>

#include "engine/core/object.h"
#include "experiments/common/experiment_scene_testing.h"
#include "experiments/electricity_optics/electric_charge_effect_controller.h"

namespace lab::electricity_optics {
namespace {

using engine::Vector3;

const Vector3 kWool{0.35f, 0.05f, 0};
const Vector3 kPlasticCloth{0.65f, 0.05f, 0};
// Under the string's end, in the stand's zone.
const Vector3 kStand{0, 0.38f, 0};
const Vector3 kBesideTheHangingRod{0.3f, 0.38f, 0};

class ChargedRodAttractionSceneTest : public lab::testing::ExperimentSceneTest {
  protected:
    void SetUp() override {
        ExperimentSceneTest::SetUp();
        Open("ChargedRodAttraction");
        lesson = engine::FindObjectOfType<ElectricChargeEffectController>();
        ASSERT_NE(lesson, nullptr);
        ASSERT_EQ(lesson->_cylindersData.size(), 2u);
    }
    CylinderData& Glass() { return lesson->_cylindersData[0]; }
    CylinderData& Plastic() { return lesson->_cylindersData[1]; }
    static engine::Transform& Of(const CylinderData& rod) { return rod.Rod()->transform(); }

    // Holds the rod on its cloth until the cloth has taken it, lets go and waits out the rub.
    void Rub(const CylinderData& rod, Vector3 cloth, const engine::Ref<MoveBetweenLocalPoints>& mover) {
        DragTo(Of(rod), cloth);
        ASSERT_TRUE(RunUntil([&] { return Of(rod).parent() == mover->movingObject.Get(); }, 2))
            << "the zone fills in a second and the moving cloth picks the rod up";
        LetGo();
        Advance(ElectricChargeEffectController::kRubSeconds);
        EXPECT_TRUE(rod.IsCharged);
        EXPECT_TRUE(rod.ChargeParticle->gameObject().activeSelf());
        EXPECT_EQ(Of(rod).parent(), lesson->_mainParent.Get()) << "back on the table";
        Advance(0.3);
    }

    ElectricChargeEffectController* lesson = nullptr;
};

TEST_F(ChargedRodAttractionSceneTest, RubHangRubAgainAndBringNearToTheMissionPanel) {
    Rub(Glass(), kPlasticCloth, lesson->_plasticClothMover);
    EXPECT_EQ(DoneObjectives(), 1);

    DragTo(Of(Glass()), kStand);
    ASSERT_TRUE(RunUntil([&] { return lesson->_standIsFilled; }, 2)) << "the stand's zone fills";
    LetGo();
    Step();
    StringController& string = *lesson->_stringController;
    EXPECT_EQ(Of(Glass()).parent(), string.endPoint.Get()) << "hanging from the string";
    EXPECT_FALSE(Glass().CylinderDraggable->enabled());
    EXPECT_EQ(DoneObjectives(), 2);

    Rub(Plastic(), kWool, lesson->_woolenClothMover);
    EXPECT_FALSE(Glass().CylinderDraggable->enabled()) << "the rub left the hanging rod alone";

    const float restX = string.endPoint->position().x;
    DragTo(Of(Plastic()), kBesideTheHangingRod);
    EXPECT_EQ(string.targetReactionMode, TargetReactionMode::GoToTarget) << "glass and plastic attract";
    Advance(0.5);
    EXPECT_GT(string.endPoint->position().x, restX + 0.05f)
        << "the hanging rod swung towards the plastic one";
    LetGo();
    ExpectMissionPanel();
}

}  // namespace
}  // namespace lab::electricity_optics
