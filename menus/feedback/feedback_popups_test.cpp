// The feedback popup and the comment popup in the school menu, whose clients they use, against the
// stand-in's course list and comment route.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/event_trigger.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_driver.h"
#include "menus/feedback/feedback_popups.h"
#include "menus/feedback/popup_submit_comment.h"
#include "menus/menu_scene_fixture.h"

namespace lab {
namespace {

using engine::UiDriver;

class FeedbackTest : public testing::MenuSceneTest {
  protected:
    void SetUp() override {
        MenuSceneTest::SetUp();
        LoadMenu();
    }

    // Opened from the status bar, once its rows came.
    static Popup_Feedbacks& OpenFeedbacks() {
        EXPECT_TRUE(UiDriver::Click("StatusBar/FeedbackButton"));
        // The popup exists before its rows do: the filters are fetched first and the items after
        // them, so the wait is for the first child and not just for the popup.
        EXPECT_TRUE(RunUntil([] {
            auto* popup = FindPopup<Popup_Feedbacks>();
            return popup && popup->feedBackContainer->childCount() > 0;
        }));
        Advance(0.6);
        return *FindPopup<Popup_Feedbacks>();
    }

    // The comment popup of the first row.
    static Popup_SubmitComment& OpenComment() {
        // Relies on OpenFeedbacks having waited for a row, since child 0 is read without a check.
        Popup_Feedbacks& feedbacks = OpenFeedbacks();
        auto* row =
            feedbacks.feedBackContainer->GetChild(0)->gameObject().GetComponent<SingleFeedBackPresenter>();
        EXPECT_TRUE(UiDriver::Click(row->sendFeedBackButton->gameObject()));
        Advance(0.6);
        return *FindPopup<Popup_SubmitComment>();
    }

    // Finds a popup by its type name used as the object path, so the object must carry the name of
    // its class. Null means that no such popup is there, which the closing checks rely on.
    template <class T>
    static T* FindPopup() {
        auto* object = UiDriver::FindByPath(std::string(SimpleTypeName<T>()));
        return object ? object->GetComponent<T>() : nullptr;
    }

    // One flag per star in order, true when its image shows the popup's filled sprite; a rating of
    // 3 gives true, true, true, false, false.
    static std::vector<bool> Filled(Popup_SubmitComment& popup) {
        std::vector<bool> filled;
        for (const auto& star : popup.stars)
            filled.push_back(star->gameObject().GetComponent<engine::Image>()->sprite() ==
                             popup.filledStarSprite);
        return filled;
    }

    // The bodies of all comment requests so far, oldest first; other requests to the server are
    // passed over by their path.
    std::vector<nlohmann::json> Comments() {
        std::vector<nlohmann::json> bodies;
        for (const auto& request : server().Requests())
            if (request.path.ends_with("/1/mission/comment")) bodies.push_back(request.Json());
        return bodies;
    }
};

TEST_F(FeedbackTest, OpeningChoosesTheFirstFilterAndShowsItsRows) {
    Popup_Feedbacks& popup = OpenFeedbacks();
    auto& bar = *popup.feedBackCategoryPresenter.Get();
    ASSERT_FALSE(bar._buttons.empty());
    EXPECT_EQ(bar._buttons.size(), bar._filters.size());
    EXPECT_TRUE(bar._buttons[0]->Selectedparent->activeSelf());
    for (std::size_t i = 1; i < bar._buttons.size(); ++i)
        EXPECT_FALSE(bar._buttons[i]->Selectedparent->activeSelf()) << i;
    // The filters are themselves the courses, so the first filter must bring as many rows as there
    // are filters.
    ASSERT_EQ(popup.feedBackContainer->childCount(), static_cast<int>(bar._filters.size()))
        << "one row per course";
    // The second row is compared with the second filter, which also checks that both lists keep
    // the same order.
    auto* row = popup.feedBackContainer->GetChild(1)->gameObject().GetComponent<SingleFeedBackPresenter>();
    EXPECT_EQ(row->courseName->text(), bar._filters[1].name);
}

TEST_F(FeedbackTest, AStarFillsTheStarsUpToItAndIsLogged) {
    Popup_SubmitComment& popup = OpenComment();
    EXPECT_EQ(Filled(popup), std::vector<bool>(5, false)) << "a new popup starts empty";
    // The same star is tapped twice: the second tap must keep the rating of 3 and not clear it.
    // Index 2 is the third star.
    for (int tap = 0; tap < 2; ++tap) {
        ASSERT_TRUE(UiDriver::Click(popup.stars[2]->gameObject()));
        EXPECT_EQ(popup.currentRating, 3) << "tap " << tap;
        EXPECT_EQ(Filled(popup), (std::vector<bool>{true, true, true, false, false})) << "tap " << tap;
    }
    EXPECT_TRUE(log().Contains("Star rating set to: 3"));
}

TEST_F(FeedbackTest, PointingAtAStarPreviewsItWithoutRating) {
    Popup_SubmitComment& popup = OpenComment();
    ASSERT_TRUE(UiDriver::Click(popup.stars[1]->gameObject()));
    engine::PointerEventData pointer;
    // Pointing at index 3 fills four stars, while the rating stays at the 2 set by the tap on
    // index 1.
    popup.stars[3]->gameObject().GetComponent<engine::EventTrigger>()->OnPointerEnter(pointer);
    EXPECT_EQ(Filled(popup), (std::vector<bool>{true, true, true, true, false}));
    EXPECT_EQ(popup.currentRating, 2);
}

TEST_F(FeedbackTest, TheCommentIsSentAsItIsAndThePopupClosesWhateverTheAnswer) {
    struct Case {
        int star;
        std::string text;
        const char* why;
    };
    const std::vector<Case> cases{{0, "", "no star and no text: 0 and an empty text"},
                                  {4, "آزمایش خوبی بود", "the typed text and the star"}};
    for (const Case& c : cases) {
        Popup_SubmitComment& popup = OpenComment();
        // A star number is one more than its index, so 4 taps stars[3]; 0 stands for no tap and
        // must not become an index.
        if (c.star > 0) {
            ASSERT_TRUE(UiDriver::Click(popup.stars[static_cast<std::size_t>(c.star - 1)]->gameObject()));
        }
        if (!c.text.empty()) {
            ASSERT_TRUE(UiDriver::Type("Popup_SubmitComment/Content/Comment", c.text));
        }
        // Counted before the click because earlier cases leave their comments in the list: the
        // second case starts at 1 and waits for 2.
        const std::size_t before = Comments().size();
        ASSERT_TRUE(UiDriver::Click("Popup_SubmitComment/Content/SubmitButton"));
        ASSERT_TRUE(RunUntil([&] { return Comments().size() == before + 1; })) << c.why;
        EXPECT_EQ(Comments().back()["star"], c.star) << c.why;
        EXPECT_EQ(Comments().back()["comment_text"], c.text) << c.why;
        Advance(0.6);
        EXPECT_EQ(FindPopup<Popup_SubmitComment>(), nullptr) << c.why;
        // Clears the popups that remain, so the next case opens its own from the status bar.
        ServiceLocator::FindService<IPopupManager>()->RemoveAllPopups();
        Advance(0.6);
    }
}

TEST_F(FeedbackTest, CancelClosesWithoutSending) {
    Popup_SubmitComment& popup = OpenComment();
    ASSERT_TRUE(UiDriver::Click(popup.stars[1]->gameObject()));
    ASSERT_TRUE(UiDriver::Click("Popup_SubmitComment/Content/CancelButton"));
    // Time passes before the checks, so that a comment sent by mistake would have a chance to show
    // up.
    Advance(1.0);
    EXPECT_EQ(FindPopup<Popup_SubmitComment>(), nullptr);
    EXPECT_TRUE(Comments().empty());
}

}  // namespace
}  // namespace lab
