// The review popups against the stand-in: the started experiments of every world as rows, the course
// tabs and their filter, the reviewed mark, the review form with its stars, the accepted review with
// its thanks and coin event, and the sends that get no answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/consumer_home/consumer_menu_fixture.h"
#include "menus/reviews/popup_review.h"
#include "menus/reviews/popup_submit_review.h"
#include "standin/review_routes.h"

namespace lab {
namespace {

using standin::ScriptedReply;

class ReviewPopupsTest : public testing::ConsumerMenuTest {
  protected:
    void Started(const char* id, int progress) {
        standin::SetExperimentProgress(server().Store(), kUser, id, progress);
    }

    // Returns as soon as Setup has started the fetches, so the caller has to wait. Tests that
    // expect no tabs or no rows use this directly, as they need their own way of telling when to
    // look.
    Popup_Review& Open() {
        auto* popup = ServiceLocator::FindService<IPopupManager>()->OpenPopup<Popup_Review>(true);
        popup->Setup();
        return *popup;
    }
    // Opens the popup and runs until its tabs and rows are in.
    Popup_Review& OpenListed(std::size_t rows) {
        Popup_Review& popup = Open();
        // Tabs and rows come from separate coroutines, so both are awaited. rows must be above 0,
        // because an unfilled list already has size 0. The check is an EXPECT because gtest's
        // ASSERT macros need a void function.
        EXPECT_TRUE(RunUntil(
            [&] { return !popup.reviewCategory->_items.empty() && popup._reviewItems.size() == rows; }));
        Advance(0.6);
        return popup;
    }

    static std::vector<std::string> Rows(const Popup_Review& popup, bool shownOnly = true) {
        std::vector<std::string> rows;
        for (const auto& row : popup._reviewItems)
            if (!shownOnly || row->gameObject().activeSelf()) rows.push_back(row->textTitle->text());
        return rows;
    }
    // A star marks the selected tab, so one comparison covers order, names and highlight: "همه*"
    // in front means the first tab is selected.
    static std::vector<std::string> Tabs(const Popup_Review& popup) {
        std::vector<std::string> tabs;
        for (const auto& tab : popup.reviewCategory->_items)
            tabs.push_back(tab->categoryName->text() + (tab->Selectedparent->activeSelf() ? "*" : ""));
        return tabs;
    }
    // Null while no form is open. It looks the form up anew at each call, so it serves both to
    // wait for the form and to prove that it has closed.
    static Popup_SubmitReview* Form() {
        auto* form = engine::UiDriver::FindByPath("Popup_SubmitReview");
        return form ? form->GetComponent<Popup_SubmitReview>() : nullptr;
    }
};

// Gas laws at 0 gets no row, and Newton's law, listed by two worlds, gets one; with the acid-base
// and lab experiments that makes three rows.
TEST_F(ReviewPopupsTest, StartedExperimentsOfEveryWorldAreListedOnceWithTheirCourseTabs) {
    Started(standin::NewtonExperimentId, 40);
    Started(standin::AcidBaseExperimentId, 10);
    Started(standin::GasLawsExperimentId, 0);
    Started("exp-lab-01", 30);
    // The large world lists Newton's law too.
    server().Script(
        "GET", "/world/world-lab/progress",
        ScriptedReply::Json(200, {{"worldId", "world-lab"},
                                  {"experiments",
                                   {{{"experimentId", standin::NewtonExperimentId}, {"progress", 50}},
                                    {{"experimentId", "exp-lab-01"}, {"progress", 30}}}}}));
    Popup_Review& popup = OpenListed(3);
    EXPECT_EQ(Rows(popup),
              (std::vector<std::string>{"قانون دوم نیوتن", "اسید و باز", "آزمایش شماره‌ی 1"}));
    EXPECT_EQ(Tabs(popup), (std::vector<std::string>{"همه*", "فیزیک", "شیمی"})) << "found order, each once";
    EXPECT_EQ(popup._reviewItems[1]->textCurseName->text(), "شیمی");
    // Logged only when the reviews did arrive, so this rules out rows built after a failed fetch.
    EXPECT_TRUE(log().Contains("IsNotReviewed"));

    // Tab 2 is chemistry. The tap hides the other rows without removing them, which is why the
    // taps below can bring them back.
    ASSERT_TRUE(engine::UiDriver::Click(popup.reviewCategory->_items[2]->gameObject()));
    EXPECT_EQ(Rows(popup), (std::vector<std::string>{"اسید و باز"}));
    EXPECT_EQ(Tabs(popup), (std::vector<std::string>{"همه", "فیزیک", "شیمی*"}));
    EXPECT_TRUE(log().Contains("ClickOnCategory"));
    ASSERT_TRUE(engine::UiDriver::Click(popup.reviewCategory->_items[1]->gameObject()));
    EXPECT_EQ(Rows(popup), (std::vector<std::string>{"قانون دوم نیوتن", "آزمایش شماره‌ی 1"}));
    ASSERT_TRUE(engine::UiDriver::Click(popup.reviewCategory->_items[0]->gameObject()));
    EXPECT_EQ(Rows(popup).size(), 3u);
}

TEST_F(ReviewPopupsTest, NothingStartedShowsTheAllTabAlone) {
    Popup_Review& popup = Open();
    ASSERT_TRUE(RunUntil([&] { return !popup.reviewCategory->_items.empty(); }));
    // There is no row to wait for, so the reviews get a fixed time to arrive before the row list
    // is checked.
    Advance(1.0);
    EXPECT_EQ(Tabs(popup), (std::vector<std::string>{"همه*"}));
    EXPECT_TRUE(popup._reviewItems.empty());
    EXPECT_EQ(server().RequestsTo("/world/world-school-light/progress").size(), 1u)
        << "every world was asked";
}

// GetData returns at the first exception and has handed nothing to the popup by then, so even
// Newton's law at 40 gives neither tab nor row.
TEST_F(ReviewPopupsTest, AFailedWorldStopsTheCollection) {
    Started(standin::NewtonExperimentId, 40);
    server().Script("GET", "/world/world-matter/progress", ScriptedReply::Close());
    Popup_Review& popup = Open();
    Advance(3.0);
    EXPECT_TRUE(popup.reviewCategory->_items.empty());
    EXPECT_TRUE(popup._reviewItems.empty());
    EXPECT_TRUE(server().RequestsTo("/world/world-lab/progress").empty()) << "no world after the failed one";
}

// Reviews are matched by experiment id: Newton's law has a stored one and the pendulum none, so
// the two rows must differ.
TEST_F(ReviewPopupsTest, AReviewedRowShowsItsMarkAndNoButton) {
    Started(standin::NewtonExperimentId, 40);
    Started(standin::PendulumExperimentId, 20);
    server().Store().PutJson(standin::ReviewsTable, kUser,
                             {{{"_id", "r-1"},
                               {"userId", kUser},
                               {"rating", 4},
                               {"text", "خوب بود"},
                               {"experimentId", standin::NewtonExperimentId},
                               {"created_at", "2024-10-01T08:00:00Z"},
                               {"updated_at", "2024-10-01T08:00:00Z"},
                               {"__v", 0}}});
    Popup_Review& popup = OpenListed(2);
    EXPECT_TRUE(popup._reviewItems[0]->textIsReviewed->activeSelf());
    EXPECT_FALSE(popup._reviewItems[0]->buttonReview->gameObject().activeSelf())
        << "a reviewed row cannot be opened";
    EXPECT_FALSE(popup._reviewItems[1]->textIsReviewed->activeSelf());
    EXPECT_TRUE(popup._reviewItems[1]->buttonReview->gameObject().activeSelf());
    EXPECT_EQ(popup._reviewModelItemsList[0].rating, 4);
    EXPECT_EQ(popup._reviewModelItemsList[0].textMessage, "خوب بود");
    EXPECT_TRUE(log().Contains("IsReviewed"));
}

// A failed review fetch, unlike a failed world, still lists the rows, and they count as not
// reviewed.
TEST_F(ReviewPopupsTest, WithoutTheStudentsReviewsEveryRowIsOpen) {
    Started(standin::NewtonExperimentId, 40);
    server().Script("GET", "/review/my", ScriptedReply::Json(500, {{"message", "down"}}));
    Popup_Review& popup = OpenListed(1);
    EXPECT_TRUE(log().Contains("_getMyReviewResponse  is null"));
    EXPECT_TRUE(popup._reviewItems[0]->buttonReview->gameObject().activeSelf());
}

TEST_F(ReviewPopupsTest, AnAcceptedReviewThanksMarksTheRowShowsEveryRowAndRaisesTwentyCoins) {
    Started(standin::NewtonExperimentId, 40);
    Started(standin::AcidBaseExperimentId, 10);
    Popup_Review& popup = OpenListed(2);
    // Leaves just Newton's law showing, so the later count of two shown rows proves that the
    // rebuild ignores the selected tab.
    ASSERT_TRUE(engine::UiDriver::Click(popup.reviewCategory->_items[1]->gameObject()));  // فیزیک
    ASSERT_TRUE(engine::UiDriver::Click(popup._reviewItems[0]->buttonReview->gameObject()));
    ASSERT_TRUE(RunUntil([] { return Form() != nullptr; }));
    Advance(0.6);
    Popup_SubmitReview& form = *Form();
    // The vector counts from 0, so stars[2] is the third star and gives a rating of 3.
    ASSERT_TRUE(engine::UiDriver::Click(form.stars[2]->gameObject()));
    EXPECT_TRUE(log().Contains("Star rating set to: 3"));
    ASSERT_TRUE(engine::UiDriver::Type("Popup_SubmitReview/Content/Comment", "عالی بود"));
    ASSERT_TRUE(engine::UiDriver::Click(form.submitButton->gameObject()));
    EXPECT_FALSE(engine::UiDriver::Click(form.submitButton->gameObject())) << "disabled while sending";
    // Bypasses the disabled button, so only the _sending flag can stop a second post.
    form.Submit();

    ASSERT_TRUE(RunUntil([] { return engine::UiDriver::FindByPath("Popup_ReviewReward") != nullptr; }));
    auto* reward = engine::UiDriver::FindByPath("Popup_ReviewReward")->GetComponent<Popup_ReviewReward>();
    EXPECT_EQ(reward->scoreText->text(), std::to_string(standin::ReviewCoins));
    EXPECT_EQ(reward->titleText->text(), "ارسال بازخورد با موفقیت انجام شد ");
    const auto posts = server().RequestsTo(std::string("/review/") + standin::NewtonExperimentId);
    ASSERT_EQ(posts.size(), 1u) << "a double tap posts once";
    EXPECT_EQ(posts[0].Json()["rating"], 3);
    EXPECT_EQ(posts[0].Json()["text"], "عالی بود");
    // The event carries the popup's constant of 20, while the thanks above shows the amount in the
    // server's reply.
    EXPECT_EQ(bus.coins, std::vector<int>{Popup_Review::kReviewCoins});
    // The size is 2 before the rebuild as well, so the mark on row 0 is what shows that it has
    // happened.
    ASSERT_TRUE(RunUntil([&] {
        return popup._reviewItems.size() == 2 && popup._reviewItems[0] &&
               popup._reviewItems[0]->textIsReviewed->activeSelf();
    }));
    EXPECT_EQ(Rows(popup).size(), 2u) << "the rebuilt rows all show";
    Advance(0.6);
    EXPECT_EQ(Form(), nullptr) << "the form closed";

    Advance(0.6);
    ASSERT_TRUE(engine::UiDriver::Click(reward->okText->gameObject()));
    Step(2);
    EXPECT_EQ(engine::UiDriver::FindByPath("Popup_ReviewReward"), nullptr) << "OK removes it without a slide";
}

TEST_F(ReviewPopupsTest, ASendWithoutAnAnswerKeepsTheFormUnderAnErrorMessage) {
    Started(standin::NewtonExperimentId, 40);
    Popup_Review& popup = OpenListed(1);
    ASSERT_TRUE(engine::UiDriver::Click(popup._reviewItems[0]->buttonReview->gameObject()));
    ASSERT_TRUE(RunUntil([] { return Form() != nullptr; }));
    Advance(0.6);
    Popup_SubmitReview& form = *Form();
    form.SetRating(4);
    // A closed connection leaves Send without a reply, so it must enable the button again and skip
    // both the callback and ClosePopup.
    server().Script("POST", std::string("/review/") + standin::NewtonExperimentId, ScriptedReply::Close());
    form.Submit();
    ASSERT_TRUE(RunUntil([] { return engine::UiDriver::FindByText("اشکال در ارسال") != nullptr; }));
    Advance(0.6);
    ASSERT_NE(Form(), nullptr) << "the form stays";
    EXPECT_EQ(Form()->currentRating, 4);
    EXPECT_TRUE(Form()->submitButton->interactable()) << "and may send again";
    EXPECT_EQ(engine::UiDriver::FindByPath("Popup_ReviewReward"), nullptr);
    // The coin event comes from the callback, which Send runs only after a reply.
    EXPECT_TRUE(bus.coins.empty());
}

}  // namespace
}  // namespace lab
