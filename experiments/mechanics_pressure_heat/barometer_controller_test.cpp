/*
 * Calls BarometerController directly, as the slider and the toggle would, and checks the labels,
 * items, column, air preset and quest reports. SetUp wires a complete scene around it and collects
 * the quest events in the shared list reports, in the order they arrive. The start's own report is
 * still on its way when a test begins, so a test that compares reports either lets that second
 * pass and clears the list, or lets no time pass. Step and Advance move the clock for the tweens
 * and the delay.
 */
#include "experiments/mechanics_pressure_heat/barometer_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/tween/tween.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "testing/lab_test.h"

namespace lab::mechanics_pressure_heat {
namespace {

using engine::GameObject;
using Altitude = AirBarometerController::AltitudePreset;

// Four altitudes with the column heights of a mercury barometer (76, 56, 45 and 38 cm), each with
// one item of its own; the air scope and the model spawner are set, the air's pool empty.
class BarometerControllerTest : public lab::testing::LabTest {
  protected:
    // The order matters: the fields are filled in and the listeners added while the barometer is
    // inactive, so nothing it does at the start is missed. The Step at the end lets that start
    // take place before the test's first line.
    void SetUp() override {
        LabTest::SetUp();
        object = &GameObject::Create("Barometer");
        object->SetActive(false);
        barometer = &object->AddComponent<BarometerController>();
        column = &GameObject::Create("Mercury").transform();
        barometer->barometerObj = column;
        ruler = &GameObject::Create("Ruler").AddComponent<engine::Text>();
        formula = &GameObject::Create("Formula").AddComponent<engine::Text>();
        barometer->rulerText = ruler;
        barometer->textNumber = formula;
        const int heights[] = {76, 56, 45, 38};
        for (int i = 0; i < 4; ++i) {
            SliderObjectList position;
            items.push_back(&GameObject::Create("Item" + std::to_string(i)));
            position.items = {items.back()};
            // The scale is the height relative to sea level: 76 gives 1, 56 about 0.74, 45 about
            // 0.59 and 38 exactly 0.5.
            position.scaleValue = heights[i] / 76.0f;
            position.rulerValue = heights[i];
            // The slider position doubles as the enum's value, and the tests compare the preset
            // through the same cast.
            position.altitudePreset = static_cast<Altitude>(i);
            barometer->sliderObjectList.push_back(position);
        }
        auto& airObject = GameObject::Create("Air");
        airObject.SetActive(false);
        air = &airObject.AddComponent<AirBarometerController>();
        // A template that is set but has no objects, together with a pool size of 0, keeps
        // molecules out of these tests.
        air->moleculeTemplate =
            std::make_shared<engine::Template>(engine::Json{{"objects", engine::Json::array()}});
        air->poolSize = 0;
        airObject.SetActive(true);
        barometer->airBarometerController = air;
        scope = &GameObject::Create("Scope");
        scope->SetActive(false);
        barometer->airScopeObject = scope;
        spawner = &GameObject::Create("Spawner").AddComponent<framework::ModelSpawner>();
        // Left to ChangeSlider, so that a pop-in comes from a slider move.
        spawner->spawnOnStart = false;
        model = &GameObject::Create("Model").transform();
        spawner->spawnObjects = {&model->gameObject()};
        barometer->ModelSpawner = spawner;
        sliderObjective = std::make_shared<framework::ObjectiveID>();
        scopeObjective = std::make_shared<framework::ObjectiveID>();
        barometer->sliderObjectiveID = sliderObjective;
        barometer->airScopeObjectiveID = scopeObjective;
        // The in-order event is recorded under a name of its own, so a test can tell a counted
        // position from the start's report, which uses the same objective but arrives out of
        // order.
        framework::QuestEventManager::DoneTheQuestObjective.Add([this](auto id) {
            if (id == sliderObjective) reports.push_back("slider in order");
        });
        framework::QuestEventManager::DoneObjectiveWithoutOrder.Add([this](auto id) {
            reports.push_back(id == sliderObjective ? "slider" : id == scopeObjective ? "scope" : "other");
        });
        object->SetActive(true);
        Step();
    }

    GameObject* object = nullptr;
    BarometerController* barometer = nullptr;
    engine::Transform* column = nullptr;
    engine::Text* ruler = nullptr;
    engine::Text* formula = nullptr;
    std::vector<GameObject*> items;
    AirBarometerController* air = nullptr;
    GameObject* scope = nullptr;
    framework::ModelSpawner* spawner = nullptr;
    engine::Transform* model = nullptr;
    std::shared_ptr<framework::ObjectiveID> sliderObjective;
    std::shared_ptr<framework::ObjectiveID> scopeObjective;
    std::vector<std::string> reports;
};

TEST_F(BarometerControllerTest, SeaLevelCountsAtStartAndIsReportedASecondLater) {
    EXPECT_TRUE(barometer->sliderIndexQuestIsDone[0]);
    // With the frame already run in SetUp this is still short of one second; the next 0.06 s goes
    // past it.
    Advance(0.95);
    EXPECT_TRUE(reports.empty());
    Advance(0.06);
    EXPECT_EQ(reports, std::vector<std::string>{"slider"});
}

TEST_F(BarometerControllerTest, EachPositionShowsItsHeightPressureItemsAndAltitude) {
    struct Case {
        int position;
        const char* ruler;
        const char* formula;
    };
    // 76 x 1.3328 = 101.29, 56: 74.64, 45: 59.98, 38: 50.65, all cut toward zero.
    const Case cases[] = {
        {1, "56", "P = 13600 * 9.8* 56 =  74 <Size=60%>KPa</Size>"},
        {3, "38", "P = 13600 * 9.8* 38 =  50 <Size=60%>KPa</Size>"},
        {2, "45", "P = 13600 * 9.8* 45 =  59 <Size=60%>KPa</Size>"},
        {0, "76", "P = 13600 * 9.8* 76 =  101 <Size=60%>KPa</Size>"},
    };
    for (const Case& c : cases) {
        barometer->ChangeSlider(static_cast<float>(c.position));
        EXPECT_EQ(ruler->text(), c.ruler);
        EXPECT_EQ(formula->text(), c.formula);
        EXPECT_EQ(barometer->activeSliderIndex, c.position);
        EXPECT_EQ(air->preset, static_cast<Altitude>(c.position));
        // Exactly one item may be active, the one that belongs to the position.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(items[i]->activeSelf(), i == c.position) << c.position;
        // Just past the tween's two seconds, so the column must stand at its final scale.
        Advance(2.01);
        EXPECT_FLOAT_EQ(column->localScale().z, barometer->sliderObjectList[c.position].scaleValue);
    }
}

TEST_F(BarometerControllerTest, AFastSlideKillsThePreviousColumnTween) {
    barometer->ModelSpawner = nullptr;  // its pop-ins are tweens too
    barometer->ChangeSlider(3);
    // A quarter of the tween's time: the column is on its way from 1 to 0.5 and must have left 1.
    Advance(0.5);
    const float partWay = column->localScale().z;
    ASSERT_LT(partWay, 1);
    barometer->ChangeSlider(1);
    // A first tween still running beside the second would make this 2.
    EXPECT_EQ(engine::Tweens::ActiveCount(), 1) << "one column tween at a time";
    Step();
    // Had the first tween been completed instead of killed, the column would stand at 0.5 here.
    // One frame of the new tween moves it by less than the 0.01 allowed.
    EXPECT_NEAR(column->localScale().z, partWay, 0.01f) << "the killed tween did not jump to its end";
    Advance(2);
    EXPECT_FLOAT_EQ(column->localScale().z, 56 / 76.0f);
}

TEST_F(BarometerControllerTest, PositionsCountOnlyWhileTheAirScopeIsShown) {
    // Lets the start's delayed report arrive first, so that clearing the list removes it and it
    // cannot turn up among the reports compared below.
    Advance(1.01);
    reports.clear();
    // Visited with the scope hidden, position 2 must not be marked as done, or it could not count
    // later.
    barometer->ChangeSlider(2);
    EXPECT_TRUE(reports.empty()) << "the scope is hidden";
    barometer->OnShowMoleculesClicked(true);
    EXPECT_TRUE(scope->activeSelf());
    barometer->ChangeSlider(1);
    barometer->ChangeSlider(2);
    // A second visit to a counted position adds nothing.
    barometer->ChangeSlider(2);
    barometer->OnShowMoleculesClicked(false);
    // The scope has just been hidden again, so position 3 stays open until its return below.
    barometer->ChangeSlider(3);
    EXPECT_FALSE(scope->activeSelf());
    EXPECT_EQ(reports, (std::vector<std::string>{"scope", "slider in order", "slider in order", "scope"}))
        << "2 counts once it is visited with the scope on; every toggle reports";
    barometer->OnShowMoleculesClicked(true);
    barometer->ChangeSlider(3);
    barometer->ChangeSlider(0);
    EXPECT_EQ(reports.back(), "slider in order") << "3 counts on its return";
    // The three are positions 1, 2 and 3. The move to 0 leaves the list as it was.
    EXPECT_EQ(std::count(reports.begin(), reports.end(), "slider in order"), 3) << "0 was counted at start";
}

TEST_F(BarometerControllerTest, EveryMoveReplaysTheModelsPopIn) {
    // Time for any earlier scaling to end, so the zero below can come from nothing but the slider
    // move.
    Advance(3);
    ASSERT_FLOAT_EQ(model->localScale().x, 1);
    barometer->ChangeSlider(1);
    // Read without a Step in between: the scale drops to zero within the call itself.
    EXPECT_FLOAT_EQ(model->localScale().x, 0) << "back to nothing, then popping in";
}

TEST_F(BarometerControllerTest, APositionOutsideTheSliderOrTheListIsIgnored) {
    barometer->ChangeSlider(1);
    // With five entries, index 4 would fit the list, so it is the limit of four positions that
    // must reject it.
    barometer->sliderObjectList.push_back(barometer->sliderObjectList[0]);
    barometer->OnShowMoleculesClicked(true);
    // Clears the toggle's own report. No time passes in this test, so the start's delayed report
    // cannot arrive either, and the list must stay empty to the end.
    reports.clear();
    for (float height : {-1.0f, 4.0f, 5.0f, 9.0f}) {
        barometer->ChangeSlider(height);
        EXPECT_EQ(ruler->text(), "56") << height;
        EXPECT_EQ(barometer->activeSliderIndex, 1);
    }
    // The opposite case: index 3 is within the four positions but past the end of a list of three.
    barometer->sliderObjectList.resize(3);
    barometer->ChangeSlider(3);
    EXPECT_EQ(ruler->text(), "56");
    EXPECT_TRUE(reports.empty());
}

TEST_F(BarometerControllerTest, MissingAirScopeAndSpawnerArePassedOver) {
    barometer->airBarometerController = nullptr;
    barometer->ModelSpawner = nullptr;
    barometer->airScopeObject = nullptr;
    // With no scope object the toggle must still run through without a failure.
    barometer->OnShowMoleculesClicked(true);
    barometer->ChangeSlider(2);
    // The label shows that the move went on past the missing spawner. The air object still exists
    // but is no longer connected, so its preset stays at M0.
    EXPECT_EQ(ruler->text(), "45");
    EXPECT_EQ(air->preset, Altitude::M0);
}

}  // namespace
}  // namespace lab::mechanics_pressure_heat
