/*
 * Checks the manometer through a small scene built by hand: two liquids, a counter label, two
 * markers with an end child each, and a line. SetUp wires it all while the object is inactive,
 * then activates it and steps once, so each test begins after Start has reported the objective but
 * before the delayed first setup has run. The tests then either advance the clock to that setup or
 * call the toggle and slider handlers directly, and read back texts, scales and positions.
 */
#include "experiments/mechanics_pressure_heat/manometer_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "testing/lab_test.h"

namespace lab::mechanics_pressure_heat {
namespace {

using engine::GameObject;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

// Both liquids span 0..20 cm (level at the middle); the columns scale 0.2..1.8, the label rises
// 0.1..0.5 and the markers 0..1, so each position reads back plainly.
class ManometerControllerTest : public lab::testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        auto& object = GameObject::Create("Manometer");
        // Kept inactive until every reference is set, so that the controller does not start on
        // half-built parts.
        object.SetActive(false);
        manometer = &object.AddComponent<ManometerController>();
        Build(manometer->water, "Water");
        Build(manometer->hg, "Mercury");
        counter = &GameObject::Create("Counter").transform();
        manometer->cmCounter = counter;
        counterText = &counter->gameObject().AddComponent<engine::Text>();
        manometer->cmCounterText = counterText;
        // Each marker gets a child offset by 0.5 in x, so a line drawn to the marker itself
        // instead of its child would show up as x = 0.
        for (Transform** marker : {&marker1, &marker2}) {
            *marker = &GameObject::Create("Marker").transform();
            auto& end = GameObject::Create("End").transform();
            end.SetParent(*marker, false);
            end.SetLocalPosition({0.5f, 0, 0});
        }
        manometer->Lenght1 = marker1;
        manometer->Lenght2 = marker2;
        line = &GameObject::Create("Line").AddComponent<engine::LineRenderer>();
        manometer->lengthLine = line;
        objective = std::make_shared<framework::ObjectiveID>();
        manometer->waterToggleObjective = objective;
        // Subscribed before activation because Start reports at once. The comparison with the
        // objective's pointer leaves out reports about other objectives.
        framework::QuestEventManager::DoneObjectiveWithoutOrder.Add([this](auto id) {
            if (id == objective) ++reports;
        });
        // Activation and the first step let Start run; its half-second delay is still pending when
        // SetUp returns.
        object.SetActive(true);
        Step();
    }

    // Makes a separate object for each part, so that the active state of every part can be checked
    // on its own. The formula text sits on canvasObj and is therefore hidden together with it.
    void Build(ManoMeterObjects& liquid, const std::string& name) {
        const auto part = [&](const char* what) { return &GameObject::Create(name + what); };
        liquid.lSide = &part("Left")->transform();
        liquid.rSide = &part("Right")->transform();
        liquid.bottom = part("Bottom");
        liquid.canvas = part("Canvas");
        liquid.canvasObj = part("Formula");
        liquid.NumberText = &liquid.canvasObj->AddComponent<engine::Text>();
        liquid.sliderLerp = {0.2f, 1.8f};
        liquid.canvassSliderLerp = {0.1f, 0.5f};
        liquid.canvassSliderLerpCm = {0, 20};
        liquid.LenghtScaler = {0, 1};
    }

    // Takes the bottom's active state as the answer and expects the other four parts to agree with
    // it. A part that disagrees fails the test by name, but the bottom's state is still returned.
    static bool Shown(const ManoMeterObjects& liquid) {
        const bool shown = liquid.bottom->activeSelf();
        for (const GameObject* part : {&liquid.lSide->gameObject(), &liquid.rSide->gameObject(),
                                       liquid.canvas.Get(), liquid.canvasObj.Get()})
            EXPECT_EQ(part->activeSelf(), shown) << part->name() << " goes with its liquid";
        return shown;
    }

    ManometerController* manometer = nullptr;
    Transform* counter = nullptr;
    engine::Text* counterText = nullptr;
    Transform* marker1 = nullptr;
    Transform* marker2 = nullptr;
    engine::LineRenderer* line = nullptr;
    std::shared_ptr<framework::ObjectiveID> objective;
    int reports = 0;
};

TEST_F(ManometerControllerTest, StartsWithTheObjectiveThenWaterLevelAtTheMiddle) {
    EXPECT_EQ(reports, 1) << "reported as the scene starts";
    // The labels get their first text from the delayed setup, not from Start itself.
    EXPECT_TRUE(counterText->text().empty());
    // Reaches the end of kStartDelay, so the toggle and slider calls inside the delay have run.
    Advance(0.5);
    EXPECT_FALSE(manometer->toggleIsOn);
    EXPECT_FLOAT_EQ(manometer->lVal, 0.5f);
    EXPECT_TRUE(Shown(manometer->water));
    EXPECT_FALSE(Shown(manometer->hg));
    // At slider 0.5 the height is 10 - 10 = 0 cm, so both labels read 0.
    EXPECT_EQ(counterText->text(), "0میلیمتر");
    EXPECT_EQ(manometer->water.NumberText->text(), "P = 1000 * 9.8* 0 =  0 <Size=60%>KPa</Size>");
    // Halfway between 0.2 and 1.8 is 1.0, the same for both arms because value and 1 - value are
    // equal here.
    EXPECT_FLOAT_EQ(manometer->water.lSide->localScale().z, 1.0f);
    EXPECT_FLOAT_EQ(manometer->water.rSide->localScale().z, 1.0f);
    // Still one: the delayed call to OnToggleValueChanged reports no objective.
    EXPECT_EQ(reports, 1);
}

// Walks through both ends, the middle and a quarter of the slider. At 0.25 the height is 5 - 10 =
// -5 cm, which gives -50 mm and -6.664 kPa, cut to -6. Water at slider 0 gives -0.98 kPa, which
// becomes a plain 0 without a sign.
TEST_F(ManometerControllerTest, TheLabelsReadTheLevelDifferenceOfTheShownLiquid) {
    struct Case {
        float slider;
        bool mercury;
        const char* millimetres;
        const char* formula;
    };
    // Mercury 100 mm is 13.328 kPa, water 0.98; 250 mm: 33.32 and 2.45; all cut toward zero.
    const Case cases[] = {
        {0.5f, true, "0 میلیمتر", "P = 13600 * 9.8* 0 mm =  0 <Size=60%>KPa</Size>"},
        {1, true, "100 میلیمتر", "P = 13600 * 9.8* 100 mm =  13 <Size=60%>KPa</Size>"},
        {1, false, "100میلیمتر", "P = 1000 * 9.8* 100 =  0 <Size=60%>KPa</Size>"},
        {0, true, "-100 میلیمتر", "P = 13600 * 9.8* -100 mm =  -13 <Size=60%>KPa</Size>"},
        {0, false, "-100میلیمتر", "P = 1000 * 9.8* -100 =  0 <Size=60%>KPa</Size>"},
        {0.25f, true, "-50 میلیمتر", "P = 13600 * 9.8* -50 mm =  -6 <Size=60%>KPa</Size>"},
    };
    for (const Case& c : cases) {
        // The toggle has to precede the slider, since only the slider call writes the labels. All
        // cases share one controller, so each pair also overwrites what the case before it left.
        manometer->OnToggleValueChanged(c.mercury);
        manometer->SliderValueChanged(c.slider);
        EXPECT_EQ(counterText->text(), c.millimetres) << c.slider << (c.mercury ? " mercury" : " water");
        const ManoMeterObjects& liquid = c.mercury ? manometer->hg : manometer->water;
        EXPECT_EQ(liquid.NumberText->text(), c.formula);
    }
}

TEST_F(ManometerControllerTest, TwentyFiveCentimetresOfEachLiquid) {
    // A range of 0..50 cm puts slider 1 at +25 cm.
    for (ManoMeterObjects* liquid : {&manometer->water, &manometer->hg})
        liquid->canvassSliderLerpCm = {0, 50};
    // HeightCm gives 50 - 25 = 25 cm at slider 1, hence 250 mm. KiloPascals below is given the 25
    // in centimetres, not the millimetres.
    EXPECT_EQ(ManometerController::Millimetres(ManometerController::HeightCm(manometer->hg, 1)), 250);
    EXPECT_EQ(ManometerController::KiloPascals(ManometerController::kMercuryDensity, 25), 33);
    EXPECT_EQ(ManometerController::KiloPascals(ManometerController::kWaterDensity, 25), 2);
    manometer->OnToggleValueChanged(true);
    manometer->SliderValueChanged(1);
    EXPECT_EQ(manometer->hg.NumberText->text(), "P = 13600 * 9.8* 250 mm =  33 <Size=60%>KPa</Size>");
    manometer->OnToggleValueChanged(false);
    manometer->SliderValueChanged(1);
    EXPECT_EQ(manometer->water.NumberText->text(), "P = 1000 * 9.8* 250 =  2 <Size=60%>KPa</Size>");
}

// Mercury gets label and marker ranges unlike water's, so a position taken from the wrong liquid
// would give other numbers. The column ranges stay equal, which lets one loop check both liquids.
TEST_F(ManometerControllerTest, TheSliderPlacesColumnsOfBothLiquidsAndTheShownOnesMarkers) {
    manometer->hg.canvassSliderLerp = {1, 2};
    manometer->hg.LenghtScaler = {2, 4};
    manometer->OnToggleValueChanged(true);
    manometer->SliderValueChanged(0.25f);
    for (const ManoMeterObjects* liquid : {&manometer->water, &manometer->hg}) {
        // 0.2 + 1.6 * 0.25 = 0.6 on the left and 0.2 + 1.6 * 0.75 = 1.4 on the right.
        EXPECT_FLOAT_EQ(liquid->lSide->localScale().z, 0.6f);
        EXPECT_FLOAT_EQ(liquid->rSide->localScale().z, 1.4f);
        EXPECT_EQ(liquid->lSide->localScale().x, 1);
    }
    EXPECT_EQ(counter->localPosition(), Vector3(0.02f, 1.75f, 0)) << "the label at lerp(1 - slider)";
    // From mercury's {2, 4}: the first marker uses 1 - 0.25 and lands on 3.5, the second uses 0.25
    // and lands on 2.5.
    EXPECT_EQ(marker1->localPosition(), Vector3(0, 3.5f, 0));
    EXPECT_EQ(marker2->localPosition(), Vector3(0, 2.5f, 0));
    // The slider only moves the markers; the line follows in Update, so a step is needed before
    // reading it.
    Step();
    ASSERT_EQ(line->positionCount(), 2);
    EXPECT_EQ(line->GetPosition(0), Vector3(0.5f, 3.5f, 0)) << "the line joins the markers' ends";
    EXPECT_EQ(line->GetPosition(1), Vector3(0.5f, 2.5f, 0));
}

TEST_F(ManometerControllerTest, TheToggleSwapsTheLiquidsButLeavesTheLabelsToTheNextSlide) {
    manometer->SliderValueChanged(1);
    ASSERT_EQ(counterText->text(), "100میلیمتر");
    manometer->OnToggleValueChanged(true);
    EXPECT_TRUE(Shown(manometer->hg));
    EXPECT_FALSE(Shown(manometer->water));
    EXPECT_FLOAT_EQ(manometer->lVal, 1);
    EXPECT_EQ(counterText->text(), "100میلیمتر") << "still the water's label";
    // No slider change has happened while mercury was on, so its formula has never been written.
    EXPECT_TRUE(manometer->hg.NumberText->text().empty());
    // Repeating the same slider value is enough to rewrite the labels, because the handler does
    // not compare it with the stored one.
    manometer->SliderValueChanged(1);
    EXPECT_EQ(counterText->text(), "100 میلیمتر");
}

}  // namespace
}  // namespace lab::mechanics_pressure_heat
