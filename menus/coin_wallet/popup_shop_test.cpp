// The coin wallet built from its template over a signed-in consumer (or a school student, whose
// variant has no consumer sign-in client), against the stand-in's profile, badges and reviews.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/ui_driver.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/http/i_http_request_handler.h"
#include "infrastructure/popups/i_popup_manager.h"
#include "infrastructure/popups/popup_message.h"
#include "infrastructure/popups/popup_static_text.h"
#include "menus/achievements/achievement_test_fixture.h"
#include "menus/coin_wallet/popup_shop.h"
#include "menus/menu_popups.h"
#include "services/layer/layer_one_services_installer.h"
#include "services/layer/layer_one_services_installer_b2c.h"
#include "standin/account_routes.h"
#include "standin/review_routes.h"
#include "testing/lab_test.h"

namespace lab {
namespace {

using standin::ScriptedReply;

// The consumer id ties the fixture together: the access token is registered for it and the reviews
// are stored under it, so the two must match for the server to find them.
constexpr const char* kConsumerId = "u-consumer-1";
constexpr const char* kSchoolId = "u-school-1";

// The primary colour is black in every subject, so a test of the entry's colour can tell that the
// secondary one was used.
SubjectStatModel Subject(const std::string& name, int coins, engine::Color secondary) {
    SubjectStatModel subject;
    subject.SubjectName = name;
    subject.TotalCoin = coins;
    subject.SecondaryColor = secondary;
    subject.PrimaryColor = engine::Color::black();
    return subject;
}

// The two subjects add up to 65, the base of every total expected below.
UserStatModel TwoSubjects() {
    UserStatModel stats;
    stats.SubjectStats = {Subject("فیزیک", 40, engine::Color::blue()),
                          Subject("شیمی", 25, engine::Color::green())};
    return stats;
}

// The id is built from the reward, so badges in one list need different rewards to have different
// ids. An empty display name makes a badge that earns nothing.
nlohmann::json OwnedBadge(const std::string& displayName, int rewardCoins) {
    return {{"id", "owned-" + std::to_string(rewardCoins)},
            {"userId", kConsumerId},
            {"badge", {{"name", "b"}, {"displayName", displayName}, {"rewardCoins", rewardCoins}}},
            {"earnedAt", "2024-10-01T10:00:00.000Z"},
            {"isActive", true}};
}

// Only the rating and the text decide what a review earns; the other values are fixed and shared
// by all reviews.
nlohmann::json Review(int rating, const std::string& text) {
    return {{"_id", "r"}, {"userId", kConsumerId}, {"rating", rating}, {"text", text}, {"experimentId", "e"}};
}

class PopupShopTest : public testing::LabTest {
  protected:
    // The services have to be installed before they can be looked up, so the token and the stored
    // user data come last. The phone number is what the wallet asks for the profile with, the user
    // id what it asks for the badges with.
    void SignIn(const std::string& userId, std::string_view phone, bool consumer) {
        SetupLayer();
        if (consumer)
            LayerOneServicesInstallerB2C().SetupLayer();
        else
            LayerOneServicesInstaller().SetupLayer();
        // The server must know the same token that the client sends, bound to this user.
        server().AddToken("AT-wallet", userId);
        ServiceLocator::FindService<IHttpRequestHandler>()->SetAccessToken("AT-wallet");
        auto data = ServiceLocator::FindService<IDataManager>();
        data->SetValue<PhoneNumber>(std::string(phone));
        data->SetValue<UserId>(userId);
    }
    void SignInConsumer() { SignIn(kConsumerId, standin::SeededConsumerPhone, true); }

    // The consumer's profile figures the two profile lines read.
    void SetProfile(int spent, int referrals, int referralCoin) {
        // Edits a copy of the seeded account and puts it back, so everything but these three
        // figures stays as seeded. The account must already exist.
        auto account = *standin::FindAccount(server().Store(), standin::SeededConsumerPhone);
        account["overallStats"]["totalSpentCoins"] = spent;
        account["countReferralCode"] = referrals;
        account["referralCoin"] = referralCoin;
        standin::PutAccount(server().Store(), account);
    }
    void SetBadges(std::vector<nlohmann::json> badges) {
        server().Script("GET", "/badges/my-badges", ScriptedReply::Json(200, {{"badges", badges}}));
    }
    void SetReviews(std::vector<nlohmann::json> reviews) {
        // The vector converts to a JSON array, so an empty list is stored as an array without
        // elements and not as null.
        server().Store().PutJson(standin::ReviewsTable, kConsumerId, nlohmann::json(reviews));
    }

    // Opens the wallet as the status bar does and waits for its total, written last, and for the
    // end of its opening slide.
    Popup_Shop& Open(UserStatModel stats = TwoSubjects()) {
        auto* popup = ServiceLocator::FindService<IPopupManager>()->OpenPopup<Popup_Shop>(true);
        // The wait below ends when the total differs from this text, so a case whose total equals
        // the template's own text would time out.
        const std::string before = popup->coinText->text();
        popup->Setup(std::move(stats)).Forget();
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(RunUntil([&] { return popup->coinText->text() != before; }));
        Step(60);
        return *popup;
    }

    // Between cases: no popup left, and past the time the sign-in client reuses a profile it read.
    void CloseAll() {
        ServiceLocator::FindService<IPopupManager>()->RemoveAllPopups();
        server().ClearScripts();
        server().ClearRequests();
        Advance(2.5);
    }

    // "name=amount" per entry, in order.
    static std::vector<std::string> Entries(Popup_Shop& wallet) {
        std::vector<std::string> entries;
        engine::Transform& parent = *wallet.subjectParent;
        for (int i = 0; i < parent.childCount(); ++i) {
            // Each child of the parent must carry the entry component, since the result is used
            // without a check.
            auto* entry = parent.GetChild(i)->gameObject().GetComponent<ShopSubjectItemPresenter>();
            entries.push_back(entry->subjectNameText->text() + "=" + entry->coinText->text());
        }
        return entries;
    }
    // The index counts entries from 0 in the order they were added: with two subjects, badges are
    // at 2 and reviews at 3.
    static engine::Color ColorOf(Popup_Shop& wallet, int entry) {
        return wallet.subjectParent->GetChild(entry)
            ->gameObject()
            .GetComponent<ShopSubjectItemPresenter>()
            ->itemBackGround->color();
    }
};

// The badges and reviews are set to empty lists, so 40 + 25 = 65 is the whole total. The referral
// line multiplies 2 uses by 5 coins to 10, and neither profile figure enters the total.
TEST_F(PopupShopTest, SubjectsAloneMakeTheTotal) {
    SignInConsumer();
    SetProfile(35, 2, 5);
    SetBadges({});
    SetReviews({});
    Popup_Shop& wallet = Open();

    EXPECT_EQ(Entries(wallet), (std::vector<std::string>{"فیزیک=40", "شیمی=25"}));
    EXPECT_EQ(ColorOf(wallet, 0), engine::Color::blue()) << "an entry takes its subject's secondary colour";
    EXPECT_EQ(wallet.coinText->text(), "65");
    EXPECT_EQ(wallet.paiedText->text(), "سکه های خرج شده:\n 35");
    EXPECT_EQ(wallet.ReffralCountText->text(), "سکه های کد معرف : \n10");
}

// The unnamed badge is worth 100, more than the others together, so counting it by mistake would
// be plain to see. Badges give 30 + 15 = 45, and the total is 65 + 45 + 50 = 160.
TEST_F(PopupShopTest, BadgesWithADisplayNameAndReviewsAddTheirEntries) {
    SignInConsumer();
    SetBadges(
        {OwnedBadge("نخستین آزمایش", 30), OwnedBadge("", 100), OwnedBadge("شیمی‌دان جوان", 15)});
    // Rated with text twice (20 each), once without text (10).
    SetReviews({Review(5, "عالی بود"), Review(3, "خوب"), Review(4, "")});
    Popup_Shop& wallet = Open();

    EXPECT_EQ(Entries(wallet), (std::vector<std::string>{"فیزیک=40", "شیمی=25", " نشان=45", " بازخورد=50"}));
    EXPECT_EQ(ColorOf(wallet, 2), Popup_Shop::kRewardColor);
    EXPECT_EQ(ColorOf(wallet, 3), Popup_Shop::kRewardColor);
    EXPECT_EQ(wallet.coinText->text(), "160");
}

TEST_F(PopupShopTest, EntriesWithNothingToShowAreLeftOut) {
    struct Case {
        const char* why;
        std::vector<nlohmann::json> badges;
        std::vector<nlohmann::json> reviews;
        std::vector<std::string> entries;
        const char* total;
    };
    // Badges are left out by their sum, reviews only when there are none. So a named badge worth 0
    // adds no entry, while a review with neither rating nor text adds 10 and makes 75.
    const std::vector<Case> cases = {
        {"badges worth 0 and no review", {OwnedBadge("صفر", 0)}, {}, {"فیزیک=40", "شیمی=25"}, "65"},
        {"only badges without a display name", {OwnedBadge("", 40)}, {}, {"فیزیک=40", "شیمی=25"}, "65"},
        {"one review without rating or text still earns",
         {},
         {Review(0, "")},
         {"فیزیک=40", "شیمی=25", " بازخورد=10"},
         "75"},
    };
    SignInConsumer();
    // The cases share one sign-in, so each has to close its wallet and clear its scripts before
    // the next one starts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SetBadges(c.badges);
        SetReviews(c.reviews);
        Popup_Shop& wallet = Open();
        EXPECT_EQ(Entries(wallet), c.entries);
        EXPECT_EQ(wallet.coinText->text(), c.total);
        CloseAll();
    }
}

TEST_F(PopupShopTest, TheReferralLineIsZeroWhenEitherFactorIs) {
    SignInConsumer();
    // Each factor is 0 once while the other is not, so a line that showed only one of them would
    // fail in one of the cases.
    for (auto [referrals, coin] : {std::pair{0, 5}, std::pair{3, 0}}) {
        SetProfile(0, referrals, coin);
        Popup_Shop& wallet = Open();
        EXPECT_EQ(wallet.ReffralCountText->text(), "سکه های کد معرف : \n0") << referrals << " x " << coin;
        CloseAll();
    }
}

TEST_F(PopupShopTest, WithoutTheConsumerClientTheTemplateTextsStay) {
    SignIn(kSchoolId, standin::SeededSchoolPhone, false);
    auto* wallet = ServiceLocator::FindService<IPopupManager>()->OpenPopup<Popup_Shop>(true);
    const std::string total = wallet->coinText->text();
    const std::string spent = wallet->paiedText->text();
    const std::string referral = wallet->ReffralCountText->text();
    wallet->Setup(TwoSubjects()).Forget();
    // Nothing is expected to change, so there is no condition to wait for; a fixed number of
    // frames gives a wrong update time to appear.
    Step(100);

    EXPECT_EQ(wallet->coinText->text(), total);
    EXPECT_EQ(wallet->paiedText->text(), spent);
    EXPECT_EQ(wallet->ReffralCountText->text(), referral);
    EXPECT_TRUE(Entries(*wallet).empty());
    // With no profile request sent, Setup must have left before the fetch and not after a failed
    // one.
    EXPECT_TRUE(server().RequestsTo("/user-profile").empty());
    EXPECT_TRUE(testing::Tap("Popup_Shop/Content/Buttons/ReviewButton"))
        << "the buttons are wired all the same";
}

TEST_F(PopupShopTest, AFailedBadgeFetchStopsAfterTheSubjects) {
    SignInConsumer();
    // The connection is closed without an answer, so the fetch fails instead of returning an empty
    // list.
    server().Script("GET", "/badges/my-badges", ScriptedReply::Close());
    auto* wallet = ServiceLocator::FindService<IPopupManager>()->OpenPopup<Popup_Shop>(true);
    const std::string total = wallet->coinText->text();
    wallet->Setup(TwoSubjects()).Forget();
    // Waits until the badge request has reached the server, then gives the failure some frames to
    // travel back before anything is checked.
    ASSERT_TRUE(RunUntil([&] { return !server().RequestsTo("/badges/my-badges").empty(); }));
    Step(50);

    EXPECT_EQ(Entries(*wallet), (std::vector<std::string>{"فیزیک=40", "شیمی=25"}));
    // The subjects are listed but the total keeps its template text, because it is written only at
    // the end of the stage. The missing review request shows that the stage stopped at the badges.
    EXPECT_EQ(wallet->coinText->text(), total);
    EXPECT_TRUE(server().RequestsTo("/review/my").empty());
}

TEST_F(PopupShopTest, BothFutureButtonsShowComingSoonOverTheWallet) {
    SignInConsumer();
    Open();
    // Both buttons are pressed on the same wallet, so the second pass also proves that it still
    // works after the first dialog has closed.
    for (const char* button : {"ReviewButton", "AddButton"}) {
        SCOPED_TRACE(button);
        ASSERT_TRUE(testing::Tap(std::string("Popup_Shop/Content/Buttons/") + button));
        Step(60);
        auto* dialog = engine::UiDriver::FindByPath("Popup_Message");
        ASSERT_NE(dialog, nullptr);
        auto& message = *dialog->GetComponent<Popup_Message>();
        EXPECT_EQ(message.titleText->text(), PopupStaticText::Title_CommingSoon);
        EXPECT_EQ(message.messageText->text(), PopupStaticText::Message_CommingSoon);
        EXPECT_EQ(message.okText->text(), "باشه");
        EXPECT_FALSE(message.closeButton->gameObject().activeSelf()) << "one button, which only closes";
        EXPECT_NE(engine::UiDriver::FindByPath("Popup_Shop"), nullptr) << "the wallet stays under it";
        // The action behind this button is empty, so the dialog can only disappear by closing
        // itself.
        ASSERT_TRUE(testing::Tap("Popup_Message/Content/Buttons/OkButton"));
        Step(60);
        EXPECT_EQ(engine::UiDriver::FindByPath("Popup_Message"), nullptr);
    }
}

TEST_F(PopupShopTest, TheFeedbackButtonOpensTheReviewPopupAndClosesTheWallet) {
    SignInConsumer();
    int reviews = 0;
    // The opener is replaced by a counter, so the test sees the request without a real review
    // popup. It refers to a local variable and therefore has to be taken back before the test
    // ends.
    menu_popups::SetReviewOpener([&] { ++reviews; });
    Open();
    ASSERT_TRUE(testing::Tap("Popup_Shop/Content/Buttons/FeedbackButton"));
    Step(60);
    menu_popups::SetReviewOpener(nullptr);
    EXPECT_EQ(reviews, 1);
    // The wallet closes itself once it has asked for the review popup, unlike the two coming-soon
    // buttons, which leave it open.
    EXPECT_EQ(engine::UiDriver::FindByPath("Popup_Shop"), nullptr);
}

}  // namespace
}  // namespace lab
