// The road-map card: what Setup shows for each entry, and on a card set up again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/ui_driver.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/service_locator.h"
#include "menus/choose_experiment/single_experiment_presenter.h"
#include "testing/lab_test.h"

namespace lab::meta::ChooseExperiment {
namespace {

// Every part hangs under one root object, so a test reads back what Setup wrote straight from the
// card's fields. experimentImage and LoadingItem stay unset here; only the picture test creates
// them.
class CardTest : public testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        SetupLayer();
        engine::GameObject& root = engine::GameObject::Create("Card");
        card = &root.AddComponent<SingleExperimentPresenter>();
        auto part = [&](const char* name) -> engine::GameObject& {
            return engine::GameObject::Create(name, root);
        };
        card->index = &part("Number").AddComponent<engine::Text>();
        card->title = {&part("Title").AddComponent<engine::Text>(),
                       &part("Title2").AddComponent<engine::Text>()};
        card->lesson = {&part("Lesson").AddComponent<engine::Text>()};
        card->experimentButton = &part("Button").AddComponent<engine::Button>();
        // Lists hold more than one part where Setup has to treat the whole list, as with the two
        // titles and these two line pieces.
        card->roadMap = {&part("Line"), &part("Line2")};
        card->lockRoadMapItem = &part("Locked");
        card->roadMapItem = &part("Unlocked");
        card->deactivatedColor = &part("Dimmed");
        card->downloadImage = &part("Downloaded");
        card->stepsParent = &part("Steps");
        // Three steps are enough to see both sides of the cap: progress 2 leaves the third hidden,
        // progress 7 can show no more than three.
        for (int i = 0; i < 3; ++i)
            card->stepObjects.emplace_back(part(("Step" + std::to_string(i + 1)).c_str()));
        card->ColorChangerItem = &part("Tint").AddComponent<engine::Image>();
        // Only these two courses have a colour, so any other name serves as an unknown course.
        card->dataColor = {{"فیزیک", engine::Color::blue()}, {"شیمی", engine::Color::green()}};
    }

    // The constructor takes its values by position. Tests vary only the progress, the right to
    // download and the course; the id "rm-1" is the one the downloaded-mark test stores.
    static RoadmapModel Entry(int progress, bool canDownload = true, std::string courseName = "فیزیک") {
        return RoadmapModel("نیروسنج", "نیرو با فنر", "بلند", "ForceGauge", "", {"همه", "فیزیک"}, "rm-1", 5,
                            100, canDownload, "E1", progress, std::move(courseName));
    }

    // Reads each step's own flag, not whether it is visible on screen, so the result holds even
    // while stepsParent is switched off for an experiment that is not downloaded.
    std::vector<bool> Steps() const {
        std::vector<bool> shown;
        for (const auto& step : card->stepObjects) shown.push_back(step->activeSelf());
        return shown;
    }

    SingleExperimentPresenter* card = nullptr;
};

// Positions count from 0 and the shown number from 1, so position 0 reads "1". The first stop has
// no previous one to be joined to, so both line pieces are off.
TEST_F(CardTest, TheFirstCardShowsOneAndNoLine) {
    card->Setup(Entry(0), 0, nullptr);
    EXPECT_EQ(card->index->text(), "1");
    EXPECT_EQ(card->title[0]->text(), "نیروسنج");
    EXPECT_EQ(card->title[1]->text(), "نیروسنج");
    EXPECT_EQ(card->lesson[0]->text(), "نیرو با فنر");
    EXPECT_FALSE(card->roadMap[0]->activeSelf());
    EXPECT_FALSE(card->roadMap[1]->activeSelf());
}

TEST_F(CardTest, ALaterCardShowsItsNumberAndKeepsItsLine) {
    card->Setup(Entry(0), 1, nullptr);
    EXPECT_EQ(card->index->text(), "2");
    EXPECT_TRUE(card->roadMap[0]->activeSelf());
}

TEST_F(CardTest, TheLookFollowsTheRightToDownload) {
    // The same card goes from unlocked to locked, so the second pass also proves that the earlier
    // look is taken back.
    for (const bool can : {true, false}) {
        card->Setup(Entry(0, can), 1, nullptr);
        EXPECT_EQ(card->lockRoadMapItem->activeSelf(), !can);
        EXPECT_EQ(card->roadMapItem->activeSelf(), can);
        EXPECT_EQ(card->deactivatedColor->activeSelf(), !can);
    }
}

TEST_F(CardTest, TheDownloadedMarkShowsForContentOnTheDevice) {
    auto data = ServiceLocator::FindService<IDataManager>();
    card->Setup(Entry(2), 1, nullptr);
    EXPECT_FALSE(card->downloadImage->activeSelf());
    EXPECT_FALSE(card->stepsParent->activeSelf());
    // This vector constructor takes a count and a value: one entry, "rm-1". The progress is 2 in
    // both halves, so the stored id alone brings out the mark and the steps' parent.
    data->SetValue<DownloadedExperiment>(std::make_shared<std::vector<std::string>>(1, "rm-1"));
    card->Setup(Entry(2), 1, nullptr);
    EXPECT_TRUE(card->downloadImage->activeSelf());
    EXPECT_TRUE(card->stepsParent->activeSelf());
}

TEST_F(CardTest, StepsShowTheProgressUpToTheirCountAndAReusedCardHidesTheRest) {
    struct Case {
        int progress;
        std::vector<bool> shown;
        const char* why;
    };
    // The order matters because all cases share one card: 1 after 2 must hide a step that was on,
    // and 0 after 7 must hide all three.
    const std::vector<Case> cases{
        {2, {true, true, false}, "two steps for progress 2"},
        {1, {true, false, false}, "a reused card with less progress hides step 2"},
        {7, {true, true, true}, "progress above the step count shows them all"},
        {0, {false, false, false}, "none for no progress"},
        {-3, {false, false, false}, "none for a negative progress"},
    };
    for (const Case& c : cases) {
        card->Setup(Entry(c.progress), 1, nullptr);
        EXPECT_EQ(Steps(), c.shown) << c.why;
    }
}

TEST_F(CardTest, TheTintComesFromTheCourse) {
    struct Case {
        std::string course;
        engine::Color tint;
        const char* why;
    };
    // The order matters: the case without a course name expects green only because the case before
    // it left the tint green.
    const std::vector<Case> cases{
        {"شیمی", engine::Color::green(), "a known course"},
        {"", engine::Color::green(), "no course name leaves the tint as it was"},
        {"ریاضی", engine::Color::white(), "a course no colour entry knows tints white"},
    };
    for (const Case& c : cases) {
        card->Setup(Entry(0, true, c.course), 1, nullptr);
        EXPECT_EQ(card->ColorChangerItem->color(), c.tint) << c.why;
    }
}

// Two Setups on one button would give two entries if the first action were still attached. The
// position 4 in the answer shows that the second call's index is used too.
TEST_F(CardTest, ATapReportsThePositionToTheLatestActionOnly) {
    std::vector<std::string> taps;
    card->Setup(Entry(0), 3, [&](int at) { taps.push_back("first " + std::to_string(at)); });
    card->Setup(Entry(0), 4, [&](int at) { taps.push_back("second " + std::to_string(at)); });
    card->experimentButton->Press();
    EXPECT_EQ(taps, std::vector<std::string>{"second 4"});
}

TEST_F(CardTest, APictureThatCannotBeHadStillEndsTheLoadingLook) {
    ExpectError("Image download failed");
    card->experimentImage =
        &engine::GameObject::Create("Picture", card->gameObject()).AddComponent<engine::RawImage>();
    // Hidden beforehand, so finding it active at the end proves that the failed load switched it
    // on.
    card->experimentImage->gameObject().SetActive(false);
    card->LoadingItem = &engine::GameObject::Create("Loading", card->gameObject());
    RoadmapModel entry = Entry(0);
    entry.imagePreview = server().BaseUrl() + "/pictures/missing-picture.png";
    card->Setup(entry, 0, nullptr);
    // The picture loads in a task that outlives Setup, so the test has to run frames until the
    // loading item goes off.
    ASSERT_TRUE(RunUntil([&] { return !card->LoadingItem->activeSelf(); }));
    EXPECT_TRUE(card->experimentImage->gameObject().activeSelf());
    EXPECT_EQ(card->experimentImage->texture(), nullptr);
}

}  // namespace
}  // namespace lab::meta::ChooseExperiment
