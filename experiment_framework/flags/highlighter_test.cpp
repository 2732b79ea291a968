/*
 * Builds a scene from a JSON document and drives its highlighters and toggle bar through the
 * static hubs and simulated button presses. The fixture looks up three highlighted objects once,
 * and its two hub subscriptions write shown descriptions and finished objectives into one list of
 * strings. The highlight tests change the current objective or the view mode, or call a
 * highlighter directly, then look at active states and image alpha. The bar test presses buttons
 * and compares the list, which also checks the order of signals raised on two different hubs.
 */
#include "experiment_framework/flags/highlighter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/math/number_format.h"
#include "engine/serial/asset_database.h"
#include "engine/serial/scene_document.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_driver.h"
#include "experiment_framework/flags/object_toggle_activator.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "testing/lab_test.h"

namespace lab::framework {
namespace {

using engine::GameObject;
using engine::UiDriver;

class PlantCellTest : public lab::testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        // The objectives go into the database before the scene is built, so their keys already
        // exist when the document is read.
        for (const char* name : {"Pour", "Stir", "Cell", "Leaf", "Vein"})
            engine::AssetDatabase::Get().Add(std::string("objectives/") + name,
                                             std::make_shared<ObjectiveID>());
        std::ifstream file(engine::testing::SourceDir() /
                           "experiment_framework/flags/testdata/plant_cell.json");
        ASSERT_TRUE(file) << "the scene document is missing";
        engine::SceneDocument::Build(engine::Json::parse(file), "plant_cell",
                                     engine::SceneManager::GetActiveScene());
        // The bar creates its buttons in Start, and the toggle test counts them without stepping
        // again, so this step has to come before the tests begin.
        Step();
        arrow = UiDriver::Find("Arrow");
        glow = UiDriver::Find("Glow");
        image = UiDriver::Find("PourButtonGlow")->GetComponent<engine::Image>();
        // Both subscriptions append to the same list, so a test can check that a description comes
        // before the objectives. The title is written first here although the event passes the
        // description first.
        EventManager::ShowFlagDescription.Add([this](std::shared_ptr<ObjectiveID>, float,
                                                     std::string description, std::string title,
                                                     std::shared_ptr<engine::AudioClip>) {
            reports.push_back("description " + title + ": " + description);
        });
        QuestEventManager::DoneTheObjectiveWithDelayWithoutOrder.Add(
            [this](std::shared_ptr<ObjectiveID> id, float delay) {
                reports.push_back(id->name() + " after " + engine::ToString(delay));
            });
    }

    // Raises the change signal with a new QuestObjectiveSO whose id is fetched by the key that
    // SetUp registered, so the name must be one of the five listed there.
    static void MakeCurrent(const char* objective) {
        auto current = std::make_shared<QuestObjectiveSO>();
        current->ObjectiveId =
            engine::AssetDatabase::Get().Load<ObjectiveID>(std::string("objectives/") + objective);
        QuestEventManager::InvokeCurrentObjectiveChanged(current);
    }

    // Not the opposite of AllOff: if only one or two of the three objects are active, both return
    // false, so a partial highlight fails either expectation.
    bool AllOn() const {
        return arrow->activeSelf() && glow->activeSelf() && image->gameObject().activeSelf();
    }
    bool AllOff() const {
        return !arrow->activeSelf() && !glow->activeSelf() && !image->gameObject().activeSelf();
    }

    GameObject* arrow = nullptr;
    GameObject* glow = nullptr;
    engine::Image* image = nullptr;
    std::vector<std::string> reports;
};

TEST_F(PlantCellTest, HighlightsComeOnAFifthOfASecondAfterTheirObjectiveAndGoOffOnAChange) {
    MakeCurrent("Pour");
    // The two advances stand on either side of the 0.2 s wait: 0.19 s is just short of it, and
    // 0.19 + 0.02 = 0.21 s is just past it.
    Advance(0.19);
    EXPECT_TRUE(AllOff());
    Advance(0.02);
    EXPECT_TRUE(AllOn());

    MakeCurrent("Stir");
    EXPECT_TRUE(AllOff()) << "off at once";

    MakeCurrent("Pour");
    Advance(0.25);
    // Stops the test here if the highlight never came on, since the check after the completed
    // quest would then pass without proving anything.
    ASSERT_TRUE(AllOn());
    QuestEventManager::InvokeQuestIsComplete(QuestModeEnum::Mode3D, 1, 10.0f, nullptr);
    EXPECT_TRUE(AllOff()) << "a completed quest highlights nothing";
}

TEST_F(PlantCellTest, AHighlightAlreadyScheduledStillComesOnAfterTheObjectiveChanged) {
    MakeCurrent("Pour");
    Advance(0.1);
    // The change comes 0.1 s into the wait. The next advance brings the total to 0.25 s, past the
    // 0.2 s at which the first highlight is due.
    MakeCurrent("Stir");
    EXPECT_TRUE(AllOff());
    Advance(0.15);
    EXPECT_TRUE(AllOn()) << "the 0.2 s wait is not cancelled by the change";
}

TEST_F(PlantCellTest, InAugmentedRealityExcludedObjectsStayOffButAreStillHidden) {
    auto* highlighter = UiDriver::Find("PourHighlight")->GetComponent<Object3DHighlighter>();
    EventManager::InvokeIsARMode(true);
    highlighter->DoHighlight();
    EXPECT_TRUE(arrow->activeSelf());
    EXPECT_FALSE(glow->activeSelf());

    // Switched on by hand because DoHighlight left it off; otherwise the check after UndoHighlight
    // could not tell whether the excluded object was hidden or merely untouched.
    glow->SetActive(true);
    highlighter->UndoHighlight();
    EXPECT_FALSE(arrow->activeSelf());
    EXPECT_FALSE(glow->activeSelf());

    EventManager::InvokeIsARMode(false);
    highlighter->DoHighlight();
    EXPECT_TRUE(glow->activeSelf()) << "in 3D every object is shown";
}

TEST_F(PlantCellTest, InterfaceHighlightsBlinkBetweenZeroAndFourTenthsUntilUndone) {
    auto* highlighter = UiDriver::Find("PourHighlight")->GetComponent<UiHighlighter>();
    highlighter->DoHighlight();
    EXPECT_EQ(image->color().a, 0.0f) << "undone first, so the blink starts from nothing";
    // Each bound starts at the far end, so the first sampled alpha replaces it and the result
    // reflects only values the image really had.
    float low = 1.0f, high = 0.0f;
    for (int frame = 0; frame < 200; ++frame) {
        Step();
        low = std::min(low, image->color().a);
        high = std::max(high, image->color().a);
    }
    EXPECT_NEAR(low, 0.0f, 0.01f);
    EXPECT_NEAR(high, 0.4f, 0.01f);
    // The near check alone would accept a peak of 0.41; this one limits the overshoot to float
    // rounding.
    EXPECT_LE(high, 0.4f + 1e-6f);

    highlighter->UndoHighlight();
    // Counted after the undo, so tweens that belong to other objects are part of the baseline. Two
    // highlights in a row must then add one tween, not two.
    const int idle = engine::Tweens::ActiveCount();
    highlighter->DoHighlight();
    highlighter->DoHighlight();
    EXPECT_EQ(engine::Tweens::ActiveCount(), idle + 1) << "a new highlight replaces the running blink";

    highlighter->UndoHighlight();
    EXPECT_EQ(image->color().a, 0.0f);
    EXPECT_FALSE(image->gameObject().activeSelf());
    EXPECT_FALSE(engine::Tweens::IsTweening(image));
}

TEST_F(PlantCellTest, TheToggleBarShowsOneEntryAtATimeAndReportsItsObjectives) {
    auto* bar = UiDriver::Find("Bar")->GetComponent<ObjectToggleActivator>();
    auto* cell = UiDriver::Find("Cell");
    auto* wallLabel = UiDriver::Find("WallLabel");
    auto* leaf = UiDriver::Find("Leaf");
    // Asserted rather than expected, because the lambdas below index this list without a bounds
    // check.
    ASSERT_EQ(bar->buttons().size(), 3u);
    EXPECT_FALSE(bar->buttonTemplate->gameObject().activeSelf());
    EXPECT_EQ(UiDriver::Find("Buttons")->transform().childCount(), 3);
    EXPECT_FALSE(cell->activeSelf());
    EXPECT_FALSE(wallLabel->activeSelf());
    EXPECT_FALSE(leaf->activeSelf());
    auto press = [&](std::size_t i) { return bar->buttons()[i]->GetComponent<engine::Button>()->Press(); };
    auto selected = [&](std::size_t i) { return bar->buttons()[i]->isSelected->activeSelf(); };
    EXPECT_EQ(bar->buttons()[1]->des->text(), "برگ");

    ASSERT_TRUE(press(0));
    EXPECT_TRUE(cell->activeSelf());
    EXPECT_TRUE(wallLabel->activeSelf());
    EXPECT_TRUE(selected(0));
    // The description is raised before the objective, and the delay of 2 reaches the hub as a
    // float but prints without decimals.
    EXPECT_EQ(reports, (std::vector<std::string>{"description سلول: سلول گیاهی", "Cell after 2"}));

    reports.clear();
    ASSERT_TRUE(press(0));
    EXPECT_TRUE(reports.empty()) << "the selected button again does nothing";

    ASSERT_TRUE(press(1));
    EXPECT_FALSE(cell->activeSelf());
    EXPECT_FALSE(wallLabel->activeSelf());
    EXPECT_TRUE(leaf->activeSelf());
    EXPECT_FALSE(selected(0));
    EXPECT_TRUE(selected(1));
    // The ids are Leaf, Vein, Leaf with the single delay 1. Vein at position 1 has no delay and
    // gets 0, while the second Leaf is looked up at position 0 and gets 1 again.
    EXPECT_EQ(reports, (std::vector<std::string>{"description برگ: برگ", "Leaf after 1", "Vein after 0",
                                                 "Leaf after 1"}))
        << "a missing delay is 0 and a repeated id waits its first position's delay";
    EXPECT_EQ(log().Count(engine::LogLevel::Warning, "lists 3 objectives but 1 delays"), 1u);

    reports.clear();
    // The third entry has no object to show, yet pressing it still hides the leaf, moves the
    // selection mark and raises the description.
    ASSERT_TRUE(press(2));
    EXPECT_FALSE(leaf->activeSelf());
    EXPECT_TRUE(selected(2));
    EXPECT_FALSE(selected(1));
    EXPECT_EQ(reports, (std::vector<std::string>{"description خالی: بدون مدل"})) << "no object, no report";
}

}  // namespace
}  // namespace lab::framework
