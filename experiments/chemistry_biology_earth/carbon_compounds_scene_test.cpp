// The carbon scenes as the student gets them: downloaded from the content server and opened by
// their keys, hydrogen added with the buttons and with the dragged molecule, and hydrogen molecules
// carried into the carbon model, to the mission-complete panel.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_driver.h"
#include "experiments/chemistry_biology_earth/carbon_controller.h"
#include "experiments/chemistry_biology_earth/molecule_builder.h"
#include "experiments/common/experiment_scene_testing.h"

namespace lab::chemistry_biology_earth {
namespace {

using engine::UiDriver;

class CarbonCompoundsSceneTest : public testing::ExperimentSceneTest {
  protected:
    // The name must belong to a button in the open scene, since both lookups are used directly.
    static bool Enabled(std::string_view button) {
        return UiDriver::Find(button)->GetComponent<engine::Button>()->interactable();
    }
};

// Follows the hydrogens per carbon from 0 to 1 by the dropped molecule, then to 3 by two taps,
// where adding is switched off. Removing is off at 0 in the same way.
TEST_F(CarbonCompoundsSceneTest, HydrogenFromTheMoleculeAndTheButtonsBuildsEthane) {
    Open("Hydrocarbons");
    auto* builder = engine::FindObjectOfType<MoleculeBuilder>();
    ASSERT_NE(builder, nullptr);
    EXPECT_EQ(UiDriver::GetText("Canvas/Formula"), "C2  (کربن دوجزئی)\nپیوند دوگانه");
    EXPECT_FALSE(Enabled("Canvas/RemoveButton"));

    auto& h2 = UiDriver::FindByPath("Experiment/H2")->transform();
    // A copy taken before the drag, because the transform itself moves with the pointer.
    const engine::Vector3 start = h2.position();
    DragTo(h2, builder->transform().position());
    LetGo();
    EXPECT_EQ(builder->hPerCarbon, 1) << "dropped on the model";
    EXPECT_EQ(UiDriver::GetText("Canvas/Formula"), "C2H2  (استیلن)\nپیوند سه\u200cگانه");
    EXPECT_EQ(DoneObjectives(), 0) << "the molecule reports nothing";
    // Leaves the released molecule time to travel back; the comparison after it is exact, so it
    // must end on its start and not merely near it.
    Advance(0.32);
    EXPECT_EQ(h2.position(), start) << "back at its start";

    Tap("Canvas/AddButton");
    Tap("Canvas/AddButton");
    EXPECT_EQ(builder->hPerCarbon, 3);
    EXPECT_EQ(UiDriver::GetText("Canvas/Formula"), "C2H6  (اتان)\nپیوند یگانه");
    EXPECT_FALSE(Enabled("Canvas/AddButton"));
    ASSERT_NE(builder->transform().Find("H_right_2"), nullptr);
    // Goes from 3 to 2 and back to 3, so the remove button has been used too before the mission
    // panel is expected.
    Tap("Canvas/RemoveButton");
    Tap("Canvas/AddButton");
    EXPECT_EQ(builder->hPerCarbon, 3);
    ExpectMissionPanel();
}

// Each molecule is held in the carbon until it vanishes, and only then is the pointer released.
TEST_F(CarbonCompoundsSceneTest, FourMoleculesCarriedIntoTheCarbonJoinItAndTheFourthOnlyReports) {
    Open("CarbonJoining");
    auto* stepper = engine::FindObjectOfType<NinthGrade::CollisionSequenceAnimator>();
    ASSERT_NE(stepper, nullptr);
    const engine::Vector3 carbon = stepper->transform().position();
    // Counts from 1 because the scene's molecules are named H2_1 to H2_4.
    for (int i = 1; i <= 4; ++i) {
        engine::GameObject& h2 = *UiDriver::FindByPath("Experiment/H2_" + std::to_string(i));
        DragTo(h2.transform(), carbon);
        // Looked at during the first carry, while H2_2 is still unjoined and its collider can only
        // be off because of the pick-up.
        if (i == 1) {
            const auto* other = UiDriver::FindByPath("Experiment/H2_2")->GetComponent<engine::Collider>();
            EXPECT_FALSE(other->enabled()) << "only the molecule in hand can reach the carbon";
        }
        // The molecule is hidden when its 0.5 s shrink ends, so 2 s leaves room for the contact to
        // be noticed first.
        EXPECT_TRUE(RunUntil([&] { return !h2.activeSelf(); }, 2)) << h2.name() << " was not joined";
        LetGo();
        // The index runs 1, 2, 3 and stays at 3 for the fourth molecule, while the objective's
        // step below goes on to 4.
        EXPECT_EQ(stepper->nextIndex(), std::min(i, 3)) << "joining " << i;
        EXPECT_EQ(quest->quest->Objectives.front()->CurrentStep, i);
    }
    ExpectMissionPanel();
}

}  // namespace
}  // namespace lab::chemistry_biology_earth
