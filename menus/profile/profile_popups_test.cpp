// The profile popup and its companions built from their templates against the stand-in, signed in
// as a consumer: grades, notifications, the avatar choice, the referral copy and log-out; and the
// notification rows in the school menu, whose pager they drive.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/content_catalog.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/device/clipboard.h"
#include "engine/serial/scene_document.h"
#include "engine/ui/ui_driver.h"
#include "infrastructure/popups/i_popup_manager.h"
#include "menus/menu_scene_fixture.h"
#include "menus/profile/profile_popups.h"
#include "menus/signed_in_consumer_fixture.h"
#include "menus/status_bar/meta_hud_presenter.h"
#include "services/b2c_user_authentication/i_authenticate_user_service.h"
#include "services/karname/karname_service.h"
#include "services/multi_grade/multi_grade_service_imp.h"
#include "standin/avatar_routes.h"

namespace lab {
namespace {

using engine::UiDriver;

// A closed popup counts as not shown, because the path lookup then yields null. The path is either
// a popup's root name or a longer path down to a child.
bool Shown(std::string_view path) {
    return UiDriver::FindByPath(path) != nullptr;
}

// Null means either that nothing is at the path or that the object there lacks a T. Pick and Pager
// dereference the result at once, so they may be called only when the object must be there.
template <class T>
T* Find(std::string_view path) {
    auto* object = UiDriver::FindByPath(path);
    return object ? object->GetComponent<T>() : nullptr;
}

// Looks the manager up on each call and dereferences it unchecked, so the fixture's SetUp must
// have registered it first.
IPopupManager& Popups() {
    return *ServiceLocator::FindService<IPopupManager>();
}

// A notification source for the tests; the app installs none.
class ListedNotifications : public NotificationService {
  public:
    explicit ListedNotifications(std::vector<NotificationModel> list) : _list(std::move(list)) {}
    // Hands out a copy, so each popup opened later in a test gets the full list again.
    std::vector<NotificationModel> GetNotifications() override { return _list; }
    void SendFcmTokenToServer(std::string) override {}

  private:
    std::vector<NotificationModel> _list;
};

class ProfilePopupTest : public testing::SignedInConsumerTest {
  protected:
    void SetUp() override {
        SignedInConsumerTest::SetUp();
        // Needs what the base SetUp prepared, so it comes second. Fixtures derived from this one
        // can count on a signed-in student.
        SignIn();
    }

    // The signed-in consumer's profile, as the status bar fetches it.
    UserProfileData Profile() {
        auto accounts = ServiceLocator::FindService<b2c::IAuthenticateUserService>();
        auto fetch = accounts->GetUserInfo(std::string(standin::SeededConsumerPhone));
        // EXPECT and not ASSERT, since ASSERT can be used only in a function that returns void.
        EXPECT_TRUE(RunUntil([&] { return fetch.IsCompleted(); }));
        // The result is read only after completion and no fault are known. On a timeout, a fault
        // or an empty answer the caller gets a default profile, so the test fails on its
        // comparisons instead of reading a missing value.
        return fetch.IsCompleted() && !fetch.IsFaulted() && fetch.Result() ? *fetch.Result()
                                                                           : UserProfileData{};
    }

    // Opened as the status bar opens it, once its slide ended.
    Popup_UserProfile& Open(const UserProfileData& profile) {
        auto* popup = Popups().OpenPopup<Popup_UserProfile>(true);
        // Set-up runs before the slide is played, so the popup is already filled when it comes to
        // rest. The returned reference is good only while the popup is open.
        popup->Setup(profile);
        Advance(0.6);
        return *popup;
    }

    // Sets the name and the grades only; the rest keeps its defaults, so tests add what else they
    // need, such as the teachers.
    static UserProfileData Grades(std::vector<std::string> degrees, std::string degree) {
        UserProfileData profile;
        profile.name = "سارا";
        profile.degrees = std::move(degrees);
        profile.degree = std::move(degree);
        return profile;
    }

    // The index of the chosen entry, counted from 0; -1 when none is chosen.
    static int Chosen(Popup_UserProfile& popup) { return popup.dropdown->value(); }
};

TEST_F(ProfilePopupTest, TheProfileIsShownAndTheReferralCodeCopied) {
    Popup_UserProfile& popup = Open(Profile());
    EXPECT_EQ(popup.UserNameText->text(), "سارا احمدی");
    EXPECT_EQ(popup.referralCodeText->text(), "LAB20002");
    EXPECT_EQ(popup.city->text(), "اصفهان");
    EXPECT_EQ(popup.school->text(), "مدرسه فرزانگان");
    EXPECT_EQ(popup.teachersContainer->childCount(), 0) << "a consumer profile has no teachers";
    EXPECT_FALSE(popup.dropdown->gameObject().activeSelf()) << "one grade";
    // The picture is loaded after Setup has returned, so it has to be waited for, unlike the texts
    // above.
    ASSERT_TRUE(RunUntil([&] { return popup.UserAvatarImage->sprite() != nullptr; }));
    ASSERT_TRUE(UiDriver::Click("Popup_UserProfile/Content/Referral/CopyButton"));
    EXPECT_EQ(engine::Clipboard::text(), "LAB20002");
}

TEST_F(ProfilePopupTest, TeachersAreListedInOrder) {
    UserProfileData profile = Grades({"هفتم"}, "هفتم");
    // Each teacher is given as subject, first name, family name. The row joins the two names with
    // a space, which gives the text expected for the second one below.
    profile.teachers = {{"علوم تجربی", "مریم", "کریمی"}, {"ریاضی", "حسن", "موسوی"}};
    Popup_UserProfile& popup = Open(profile);
    ASSERT_EQ(popup.teachersContainer->childCount(), 2);
    auto* second = popup.teachersContainer->GetChild(1)->gameObject().GetComponent<TeacherPresenter>();
    EXPECT_EQ(second->name->text(), "حسن موسوی");
    EXPECT_EQ(second->subject->text(), "ریاضی");
}

TEST_F(ProfilePopupTest, TheGradeDropDownShowsForTwoGradesOnTheProfilesWithoutAsking) {
    struct Case {
        std::vector<std::string> degrees;
        std::string degree;
        bool shown;
        int chosen;
        const char* why;
    };
    // The chosen index is compared only where the drop-down is shown, so the 0 in the first two
    // rows is a filler. In the third, the profile's grade is the second of two, hence index 1.
    const std::vector<Case> cases{
        {{}, "هفتم", false, 0, "no grades"},
        {{"هفتم"}, "هفتم", false, 0, "one grade"},
        {{"هفتم", "هشتم"}, "هشتم", true, 1, "two grades: the profile's"},
        {{"هفتم", "هشتم"}, "نهم", true, -1, "none equal: nothing chosen"},
    };
    for (const Case& c : cases) {
        Popup_UserProfile& popup = Open(Grades(c.degrees, c.degree));
        EXPECT_EQ(popup.dropdown->gameObject().activeSelf(), c.shown) << c.why;
        if (c.shown) {
            EXPECT_EQ(Chosen(popup), c.chosen) << c.why;
            EXPECT_EQ(popup.dropdown->options().size(), c.degrees.size()) << c.why;
        }
        // Placing the drop-down on the profile's grade must not count as a pick, or opening the
        // popup would ask at once.
        EXPECT_FALSE(Shown("Popup_ChangeDegree")) << c.why;
        // The next case opens the same popup again, so this one has to be gone first, its slide
        // included.
        Popups().RemoveAllPopups();
        Advance(0.6);
    }
}

class GradeChangeTest : public ProfilePopupTest {
  protected:
    void SetUp() override {
        ProfilePopupTest::SetUp();
        // The grade change uses the school client; the consumer layer does not install it.
        MultiGradeServiceInstaller().InstallerService();
        // A known stored grade, so a test can show that an accepted change leaves it as it was.
        Data().SetValue<Degree>("هفتم");
    }

    // Picks entry `index` as the student does, and waits for the confirmation.
    static Popup_ChangeDegree& Pick(Popup_UserProfile& popup, int index) {
        // Setting the value this way raises the change event, which opens the confirmation. The
        // returned reference is valid until one of its buttons or the back key closes it.
        popup.dropdown->SetValue(index);
        Advance(0.6);
        return *Find<Popup_ChangeDegree>("Popup_ChangeDegree");
    }

    // Counts from the start of the test, so an unchanged number after a later step means that step
    // sent nothing.
    std::size_t Puts() { return Sent("/users/me/default-degree"); }
    // Counts over the whole test too. The cast is there because std::count returns a signed type
    // wider than int on common platforms.
    int BackToRoadMaps() const {
        return static_cast<int>(std::count(bus.heard.begin(), bus.heard.end(), "BackToRoadMap"));
    }
};

// Follows the entry and the label through three picks: entry 2 rejected goes back to 0, entry 1
// accepted changes the label, entry 2 rejected goes back to 0 again.
TEST_F(GradeChangeTest, RejectReturnsToTheSetupEntryAndAcceptShowsTheGradeOnlyOnceTheServerTookIt) {
    Popup_UserProfile& popup = Open(Grades({"هفتم", "هشتم", "نهم"}, "هفتم"));
    popup.degree->SetText("هفتم");
    Pick(popup, 2);
    ASSERT_TRUE(UiDriver::Click("Popup_ChangeDegree/Content/Buttons/RejectButton"));
    Advance(0.6);
    EXPECT_EQ(Chosen(popup), 0);
    EXPECT_FALSE(Shown("Popup_ChangeDegree")) << "going back asks nothing";
    EXPECT_EQ(Puts(), 0u);

    // Holds one answer back for 300 ms, which leaves a gap between the click and the reply in
    // which the label can be checked.
    server().Script("PUT", "/users/me/default-degree",
                    standin::ScriptedReply::Delay(std::chrono::milliseconds(300)).Times(1));
    Pick(popup, 1);
    ASSERT_TRUE(UiDriver::Click("Popup_ChangeDegree/Content/Buttons/SubmitButton"));
    Step(2);
    EXPECT_EQ(popup.degree->text(), "هفتم") << "not before the answer";
    ASSERT_TRUE(RunUntil([&] { return popup.degree->text() == "هشتم"; }));
    // Runs on a little after the label changed, so a second BackToRoadMap raised late would be
    // counted as well.
    Settle(0.2);
    EXPECT_EQ(BackToRoadMaps(), 1);
    EXPECT_EQ(Data().GetValue<Degree>().Value, "هفتم") << "the stored grade stays";
    ASSERT_EQ(Puts(), 1u);

    // The drop-down now stands on entry 1, the accepted grade, while `_setupIndex` is still 0.
    // That makes the two possible return points differ.
    Pick(popup, 2);
    ASSERT_TRUE(UiDriver::Click("Popup_ChangeDegree/Content/Buttons/RejectButton"));
    Advance(0.6);
    EXPECT_EQ(Chosen(popup), 0) << "back to the entry of the set-up, not of the last change";
}

TEST_F(GradeChangeTest, ARefusedChangeKeepsTheLabelAndTheBackKeyRunsNeitherAction) {
    Popup_UserProfile& popup = Open(Grades({"هفتم", "هشتم"}, "هفتم"));
    // 201 is a success status too, so this shows that the change is judged by the exact code and
    // not by the 2xx range.
    server().Script("PUT", "/users/me/default-degree", standin::ScriptedReply::Json(201, {}).Times(1));
    Pick(popup, 1);
    ASSERT_TRUE(UiDriver::Click("Popup_ChangeDegree/Content/Buttons/SubmitButton"));
    Settle();
    EXPECT_EQ(Puts(), 1u);
    EXPECT_EQ(popup.degree->text(), "هفتم") << "only 200 counts";
    // After a refusal the two differ: the drop-down stands on the second grade while the label
    // still names the first.
    EXPECT_EQ(Chosen(popup), 1) << "the picked entry stays";
    EXPECT_EQ(BackToRoadMaps(), 0);

    // Entry 0 is the one chosen at set-up, and picking it by hand asks as well. The return after a
    // reject must therefore move the drop-down without raising the change event.
    Pick(popup, 0);
    ASSERT_TRUE(Shown("Popup_ChangeDegree"));
    UiDriver::PressBack();
    // The back key closes every closable popup; the profile is still sliding away here.
    Step(3);
    EXPECT_EQ(Chosen(popup), 0) << "the back key runs no reject";
    // Lets the slide end. The profile popup closes too, so `popup` must not be used from here on.
    Advance(0.7);
    EXPECT_FALSE(Shown("Popup_ChangeDegree"));
    EXPECT_EQ(Puts(), 1u) << "nor an accept";
    EXPECT_EQ(BackToRoadMaps(), 0);
}

// Relies on the fixture leaving NotificationService unregistered. Set-up has to accept that and
// still open the popup.
TEST_F(ProfilePopupTest, WithoutANotificationSourceTheListIsEmpty) {
    Popup_UserProfile& popup = Open(Profile());
    EXPECT_EQ(popup.NotificationsContainer->childCount(), 0);
}

TEST_F(ProfilePopupTest, TheCurrentAvatarIsMarkedAndOnlyANewChoiceIsSaved) {
    Popup_UserProfile& popup = Open(Profile());
    ASSERT_TRUE(RunUntil([&] { return popup.UserAvatarImage->sprite() != nullptr; }));
    // Kept for the last check: the picture is already set here, so only a different sprite shows
    // that the new avatar arrived.
    const auto before = popup.UserAvatarImage->sprite();
    ASSERT_TRUE(UiDriver::Click("Popup_UserProfile/Content/ChangeAvatarButton"));
    Advance(0.6);
    auto* selection = Find<Popup_UserAvatarSelection>("Popup_UserAvatarSelection");
    ASSERT_NE(selection, nullptr);
    // Looks the cell up on every call, because the list is filled later. `at` throws for a missing
    // index, so the wait below tests the size first.
    auto cell = [&](std::size_t i) { return selection->_avatarSelectionPresenters.at(i).Get(); };
    ASSERT_TRUE(
        RunUntil([&] { return selection->_avatarSelectionPresenters.size() == 3 && cell(0)->_isSelected; }));
    EXPECT_EQ(cell(0)->avatarModel.id, "avatar-f1");
    EXPECT_TRUE(cell(0)->selectedIcon->activeSelf());
    // Click returns false when the object does not take the tap.
    EXPECT_FALSE(UiDriver::Click(cell(0)->gameObject())) << "the current avatar cannot be tapped";
    EXPECT_FALSE(cell(1)->_isSelected);

    // Marking the current avatar does not fill `_selectedAvatar`, so there is nothing to save yet
    // and the popup stays open.
    ASSERT_TRUE(UiDriver::Click("Popup_UserAvatarSelection/Content/SaveButton"));
    Advance(0.6);
    EXPECT_TRUE(Shown("Popup_UserAvatarSelection")) << "nothing new chosen: save does nothing";
    EXPECT_FALSE(server().LastRequest()->method == "POST") << "nothing sent";

    ASSERT_TRUE(UiDriver::Click(cell(1)->gameObject()));
    // The tap moves the mark: the old cell must lose it, or two avatars would look chosen.
    EXPECT_FALSE(cell(0)->_isSelected);
    EXPECT_TRUE(cell(1)->_isSelected);
    ASSERT_TRUE(UiDriver::Click("Popup_UserAvatarSelection/Content/SaveButton"));
    // Checked right after the click and before any wait on the server: the avatar event goes out
    // without waiting for the answer.
    EXPECT_EQ(bus.avatars, std::vector<std::string>{"avatar-f2"});
    ASSERT_TRUE(
        RunUntil([&] { return server().Store().Get(standin::ChosenAvatarsTable, userId).has_value(); }));
    EXPECT_EQ(server().Store().Get(standin::ChosenAvatarsTable, userId), "avatar-f2");
    Advance(0.6);
    EXPECT_FALSE(Shown("Popup_UserAvatarSelection"));
    ASSERT_TRUE(RunUntil([&] { return popup.UserAvatarImage->sprite() != before; }));
}

// Puts something in each place a log-out empties: a file in the content cache, and coins and a
// refresh token in the data store beside what the sign-in stored.
class LogOutTest : public ProfilePopupTest {
  protected:
    std::filesystem::path CachedBundle() { return engine::ContentCatalog::cacheFolder() / "0123abcd.bundle"; }

    void SetUp() override {
        ProfilePopupTest::SetUp();
        // An output stream does not create folders. Without this the file would not be written,
        // and the check that it is gone would pass for nothing.
        std::filesystem::create_directories(engine::ContentCatalog::cacheFolder());
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before the test looks at it.
        std::ofstream(CachedBundle()) << "bundle";
        Data().SetValue<CoinAmount>(60);
        Data().SetValue<RefreshToken>("RT-consumer-menu");
    }

    // Goes as far as the yes button and does not wait for the outcome. A failed ASSERT leaves only
    // this helper; the calling test runs on.
    void ConfirmLogOut() {
        ASSERT_TRUE(UiDriver::Click("Popup_UserProfile/Content/LogOutButton"));
        Advance(0.6);
        ASSERT_NE(UiDriver::FindByText("خروج"), nullptr) << "the dialog's title";
        ASSERT_TRUE(UiDriver::Click("بله"));
    }
};

TEST_F(LogOutTest, AnAcceptedLogOutEmptiesTheCacheAndTheStoreAndStartsTheAppASecondAfter) {
    Open(Profile());
    ConfirmLogOut();
    ASSERT_TRUE(RunUntil([] { return !Shown("Popup_UserProfile"); }));
    // Taken when the popup is gone, at the end of its slide. Half of the 1 s delay has run by
    // then, so about 0.5 s remains until the scene is there.
    const float closedAt = engine::Time::time();
    EXPECT_EQ(Sent("/users/logout"), 1u);
    EXPECT_FALSE(std::filesystem::exists(CachedBundle()));
    // An absent value and an empty one both count as cleared.
    EXPECT_EQ(Data().GetValue<AccessToken>().Value.value_or(""), "");
    EXPECT_EQ(Data().GetValue<RefreshToken>().Value.value_or(""), "");
    EXPECT_EQ(Data().GetValue<PhoneNumber>().Value.value_or(""), "");
    EXPECT_EQ(Data().GetValue<CoinAmount>().Value, -1) << "the cleared value";
    ASSERT_TRUE(RunUntil([] { return engine::SceneManager::GetActiveScene().name() == "IntroPageB2C"; }));
    EXPECT_NEAR(engine::Time::time() - closedAt, 0.5, 0.1) << "1 s after the close began, its slide 0.5 s";
}

TEST_F(LogOutTest, ARefusedOrUnansweredLogOutClearsNothingAndKeepsTheStudentSignedIn) {
    struct Case {
        standin::ScriptedReply reply;
        const char* why;
    };
    // Both cases share one SetUp, so the second also depends on the first having left the file,
    // the token and the coins alone.
    const std::vector<Case> cases{{standin::ScriptedReply::Json(500, {}), "refused"},
                                  {standin::ScriptedReply::Close(), "no answer"}};
    for (const Case& c : cases) {
        // Scripted without a limit on uses, so it stays in force until ClearScripts at the end of
        // the round.
        server().Script("DELETE", "/users/logout", c.reply);
        Open(Profile());
        ConfirmLogOut();
        ASSERT_TRUE(RunUntil([] { return UiDriver::FindByText("اشکال در خروج") != nullptr; })) << c.why;
        Advance(0.6);
        EXPECT_FALSE(Shown("Popup_UserProfile")) << c.why;
        EXPECT_TRUE(std::filesystem::exists(CachedBundle())) << c.why;
        EXPECT_EQ(Data().GetValue<AccessToken>().Value, kToken) << c.why;
        EXPECT_EQ(Data().GetValue<PhoneNumber>().Value, standin::SeededConsumerPhone) << c.why;
        EXPECT_EQ(Data().GetValue<CoinAmount>().Value, 60) << c.why;

        // The stored token does not show what the request handler holds. A real request is sent
        // and its header read, which proves the token was put back after the log-out call dropped
        // it.
        auto stats = ServiceLocator::FindService<KarnameService>()->FetchUserStats("");
        ASSERT_TRUE(RunUntil([&] { return stats.IsCompleted(); }));
        // `back` takes the newest request, since the second round finds the first round's request
        // in the list as well.
        EXPECT_EQ(server().RequestsTo("/user-stats/experiments").back().Header("Authorization"),
                  std::string("Bearer ") + kToken)
            << c.why;
        // Closes the error message, so the next round finds neither its text nor its button left
        // over.
        ASSERT_TRUE(UiDriver::Click("متوجه شدم"));
        Advance(0.6);
        Popups().RemoveAllPopups();
        Advance(0.6);
        server().ClearScripts();
    }
}

// The notification rows in the school menu, whose pager serves pages 0 to 4 only.
class SchoolNotificationTest : public testing::MenuSceneTest {
  protected:
    // Dereferences the lookup, so LoadMenu must have run first.
    static PageNavigationController& Pager() { return *Find<PageNavigationController>("Canvas/Menu/Pages"); }
};

TEST_F(SchoolNotificationTest, EachNotificationLeadsToItsPageWhereThePagerHasOne) {
    const std::vector<NotificationModel> list{{"", "گنجینه تازه", NotificationType::NewTreasureContent},
                                              {"", "نمره ثبت شد", NotificationType::GradeRecorded},
                                              {"", "درس تازه", NotificationType::CourseAccessGranted},
                                              {"", "آزمون تغییر کرد", NotificationType::ExamUpdated}};
    // Registered before the menu loads and before a popup is set up, so that the rows can be built
    // from this list.
    ServiceLocator::RegisterService<NotificationService>(std::make_shared<ListedNotifications>(list));
    LoadMenu();
    struct Case {
        const char* row;
        int page;
        bool closesPopups;
    };
    // The order matters. The first two rows move the pager to 3 and then 4; the last two have no
    // page it serves, so it stays on 4, where the second left it, and the popup stays open.
    const std::vector<Case> cases{{"گنجینه تازه", 3, true},
                                  {"نمره ثبت شد", 4, true},
                                  {"درس تازه", 4, false},
                                  {"آزمون تغییر کرد", 4, false}};
    for (const Case& c : cases) {
        // Opens a new popup only when the row before closed the last one: rows one to three each
        // get their own, and row four uses the one row three left open.
        if (!Shown("Popup_UserProfile")) {
            Popups().OpenPopup<Popup_UserProfile>(true)->Setup(UserProfileData{});
            Advance(0.6);
        }
        auto* popup = Find<Popup_UserProfile>("Popup_UserProfile");
        ASSERT_EQ(popup->NotificationsContainer->childCount(), 4);
        auto* row = UiDriver::FindByText(c.row);
        ASSERT_NE(row, nullptr) << c.row;
        // The text found is a child of the row, so the presenter that owns the button sits one
        // level up.
        auto* presenter =
            row->transform().parent()->gameObject().GetComponent<SingleSmallNotificationPresenter>();
        ASSERT_TRUE(UiDriver::Click(presenter->MoreInfoButton->gameObject())) << c.row;
        Advance(0.6);
        EXPECT_EQ(Pager()._currentIndex, c.page) << c.row;
        EXPECT_EQ(!Shown("Popup_UserProfile"), c.closesPopups) << c.row;
    }
}

}  // namespace
}  // namespace lab
