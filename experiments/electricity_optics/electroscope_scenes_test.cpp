// The two electroscope lessons as the student gets them: downloaded from the content server and
// opened by their keys, the rods rubbed on their cloths and carried to the electroscope with the
// pointer, to the mission-complete panel.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/object.h"
#include "experiments/common/experiment_scene_testing.h"
#include "experiments/electricity_optics/electroscope_controller.h"

namespace lab::electricity_optics {
namespace {

using engine::Vector3;

const Vector3 kWool{0.4f, 0.05f, 0};
const Vector3 kPlasticCloth{0.4f, 0.14f, 0};
// Over the electroscope's cap: a rod held here rests on whatever collider the lesson switched on.
const Vector3 kOverTheCap{0, 0.8f, 0};
const Vector3 kOnTheCap{0, 0.75f, 0};

class ElectroscopeScenesTest : public lab::testing::ExperimentSceneTest {
  protected:
    void OpenLesson(const char* key) {
        Open(key);
        lesson = engine::FindObjectOfType<ElectroscopeController>();
        ASSERT_NE(lesson, nullptr);
        ASSERT_EQ(lesson->_cylindersData.size(), 2u);
    }
    CylinderData& Plastic() { return lesson->_cylindersData[0]; }
    CylinderData& Glass() { return lesson->_cylindersData[1]; }
    static const engine::Transform& RodOf(const CylinderData& rod) { return rod.Rod()->transform(); }

    // Holds the rod on its cloth until the zone has filled, lets go and waits out the rub.
    void Rub(const CylinderData& rod, Vector3 cloth) {
        DragTo(RodOf(rod), cloth);
        ASSERT_TRUE(RunUntil([&] { return !rod.Rod()->activeSelf(); }, 2)) << "the zone fills in a second";
        LetGo();
        EXPECT_TRUE(rod.IsCharged);
        Advance(ElectroscopeController::kRubSeconds);
        EXPECT_TRUE(rod.Rod()->activeSelf()) << "back from the cloth";
        EXPECT_TRUE(rod.ChargeParticle->gameObject().activeSelf());
        Advance(0.3);
    }

    // Carries the rod over the point and holds it there a moment, then lets go.
    void Bring(const CylinderData& rod, Vector3 where) {
        DragTo(RodOf(rod), where);
        Advance(0.5);
        LetGo();
        Advance(0.3);
    }

    ElectroscopeController* lesson = nullptr;
};

TEST_F(ElectroscopeScenesTest, TheNeutralLessonRubsEachRodAndBringsItToTheCapToTheMissionPanel) {
    OpenLesson("ElectroscopeNeutral");
    auto* scope = engine::FindObjectOfType<ElectroscopeNeutral>(true);
    ASSERT_NE(scope, nullptr);
    EXPECT_FALSE(scope->enabled()) << "the visualiser waits for a charged rod";

    PickUp(RodOf(Plastic()));
    EXPECT_TRUE(Plastic().CylinderDraggable->IsDragging());
    LetGo();
    Rub(Plastic(), kWool);
    EXPECT_EQ(DoneObjectives(), 1);

    DragTo(RodOf(Plastic()), kOverTheCap);
    EXPECT_TRUE(scope->enabled());
    Advance(0.5);
    EXPECT_EQ(scope->electrons.size(), 40u);
    EXPECT_GT(std::count_if(
                  scope->electrons.begin(), scope->electrons.end(),
                  [](const ElectronLogic& el) { return el.isSensorGroup && el.progress == el.altProgress; }),
              10)
        << "the negative rod pushed the plate's electrons down";
    EXPECT_GT(std::count_if(scope->electrons.begin(), scope->electrons.end(),
                            [](const ElectronLogic& el) { return el.holeTr->gameObject().activeSelf(); }),
              10);
    LetGo();
    Advance(0.3);

    Rub(Glass(), kPlasticCloth);
    EXPECT_FALSE(scope->enabled()) << "off from the rub";
    Bring(Glass(), kOverTheCap);
    ExpectMissionPanel();
}

TEST_F(ElectroscopeScenesTest,
       TheChargedLessonChargesTheElectroscopeByTouchAndBringsBothRodsToTheMissionPanel) {
    OpenLesson("ElectroscopeCharged");
    auto* scope = engine::FindObjectOfType<ElectroscopeCharged>(true);
    ASSERT_NE(scope, nullptr);

    Rub(Plastic(), kWool);
    DragTo(RodOf(Plastic()), kOnTheCap);
    ASSERT_TRUE(RunUntil([&] { return scope->isCharged; }, 1)) << "the rod touched the cap";
    Step();
    LetGo();
    EXPECT_TRUE(lesson->_electroscopeIsCharged);
    EXPECT_FALSE(Plastic().IsCharged) << "the rod gave its charge";
    EXPECT_FALSE(Plastic().ChargeParticle->gameObject().activeSelf());
    EXPECT_TRUE(scope->sensorElectronsActivated);
    EXPECT_EQ(DoneObjectives(), 2);
    Advance(0.3);

    Rub(Plastic(), kWool);
    Bring(Plastic(), kOverTheCap);
    EXPECT_EQ(DoneObjectives(), 2) << "one rod of two brought";
    Bring(Glass(), kOverTheCap);
    ExpectMissionPanel();
}

}  // namespace
}  // namespace lab::electricity_optics
