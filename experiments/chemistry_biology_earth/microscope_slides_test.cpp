// The three microscope benches: the moss slides that take turns, the water samples and the mould
// and yeast slide.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/physics/box_collider.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiments/chemistry_biology_earth/mold_and_yeast_controller.h"
#include "experiments/chemistry_biology_earth/moss_controller.h"
#include "experiments/chemistry_biology_earth/water_protist_controller.h"
#include "testing/lab_test.h"

namespace lab::chemistry_biology_earth {
namespace {

using engine::GameObject;
using framework::EventManager;
using framework::ObjectiveID;
using framework::QuestEventManager;

// A bench: the stage slide, slides with their volumes, magnified pictures, and a journal of the
// scene bus and of the quest reports.
class MicroscopeSlidesTest : public testing::LabTest {
  protected:
    // Every bus event and report goes into a list in the order it arrives, so the tests can
    // compare order as well as content. The stage slide starts hidden, so seeing it active later
    // is the controller's doing.
    void SetUp() override {
        LabTest::SetUp();
        stage = &GameObject::Create("StageSlide");
        stage->SetActive(false);
        EventManager::cameraCanDrag.Add(
            [this](bool state) { bus.push_back(state ? "camera on" : "camera off"); });
        EventManager::CooldownTriggerExit.Add([this] { bus.push_back("ring emptied"); });
        EventManager::DropDragWithCamera.Add([this] { bus.push_back("carrier drops"); });
        // The three ways of reporting leave different texts, so an expected entry also fixes which
        // of them the controller used.
        QuestEventManager::DoneTheQuestObjective.Add([this](const auto& id) { reports.push_back(Name(id)); });
        QuestEventManager::DoneObjectiveWithoutOrder.Add(
            [this](const auto& id) { reports.push_back(Name(id) + " unordered"); });
        QuestEventManager::DoneTheObjectiveWithDelayWithoutOrder.Add([this](const auto& id, float delay) {
            // The cast drops any fraction: a delay of 3 is written as "3", but so would 3.5 be.
            reports.push_back(Name(id) + " unordered after " + std::to_string(static_cast<int>(delay)));
        });
    }

    // The box collider is the slide's volume, which the water test reads back to see it switched
    // off and on.
    framework::Draggable& Slide(const std::string& name) {
        auto& slide = GameObject::Create(name);
        slide.AddComponent<engine::BoxCollider>();
        return slide.AddComponent<framework::Draggable>();
    }
    // Growing takes 0.5 s and shrinking 0.25 s, so a wait of 0.55 s covers both when they run side
    // by side.
    static framework::ObjectScaler& Picture(const std::string& name) {
        auto& picture = GameObject::Create(name).AddComponent<framework::ObjectScaler>();
        picture.scaleUpTarget = {1, 1, 1};
        picture.scaleUpDuration = 0.5f;
        picture.scaleDownDuration = 0.25f;
        return picture;
    }
    // The objective itself is given no ID text; its name is kept beside the pointer in names, and
    // Name finds it again by comparing pointers.
    std::shared_ptr<ObjectiveID> Objective(const std::string& name) {
        auto objective = std::make_shared<ObjectiveID>();
        names.emplace_back(objective, name);
        return objective;
    }
    std::string Name(const std::shared_ptr<ObjectiveID>& id) const {
        for (const auto& [objective, name] : names)
            if (objective == id) return name;
        // Reached for an objective not made by Objective, null included, so a wrong report shows
        // up in the comparison as "?".
        return "?";
    }
    // Hands over the entries and leaves the list empty, so each comparison covers only what came
    // since the last take.
    std::vector<std::string> TakeBus() { return std::exchange(bus, {}); }
    std::vector<std::string> TakeReports() { return std::exchange(reports, {}); }

    GameObject* stage = nullptr;
    std::vector<std::pair<std::shared_ptr<ObjectiveID>, std::string>> names;
    std::vector<std::string> bus;
    std::vector<std::string> reports;
};

TEST_F(MicroscopeSlidesTest, TheMossSlidesTakeTurnsOnTheStageAndEachPlacementReportsAgain) {
    auto& moss = GameObject::Create("Bench").AddComponent<NinthGradeP::MossController>();
    framework::ObjectScaler& picture1 = Picture("Moss1Picture");
    framework::ObjectScaler& picture2 = Picture("Moss2Picture");
    // The pictures start the opposite way round, 2 shown and 1 hidden, so the first placement has
    // to change both.
    picture2.transform().SetLocalScale({1, 1, 1});
    picture1.transform().SetLocalScale({0, 0, 0});
    moss._moss1Canvas = &picture1;
    moss._moss2Canvas = &picture2;
    moss._moss1DraggableGlass = &Slide("Moss1");
    moss._moss2DraggableGlass = &Slide("Moss2");
    moss._microscopeGlass = stage;
    moss._moss1ObjectiveID = Objective("moss 1");
    moss._moss2ObjectiveID = Objective("moss 2");
    Step();

    // The handlers are called directly, so no stage zone or pointer takes part and the effects can
    // be checked before any time passes.
    moss.Moss1GlassPlaced();
    EXPECT_TRUE(stage->activeSelf());
    EXPECT_FALSE(moss._moss1DraggableGlass->gameObject().activeSelf());
    EXPECT_TRUE(moss._moss2DraggableGlass->gameObject().activeSelf());
    EXPECT_EQ(TakeBus(), (std::vector<std::string>{"camera on", "ring emptied"}));
    EXPECT_EQ(TakeReports(), (std::vector<std::string>{"moss 1 unordered"}));
    Advance(0.55);
    EXPECT_EQ(picture1.transform().localScale(), engine::Vector3(1, 1, 1)) << "picture 1 up";
    EXPECT_EQ(picture2.transform().localScale(), engine::Vector3(0, 0, 0)) << "picture 2 down";

    moss.Moss2GlassPlaced();
    EXPECT_TRUE(moss._moss1DraggableGlass->gameObject().activeSelf()) << "slide 1 back on the table";
    EXPECT_FALSE(moss._moss2DraggableGlass->gameObject().activeSelf());
    moss.Moss1GlassPlaced();
    // No take was made between the two placements, so this one list shows both reports in order,
    // with slide 1 reporting for the second time.
    EXPECT_EQ(TakeReports(), (std::vector<std::string>{"moss 2 unordered", "moss 1 unordered"}))
        << "slide 1 reports again";
}

TEST_F(MicroscopeSlidesTest, WaterSamplesSwapOnTheStageThroughTheMagnifierAndEachReportsOnce) {
    auto& water = GameObject::Create("Bench").AddComponent<NinthGrade::WaterProtistController>();
    GameObject& magnifier = GameObject::Create("Magnifier");
    water._magnifierCanvas = &magnifier;
    water._microscopeGlass = stage;
    water._observeWatersObjectiveID = Objective("waters");
    for (const char* name : {"A", "B", "C"}) {
        NinthGrade::WaterSampleGlassData entry;
        entry.Glass = &Slide(std::string("Slide") + name);
        entry.CanvasImage = &GameObject::Create(std::string("Picture") + name);
        water._waterSampleGlassesDataList.push_back(entry);
    }
    // The lambdas go through the controller's own list on each call, so they show its current
    // state. The volume can be read even while its slide is inactive.
    auto glass = [&](int i) { return water._waterSampleGlassesDataList[i].Glass.Get(); };
    auto picture = [&](int i) { return water._waterSampleGlassesDataList[i].CanvasImage->activeSelf(); };
    auto volume = [&](int i) { return glass(i)->GetComponent<engine::BoxCollider>()->enabled(); };
    Step();

    water.PlaceWaterSampleGlass(glass(0));
    // The order matters here: the carrier lets go of the slide first, then camera dragging
    // returns, and the ring is emptied last.
    EXPECT_EQ(TakeBus(), (std::vector<std::string>{"carrier drops", "camera on", "ring emptied"}));
    EXPECT_TRUE(stage->activeSelf());
    EXPECT_FALSE(glass(0)->gameObject().activeSelf());
    EXPECT_FALSE(volume(0));
    EXPECT_EQ(TakeReports(), (std::vector<std::string>{"waters"}));
    // A swap is a 0.25 s shrink followed by a 0.5 s growth, 0.75 s together, so 0.8 s sees it
    // finished.
    Advance(0.8);
    EXPECT_TRUE(picture(0) && !picture(1) && !picture(2));
    EXPECT_EQ(magnifier.transform().localScale(), engine::Vector3(1, 1, 1));

    water.PlaceWaterSampleGlass(glass(1));
    EXPECT_TRUE(glass(0)->gameObject().activeSelf()) << "A is back on the table";
    EXPECT_TRUE(volume(0));
    EXPECT_FALSE(volume(1));
    // Still inside the 0.25 s shrink: the magnifier is already under half size, but the old
    // picture must stay until it has closed.
    Advance(0.2);
    EXPECT_TRUE(picture(0)) << "A's picture while the magnifier shrinks";
    EXPECT_LT(magnifier.transform().localScale().x, 0.5f);
    // Now 0.27 s after the placement, just past the shrink, so the picture changes while the
    // magnifier is at its smallest.
    Advance(0.07);
    EXPECT_TRUE(!picture(0) && picture(1)) << "B's picture after the 0.25 s shrink";
    // Brings the total to 0.82 s, past the 0.75 s of the whole swap.
    Advance(0.55);
    EXPECT_EQ(magnifier.transform().localScale(), engine::Vector3(1, 1, 1)) << "grown back in 0.5 s";

    // A is placed again with no take since B's placement, so the single entry belongs to B and A
    // adds none.
    water.PlaceWaterSampleGlass(glass(0));
    EXPECT_EQ(TakeReports(), (std::vector<std::string>{"waters"})) << "B once; A not again";

    // Throws away the events of the last two placements; otherwise the emptiness check below would
    // fail on them.
    TakeBus();
    auto& stranger = Slide("Stranger");
    // A slide outside the list and a null one must both leave no trace: no bus event, no report,
    // and the stranger still active.
    water.PlaceWaterSampleGlass(&stranger);
    water.PlaceWaterSampleGlass(nullptr);
    EXPECT_TRUE(TakeBus().empty()) << "a slide not in the list is ignored";
    EXPECT_TRUE(stranger.gameObject().activeSelf());
    EXPECT_TRUE(TakeReports().empty());

    water.OnSampleGlassPickup();
    EXPECT_EQ(TakeBus(), (std::vector<std::string>{"camera off"}));
}

TEST_F(MicroscopeSlidesTest, TheMouldAndYeastSlideReportsThreeSecondsAfterItIsPlaced) {
    auto& mold = GameObject::Create("Bench").AddComponent<EighthGrade::MoldAndYeastController>();
    framework::ObjectScaler& picture = Picture("Picture");
    mold._relatedCanvas = &picture;
    mold._draggableGlass = &Slide("Slide");
    mold._microscopeGlass = stage;
    mold._observeObjectiveID = Objective("observe");
    Step();

    mold.GlassPlaced();
    EXPECT_TRUE(stage->activeSelf());
    EXPECT_FALSE(mold._draggableGlass->gameObject().activeSelf());
    EXPECT_EQ(TakeBus(), (std::vector<std::string>{"camera on", "ring emptied"}));
    // The delay is handed over with the report, so the entry is there at once with its 3 and the
    // test need not wait three seconds.
    EXPECT_EQ(TakeReports(), (std::vector<std::string>{"observe unordered after 3"}));
    // Slightly more than the 0.5 s growth, so the picture can be compared with its full size
    // exactly.
    Advance(0.55);
    EXPECT_EQ(picture.transform().localScale(), engine::Vector3(1, 1, 1));
}

}  // namespace
}  // namespace lab::chemistry_biology_earth
