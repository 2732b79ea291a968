// Start-up of both variants on the stand-in: the first scene's renewal table and forced-update
// gate, the preload scenes with their percentages, and the companions, from the scene documents
// the app ships.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app_shell/startup/intro_page_manager.h"
#include "app_shell/startup/popup_force_update.h"
#include "app_shell/startup/signed_in_student.h"
#include "app_shell/startup/splash_screen_manager.h"
#include "app_shell/startup/startup_companions.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/device/application.h"
#include "engine/device/attribution_client.h"
#include "engine/device/game_analytics_client.h"
#include "engine/device/push_messaging_client.h"
#include "engine/device/system_info.h"
#include "engine/device/url_opener.h"
#include "engine/net/network.h"
#include "engine/net/web_request.h"
#include "engine/serial/scene_document.h"
#include "engine/ui/ui_driver.h"
#include "experiment_framework/hud/menu_scene.h"
#include "infrastructure/config/permission_service.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/http/i_http_request_handler.h"
#include "infrastructure/popups/i_popup_manager.h"
#include "infrastructure/register_data_fields.h"
#include "services/force_update/force_update_service.h"
#include "services/testing/config_entries.h"
#include "standin/account_routes.h"
#include "testing/lab_test.h"

namespace lab {
namespace {

using testing::EntriesWith;
using testing::ServeConfigEntries;

enum class Variant { School, Consumer };

// The scene names one variant can pass through: Start loads the first, and the tests wait for one
// of the others to become active.
struct Scenes {
    const char* first;
    const char* signIn;
    const char* preload;
    const char* menu;
};
constexpr Scenes kSchool{"IntroPage", "singin_singup", "SplashScreen", "ChooseExperience"};
constexpr Scenes kConsumer{"IntroPageB2C", "SignIn-SignUpB2C", "SplashScreenB2C", "ChooseExperienceB2C"};

class StartUpTest : public testing::LabTest {
  protected:
    // Sign-in and menu are registered as empty scenes, so reaching one is the end of a run and
    // adds no requests of its own to the counts.
    void SetUp() override {
        LabTest::SetUp();
        engine::SceneDocument::InstallSceneResolver();
        // The sign-in and menu screens are other scenes' business: empty stand-ins here.
        for (const char* name : {kSchool.signIn, kSchool.menu, kConsumer.signIn, kConsumer.menu})
            engine::SceneManager::RegisterScene(name, [](engine::Scene&) {});
    }

    static const Scenes& ScenesOf(Variant variant) {
        return variant == Variant::School ? kSchool : kConsumer;
    }

    void SignedIn(Variant variant, int registered = 1, const std::string& userId = "") {
        testing::SignedInStudent student;
        student.school = variant == Variant::School;
        student.registered = registered;
        student.userId = userId;
        student.Put(server());
    }
    // Opens its own DataManager on the app's data folder, so a test can write values before the
    // app has created any service.
    template <class F>
    static void Stored(F&& change) {
        DataManager store(RegisterDataFields().GetData());
        change(store);
    }
    // Reads through a fresh DataManager, so the expectation is about what was written to the
    // folder and not about what the running app holds in memory.
    template <class TField>
    static auto StoredValue() {
        return testing::StoredValue<TField>();
    }

    void Start(Variant variant) {
        engine::SceneManager::LoadScene(ScenesOf(variant).first);
        Step();
    }
    static std::string ActiveScene() { return engine::SceneManager::GetActiveScene().name(); }
    // The limit is in seconds; a false result means the scene did not become active in that time.
    bool ReachesScene(const std::string& name, double seconds = 10) {
        return RunUntil([&] { return ActiveScene() == name; }, seconds);
    }
    // A popup that exists but is hidden, itself or through a parent, counts as closed.
    static bool Open(const std::string& popup) {
        engine::GameObject* found = engine::UiDriver::FindByPath("PopupLayer/" + popup);
        return found != nullptr && found->activeInHierarchy();
    }
    // The hidden close button is what marks the dialog the user cannot dismiss. A dialog whose
    // close button cannot be found gives false too, so a renamed node fails the test instead of
    // passing it.
    static bool ConnectionDialogWithoutClose() {
        if (!Open("Popup_NoInternet")) return false;
        engine::GameObject* close =
            engine::UiDriver::FindByPath("PopupLayer/Popup_NoInternet/Content/Buttons/CloseButton");
        return close != nullptr && !close->activeSelf();
    }
    // Call this before the action under test, since the start-up looks at the connection when it
    // begins and again on a retry.
    static void SetOnline(bool online) {
        engine::Network::SetReachability(online ? engine::NetworkReachability::ViaLocalAreaNetwork
                                                : engine::NetworkReachability::NotReachable);
    }
    std::size_t Sent(const std::string& path) { return server().RequestsTo(path).size(); }
    // The bearer token the pipeline sends now: the permission report is a protected call.
    std::string BearerSent() {
        auto permissions = ServiceLocator::FindService<PermissionService>();
        if (!permissions) return {};
        std::shared_ptr<PermissionService> held = permissions;
        // The two arguments do not matter to the callers; the request is sent for the sake of its
        // Authorization header.
        auto sending = held->SendPermission(true, true);
        RunUntil([&] { return sending.IsCompleted(); });
        const auto sent = server().RequestsTo("/users/device-permission");
        if (sent.empty()) return {};
        // The last request is the one just sent, as earlier ones to the same path may carry an
        // older token.
        const std::string header = sent.back().Header("Authorization");
        // Seven is the length of "Bearer " with its space. A header in another form comes back
        // whole, so a mismatch shows in the failure text.
        return header.starts_with("Bearer ") ? header.substr(7) : header;
    }

    // These repeat the default tokens of SignedInStudent and must change together with them;
    // otherwise the checks for a renewed token would pass without a renewal.
    static constexpr const char* kOldAccess = "AT-stored";
    static constexpr const char* kOldRefresh = "RT-stored";
};

// One row of both variants' renewal table.
struct RenewalCase {
    // Becomes the test's name through CaseName, so it has to differ from the other rows even after
    // punctuation is replaced.
    const char* why;
    Variant variant;
    enum Token { None, Live, Scripted } token;
    int status = 0;          // the scripted reply's status; 0 closes the connection
    bool withAccess = true;  // the scripted reply carries a token pair
    bool online = true;
    // The stored IsUserRegisterCompleted before the start and the value expected after it. Rows
    // that end without a usable sign-in expect -1.
    int registeredBefore = 1;
    int registeredAfter = 1;
    bool renewed = false;  // a new access token is stored and sent
    bool dialog = false;   // else the scene below loads
    const char* scene = "";
};

// GoogleTest accepts letters, digits and underscores in these names, so "school 2xx without token"
// becomes "school_2xx_without_token". The cast to unsigned char matters because isalnum is
// undefined for negative values.
std::string CaseName(const ::testing::TestParamInfo<RenewalCase>& info) {
    std::string name = info.param.why;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

class RenewalTableTest : public StartUpTest, public ::testing::WithParamInterface<RenewalCase> {};

// Each row sets up the stored sign-in, the refresh reply and the connection, starts the variant,
// waits for the dialog or the next scene, and then compares the stored values and the requests
// sent.
TEST_P(RenewalTableTest, StoresWhatTheOutcomeSaysAndGoesOnOrAsksForARetry) {
    const RenewalCase& c = GetParam();
    const Scenes& scenes = ScenesOf(c.variant);
    // An empty preload scene ends the run there. The real one would go on to the menu and send
    // requests that belong to other tests.
    engine::SceneManager::RegisterScene(scenes.preload, [](engine::Scene&) {});
    if (c.token == RenewalCase::None) {
        // Stores the flag alone, so the start-up finds a registration state but no tokens.
        Stored([&](IDataManager& store) { store.SetValue<IsUserRegisterCompleted>(c.registeredBefore); });
    } else {
        SignedIn(c.variant, c.registeredBefore);
    }
    if (c.token == RenewalCase::Scripted) {
        // The script has to be in place before Start. Status 0 stands for a closed connection, so
        // the client gets no reply at all; the other statuses carry either a token pair or just a
        // message.
        server().Script("POST", "/auth/refresh",
                        c.status == 0 ? standin::ScriptedReply::Close()
                        : c.withAccess
                            ? standin::ScriptedReply::Json(
                                  c.status, {{"accessToken", "AT-scripted"}, {"refreshToken", "RT-scripted"}})
                            : standin::ScriptedReply::Json(c.status, {{"message", "no"}}));
    }
    SetOnline(c.online);
    Start(c.variant);

    if (c.dialog) {
        ASSERT_TRUE(RunUntil([] { return ConnectionDialogWithoutClose(); }));
        // Waits on after the dialog has appeared, so that a scene load wrongly started behind it
        // would have time to show in the next check.
        Advance(1.5);
        EXPECT_EQ(ActiveScene(), scenes.first);
    } else {
        ASSERT_TRUE(ReachesScene(c.scene));
        EXPECT_FALSE(Open("Popup_NoInternet"));
    }
    EXPECT_EQ(StoredValue<IsUserRegisterCompleted>(), c.registeredAfter);
    const std::string access = StoredValue<AccessToken>().value_or("");
    if (c.renewed) {
        // The live route makes up its own token, so the test cannot name the expected value. It
        // requires a different, non-empty one and then compares it with the token the next
        // protected call carries.
        EXPECT_NE(access, kOldAccess);
        EXPECT_FALSE(access.empty());
        EXPECT_EQ(BearerSent(), access) << "the renewed token is the one sent from now on";
        EXPECT_NE(StoredValue<RefreshToken>().value_or(""), kOldRefresh) << "a rotated refresh token is kept";
    } else {
        // A renewal that did not succeed leaves the old access token in the folder, even in the
        // rows where the registration flag drops to -1.
        EXPECT_EQ(access, c.token == RenewalCase::None ? "" : kOldAccess);
    }
    // Offline, or with no stored token, the renewal must not be attempted at all.
    if (!c.online || c.token == RenewalCase::None) {
        EXPECT_EQ(Sent("/auth/refresh"), 0u);
    }
    // The school variant checks for a forced update only for a usable sign-in; the consumer
    // variant checks first, for everyone online.
    const bool checked =
        c.online && (c.variant == Variant::Consumer || (!c.dialog && c.registeredAfter != -1));
    // Two rows show the rule: "school 400" ends with the flag at -1, so no configuration request
    // is expected, while "school 200 unconfirmed" ends with 0 and still expects one. Every
    // consumer row that is online expects it, with or without a token.
    EXPECT_EQ(Sent("/corva-configs") > 0, checked);
}

// The values follow the field order of RenewalCase. The variants part in a few rows: no answer
// sets the school flag to -1 but leaves the consumer's at 1, and a successful renewal raises the
// consumer's 0 to 1 while the school's 0 stays and leads to sign-in. In both, a 300 with a token
// pair counts as a renewal, a 400 with the same pair does not, and a 500 asks for a retry without
// touching the flag.
INSTANTIATE_TEST_SUITE_P(
    BothVariants, RenewalTableTest,
    ::testing::Values(RenewalCase{"school offline", Variant::School, RenewalCase::Live, 0, true, false, 1, 1,
                                  false, true},
                      RenewalCase{"school no token", Variant::School, RenewalCase::None, 0, true, true, 0, -1,
                                  false, false, "singin_singup"},
                      RenewalCase{"school no answer", Variant::School, RenewalCase::Scripted, 0, true, true,
                                  1, -1, false, true},
                      RenewalCase{"school 200 registered", Variant::School, RenewalCase::Live, 0, true, true,
                                  1, 1, true, false, "SplashScreen"},
                      RenewalCase{"school 200 unconfirmed", Variant::School, RenewalCase::Live, 0, true, true,
                                  0, 0, true, false, "singin_singup"},
                      RenewalCase{"school 2xx without token", Variant::School, RenewalCase::Scripted, 200,
                                  false, true, 1, -1, false, true},
                      RenewalCase{"school 300", Variant::School, RenewalCase::Scripted, 300, true, true, 1, 1,
                                  true, false, "SplashScreen"},
                      RenewalCase{"school 400", Variant::School, RenewalCase::Scripted, 400, true, true, 1,
                                  -1, false, false, "singin_singup"},
                      RenewalCase{"school 401", Variant::School, RenewalCase::Scripted, 401, false, true, 1,
                                  -1, false, false, "singin_singup"},
                      RenewalCase{"school 500", Variant::School, RenewalCase::Scripted, 500, false, true, 1,
                                  1, false, true},
                      RenewalCase{"consumer offline", Variant::Consumer, RenewalCase::Live, 0, true, false, 1,
                                  1, false, true},
                      RenewalCase{"consumer no token", Variant::Consumer, RenewalCase::None, 0, true, true, 0,
                                  -1, false, false, "SignIn-SignUpB2C"},
                      RenewalCase{"consumer no answer", Variant::Consumer, RenewalCase::Scripted, 0, true,
                                  true, 1, 1, false, true},
                      RenewalCase{"consumer 200", Variant::Consumer, RenewalCase::Live, 0, true, true, 0, 1,
                                  true, false, "SplashScreenB2C"},
                      RenewalCase{"consumer 2xx without token", Variant::Consumer, RenewalCase::Scripted, 200,
                                  false, true, 0, 0, false, true},
                      RenewalCase{"consumer 300", Variant::Consumer, RenewalCase::Scripted, 300, true, true,
                                  0, 1, true, false, "SplashScreenB2C"},
                      RenewalCase{"consumer 400", Variant::Consumer, RenewalCase::Scripted, 400, true, true,
                                  1, -1, false, false, "SignIn-SignUpB2C"},
                      RenewalCase{"consumer 401", Variant::Consumer, RenewalCase::Scripted, 401, false, true,
                                  1, -1, false, false, "SignIn-SignUpB2C"},
                      RenewalCase{"consumer 500", Variant::Consumer, RenewalCase::Scripted, 500, false, true,
                                  1, 1, false, true}),
    CaseName);

// Presses retry twice, first without and then with a connection, to show that the same dialog
// leads back into the whole sequence each time.
TEST_F(StartUpTest, TheSchoolRetryRunsTheSequenceAgainOnceOnline) {
    SignedIn(Variant::School);
    engine::SceneManager::RegisterScene(kSchool.preload, [](engine::Scene&) {});
    SetOnline(false);
    Start(Variant::School);
    ASSERT_TRUE(RunUntil([] { return ConnectionDialogWithoutClose(); }));

    // Still offline: the dialog comes back, and nothing is written.
    Advance(0.6);
    ASSERT_TRUE(engine::UiDriver::Click("Popup_NoInternet/Content/Buttons/RetryButton"));
    ASSERT_TRUE(RunUntil([] { return ConnectionDialogWithoutClose(); }));
    EXPECT_EQ(StoredValue<AccessToken>().value_or(""), kOldAccess);

    // The connection returns before the click, because the retry itself is what looks at it again.
    SetOnline(true);
    Advance(0.6);
    ASSERT_TRUE(engine::UiDriver::Click("Popup_NoInternet/Content/Buttons/RetryButton"));
    ASSERT_TRUE(ReachesScene(kSchool.preload));
}

// The consumer's retry starts the sequence again with its second's wait before the first request.
TEST_F(StartUpTest, AConsumerRetryWaitsASecondBeforeItAsksAgain) {
    SignedIn(Variant::Consumer);
    engine::SceneManager::RegisterScene(kConsumer.preload, [](engine::Scene&) {});
    SetOnline(false);
    Start(Variant::Consumer);
    ASSERT_TRUE(RunUntil([] { return ConnectionDialogWithoutClose(); }));
    // Nothing may have been asked while offline; this also makes zero the starting point for the
    // counts below.
    ASSERT_EQ(Sent("/corva-configs"), 0u);

    SetOnline(true);
    Advance(0.6);  // the dialog's opening
    ASSERT_TRUE(engine::UiDriver::Click("Popup_NoInternet/Content/Buttons/RetryButton"));
    // The two advances bracket the wait: 0.9 seconds is still inside it, and the further 0.2
    // brings the total to 1.1, just past it.
    Advance(0.9);
    // Frames run on a fake clock; a request sent early would need real time to arrive.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(Sent("/corva-configs"), 0u) << "asked before the second was up";
    Advance(0.2);
    // Exactly one request is expected, so a retry that started the sequence twice would fail here.
    EXPECT_TRUE(RunUntil([&] { return Sent("/corva-configs") == 1u; }));
    EXPECT_TRUE(ReachesScene(kConsumer.preload));
}

// Calls the rewrite directly on the manager of the first scene, with one address it should change
// and two it should leave as they are.
TEST_F(StartUpTest, TheUnusedContentAddressRewriteEncodesWhatItSplices) {
    SignedIn(Variant::School);
    // Being offline holds the start-up at its dialog, so the first scene and its manager are still
    // there to be found.
    SetOnline(false);
    Start(Variant::School);
    ASSERT_TRUE(RunUntil([] { return ConnectionDialogWithoutClose(); }));
    auto* manager = engine::FindObjectOfType<SetupGame::IntroPageManager>();
    ASSERT_NE(manager, nullptr);
    // The id contains a space and slashes on purpose. In the expected address the space becomes
    // %20 and each slash %2F, the one before the file name included, so the id cannot add path
    // segments of its own.
    ServiceLocator::FindService<IDataManager>()->SetValue<SelectedExperimentId>(std::string("E 1/../x"));

    struct Case {
        std::string url;
        std::string rewritten;
    };
    // The cases differ in one point each: a bundle over https is rewritten, a json catalog from
    // the same folder is not, and neither is a bundle with a file address.
    for (const Case& c : {Case{"https://cdn.example/a/kidney.bundle",
                               server().BaseUrl() + "/storage/addressables/E%201%2F..%2Fx%2Fkidney.bundle"},
                          Case{"https://cdn.example/a/catalog.json", "https://cdn.example/a/catalog.json"},
                          Case{"file:///data/kidney.bundle", "file:///data/kidney.bundle"}}) {
        engine::WebRequest request = engine::WebRequest::Get(c.url);
        manager->WebRequestOverride(request);
        EXPECT_EQ(request.url(), c.rewritten);
    }
    // The catalog's address is logged even though the rewrite leaves it unchanged.
    EXPECT_TRUE(log().Contains("[WebRequestOverride] before change https://cdn.example/a/catalog.json"));
}

TEST(ForceUpdateDescriptionTest, OneBulletedLinePerOption) {
    // No options give an empty text and not a lone bullet; in the longer case below, the last line
    // ends with a line break like the others.
    EXPECT_EQ(Popup_ForeceUpdate::DescriptionOf({}), "");
    EXPECT_EQ(Popup_ForeceUpdate::DescriptionOf({"الف", "ب", "ج"}), "• الف \n• ب \n• ج \n");
}

// With the next test this pins the boundary: a minimum of 5 passes and 6 blocks, so the comparison
// must let an equal version through.
TEST_F(StartUpTest, AnEqualRemoteMinimumLetsTheSchoolStudentThrough) {
    SignedIn(Variant::School);
    engine::SceneManager::RegisterScene(kSchool.preload, [](engine::Scene&) {});
    ServeConfigEntries(server(), EntriesWith("minimumBundleVersion", {{"minimumBundleVersion", 5}}));
    Start(Variant::School);
    ASSERT_TRUE(ReachesScene(kSchool.preload));
}

// Follows the blocked start to its end: the texts from the configuration, the update button twice,
// the back key, and last the exit button.
TEST_F(StartUpTest, AHigherRemoteMinimumBlocksWithTheUpdateDialog) {
    SignedIn(Variant::School);
    ServeConfigEntries(server(), EntriesWith("minimumBundleVersion", {{"minimumBundleVersion", 6}}));
    Start(Variant::School);
    ASSERT_TRUE(RunUntil([] { return Open("Popup_ForeceUpdate"); }));
    // Gives a renewal or scene load running behind the dialog time to show itself before the scene
    // is checked.
    Advance(1.0);
    EXPECT_EQ(ActiveScene(), kSchool.first) << "no scene loads behind the dialog";
    EXPECT_EQ(engine::UiDriver::GetText("Popup_ForeceUpdate/Content/Title"),
              "نسخه‌ی جدید آزمایشگاه منتشر شد");
    const std::string description = engine::UiDriver::GetText("Popup_ForeceUpdate/Content/Message");
    // Checks the shape of the list, a bullet at the start and the line ending at the end, so the
    // options in the seeded configuration can change freely.
    EXPECT_TRUE(description.starts_with("• ")) << description;
    EXPECT_TRUE(description.ends_with(" \n")) << description;

    // Update opens the link each time and the dialog stays; the back key does not close it.
    engine::UrlOpener::SetMode(engine::UrlOpenMode::Record);
    // The opener may already hold addresses, so the two clicks are counted from here.
    const std::size_t opened = engine::UrlOpener::openedUrls().size();
    ASSERT_TRUE(engine::UiDriver::Click("Popup_ForeceUpdate/Content/Buttons/UpdateButton"));
    Step(3);
    ASSERT_TRUE(engine::UiDriver::Click("Popup_ForeceUpdate/Content/Buttons/UpdateButton"));
    // Two more addresses prove that the button still works after its first use and that each click
    // is handled once.
    ASSERT_TRUE(RunUntil([&] { return engine::UrlOpener::openedUrls().size() == opened + 2; }));
    ASSERT_TRUE(engine::UiDriver::PressBack());
    Advance(1.0);
    EXPECT_TRUE(Open("Popup_ForeceUpdate"));

    ASSERT_TRUE(engine::UiDriver::Click("Popup_ForeceUpdate/Content/Buttons/ExitButton"));
    // The quit is recorded as a request and the process goes on, which is why the test can still
    // look at it.
    EXPECT_TRUE(engine::Application::isQuitRequested());
}

// One start against a minimum that is too high. A row ends in one of three ways: blocked, offline
// with the connection dialog, or in the scene named by next.
struct GateCase {
    const char* why;
    Variant variant;
    bool signedIn;
    bool online;
    bool blocked;
    const char* next;  // the scene loaded when not blocked and online
};

class ForcedUpdateGateTest : public StartUpTest, public ::testing::WithParamInterface<GateCase> {};

// All rows serve the same minimum of 6, so what differs is whether the variant asks for it at that
// point and not what the answer is.
TEST_P(ForcedUpdateGateTest, BlocksOnlyWhomTheVariantChecks) {
    const GateCase& c = GetParam();
    if (c.signedIn) SignedIn(c.variant);
    ServeConfigEntries(server(), EntriesWith("minimumBundleVersion", {{"minimumBundleVersion", 6}}));
    SetOnline(c.online);
    Start(c.variant);
    if (c.blocked) {
        ASSERT_TRUE(RunUntil([] { return Open("Popup_ForeceUpdate"); }));
        // The check comes before the renewal here, so a blocked user's stored tokens are left
        // unused.
        EXPECT_EQ(Sent("/auth/refresh"), 0u) << "no renewal behind the dialog";
    } else if (!c.online) {
        ASSERT_TRUE(RunUntil([] { return ConnectionDialogWithoutClose(); }));
        EXPECT_FALSE(Open("Popup_ForeceUpdate"));
        EXPECT_EQ(Sent("/corva-configs"), 0u);
    } else {
        ASSERT_TRUE(ReachesScene(c.next));
        // Going on to the next scene without a configuration request shows that the minimum was
        // not consulted, not that it was read and accepted.
        EXPECT_EQ(Sent("/corva-configs"), 0u);
    }
}

std::string GateName(const ::testing::TestParamInfo<GateCase>& info) {
    std::string name = info.param.why;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

// The first two rows differ in the variant alone: neither user has a token, yet the school student
// goes on to sign-in while the consumer is blocked.
INSTANTIATE_TEST_SUITE_P(
    BothVariants, ForcedUpdateGateTest,
    ::testing::Values(GateCase{"school student who must sign in", Variant::School, false, true, false,
                               "singin_singup"},
                      GateCase{"consumer without a token", Variant::Consumer, false, true, true, ""},
                      GateCase{"consumer offline", Variant::Consumer, true, false, false, ""}),
    GateName);

// Takes the minimum out of an otherwise served configuration, so the gate gets an answer with
// nothing to compare and has to let the user through.
TEST_F(StartUpTest, ARemoteConfigurationWithoutAMinimumBlocksNothing) {
    SignedIn(Variant::Consumer);
    engine::SceneManager::RegisterScene(kConsumer.preload, [](engine::Scene&) {});
    ServeConfigEntries(server(), EntriesWith("minimumBundleVersion", testing::Dropped()));
    Start(Variant::Consumer);
    ASSERT_TRUE(ReachesScene(kConsumer.preload));
}

// Unlike a missing minimum, a configuration request that gets no reply stops the start. The
// consumer's renewal comes after that check, so it must not have been sent.
TEST_F(StartUpTest, AnUnansweredConfigurationAsksForARetry) {
    SignedIn(Variant::Consumer);
    server().Script("GET", "/corva-configs", standin::ScriptedReply::Close());
    Start(Variant::Consumer);
    ASSERT_TRUE(RunUntil([] { return ConnectionDialogWithoutClose(); }));
    EXPECT_EQ(Sent("/auth/refresh"), 0u);
}

// The preload runs as a signed-in student reaches it from the first scene.
class PreloadTest : public StartUpTest {
  protected:
    // Every change of the percentage, with the scene time it appeared at.
    struct Shown {
        std::string text;
        float at;
    };
    // Watches the percentage while the run goes on and notes each change, so samples of 0%, 0%,
    // 50% give two entries. It also returns when the time is up, so callers check for themselves
    // that the menu was reached.
    std::vector<Shown> RunToMenu(const Scenes& scenes, double seconds = 20) {
        std::vector<Shown> shown;
        RunUntil(
            [&] {
                const std::string text = engine::UiDriver::GetText("Canvas/InterAccessOk/ProgressText");
                // The text is empty until the preload scene shows its first percentage; leaving
                // those samples out keeps them from looking like a step.
                if (!text.empty() && (shown.empty() || shown.back().text != text))
                    shown.push_back({text, engine::Time::time()});
                return ActiveScene() == scenes.menu;
            },
            seconds);
        return shown;
    }
    static std::vector<std::string> Texts(const std::vector<Shown>& shown) {
        std::vector<std::string> texts;
        for (const Shown& s : shown) texts.push_back(s.text);
        return texts;
    }
};

// The expected values show the cut: 1 of 6 is 16.67 and 4 of 6 is 66.67, so rounding would give
// 17% and 67%. A run of two steps shows 50% after its second.
TEST(PreloadProgressTest, TheFractionBeforeEachStepCutToAWholePercent) {
    std::vector<std::string> school;
    for (int i = 0; i < 6; ++i) school.push_back(PreloadRunner::ProgressText(i, 6));
    EXPECT_EQ(school, (std::vector<std::string>{"0%", "16%", "33%", "50%", "66%", "83%"}));
    EXPECT_EQ(PreloadRunner::ProgressText(1, 2), "50%");
}

TEST_F(PreloadTest, TheSchoolRunShowsSixPercentagesThenTheMenu) {
    // The user id is given so that the achievement step has something to ask for; the last check
    // of the test counts its requests.
    SignedIn(Variant::School, 1, "u-school-1");
    Start(Variant::School);
    ASSERT_TRUE(ReachesScene(kSchool.preload));
    const auto shown = RunToMenu(kSchool);
    // Sampled once a frame: steps that end in one frame show only the last of their values.
    const std::vector<std::string> all{"0%", "16%", "33%", "50%", "66%", "83%"};
    // Moves forward through the expected values and does not go back. Seeing 16% and then 50%
    // takes it from 1 to 3 and is accepted, while a value out of order would run it to the end and
    // fail.
    std::size_t next = 0;
    for (const std::string& text : Texts(shown)) {
        while (next < all.size() && all[next] != text) ++next;
        EXPECT_LT(next, all.size()) << text << " is not one of the run's values, in order";
    }
    EXPECT_FALSE(shown.empty());
    EXPECT_EQ(ActiveScene(), kSchool.menu);
    EXPECT_EQ(framework::ExperimentMenu::sceneName, "ChooseExperience")
        << "experiments return to the school menu";
    EXPECT_GT(Sent("/badges/my-badges"), 0u);
}

// Makes the request behind the fourth step, the closet items, fail, and then lets the try-again
// button run the list from the top.
TEST_F(PreloadTest, AFailedStepStopsTheRunUntilTryAgainRunsAllSix) {
    SignedIn(Variant::School, 1, "u-school-1");
    server().Script("GET", "/achievement", standin::ScriptedReply::Json(500, {{"message", "down"}}));
    // The runner logs a failed step as an error, so the test declares it before the run starts.
    ExpectError("");
    Start(Variant::School);
    ASSERT_TRUE(ReachesScene(kSchool.preload));
    ASSERT_TRUE(RunUntil([] {
        engine::GameObject* button = engine::UiDriver::FindByPath("Canvas/InterAccessFailed/TryAgainButton");
        return button != nullptr && button->activeInHierarchy();
    }));
    // The percentage of the third step, 2 of 6, is still on the text, because the failed fourth
    // step does not change it.
    EXPECT_EQ(engine::UiDriver::GetText("Canvas/InterAccessOk/ProgressText"), "33%");
    EXPECT_FALSE(engine::UiDriver::FindByPath("Canvas/InterAccessOk")->activeSelf());
    // The one request comes from the third step. The fifth asks for the same statistics, so a
    // second request would mean that the run had gone on.
    EXPECT_EQ(Sent("/user-stats/experiments"), 1u) << "the steps after the failure did not run";

    // The scripted failure has to go before the click, or the retry would stop at the same step.
    server().ClearScripts();
    const std::size_t stats = Sent("/user-stats/experiments");
    ASSERT_TRUE(engine::UiDriver::Click("تلاش دوباره"));
    ASSERT_TRUE(ReachesScene(kSchool.menu, 20));
    // A complete run asks for the statistics twice, in its third and fifth steps. Resuming at the
    // failed step would add just one.
    EXPECT_GE(Sent("/user-stats/experiments"), stats + 2) << "the retry runs every step again";
}

// Covers two empty states that must not stop the run: a list without items, as opposed to no list,
// and a stored user id that is empty.
TEST_F(PreloadTest, AGradeWithoutClosetItemsAndAStudentWithoutIdPass) {
    SignedIn(Variant::School, 1, "");
    server().Script("GET", "/achievement", standin::ScriptedReply::Json(200, nlohmann::json::array()));
    Start(Variant::School);
    ASSERT_TRUE(ReachesScene(kSchool.menu, 20));
    EXPECT_EQ(Sent("/badges/my-badges"), 0u) << "no user id: no badge request";
}

// Measures the holds on the engine's clock, from the moment each percentage was first seen.
TEST_F(PreloadTest, TheConsumerRunHoldsEachPercentageHalfASecond) {
    SignedIn(Variant::Consumer);
    Start(Variant::Consumer);
    ASSERT_TRUE(ReachesScene(kConsumer.preload));
    const auto shown = RunToMenu(kConsumer);
    // The exact list can be expected here, unlike in the school run, because each value stays for
    // half a second and so spans many samples.
    ASSERT_EQ(Texts(shown), (std::vector<std::string>{"0%", "50%"}));
    // The menu follows the last hold; a slow loading frame on a busy machine may add to it, a second
    // hold would not fit.
    const float lastHold = engine::Time::time() - shown[1].at;
    // The small allowance below 0.5 absorbs float rounding in the difference of two clock
    // readings. The upper limit stays under 1.0, which is what two holds would take.
    EXPECT_GE(lastHold, 0.499f);
    EXPECT_LT(lastHold, 0.9f);
    EXPECT_GE(shown[1].at - shown[0].at, 0.5f);
    EXPECT_EQ(framework::ExperimentMenu::sceneName, "ChooseExperienceB2C");
}

// Worlds a and b meet b and c: the school's b is dropped, and c is appended and marked, which
// gives a, b, c.
TEST(WorldMergeTest, SchoolWorldsJoinOnceAndOnlyNewOnesAreMarked) {
    auto world = [](const char* id) {
        ExperienceItem item;
        item.Id = id;
        return item;
    };
    const auto merged = MergeWorlds({world("a"), world("b")}, {world("b"), world("c")});
    ASSERT_EQ(merged.size(), 3u);
    EXPECT_EQ(merged[0].Id, "a");
    EXPECT_EQ(merged[1].Id, "b");
    EXPECT_EQ(merged[2].Id, "c");
    EXPECT_FALSE(merged[0].isSchool);
    EXPECT_FALSE(merged[1].isSchool) << "the consumer copy is kept";
    EXPECT_TRUE(merged[2].isSchool);
    EXPECT_EQ(MergeWorlds({world("a")}, {world("n"), world("n")}).size(), 3u)
        << "the known ids are taken once, before appending";
}

TEST_F(PreloadTest, AFirstWorldWithoutExperimentsPassesAnEmptyListFails) {
    SignedIn(Variant::Consumer);
    // The single world has an empty experiment list, the case in which the step must not look for
    // a first experiment to log.
    server().Script(
        "GET", "/world",
        standin::ScriptedReply::Json(
            200, nlohmann::json::array(
                     {{{"id", "w1"}, {"slug", "one"}, {"experimentsData", nlohmann::json::array()}}})));
    Start(Variant::Consumer);
    ASSERT_TRUE(ReachesScene(kConsumer.menu, 20));
    auto store = ServiceLocator::FindService<IDataManager>();
    ASSERT_TRUE(store);
    const auto& worlds = *store->GetValue<WorldData>().Value;
    ASSERT_FALSE(worlds.empty());
    // Consumer worlds keep their place at the front of the merged list, so the scripted world
    // comes first whatever the school list adds behind it.
    EXPECT_EQ(worlds.front().Id, "w1");
    // The logged number is the size after the merge, so it is compared with the stored list and
    // not with the one scripted world.
    EXPECT_TRUE(log().Contains("World number" + std::to_string(worlds.size())));
}

// An empty array is a valid reply, yet the world step throws on it, and the user must end at the
// panel with the try-again button and not in an empty menu.
TEST_F(PreloadTest, AnEmptyWorldListShowsTheFailurePanel) {
    SignedIn(Variant::Consumer);
    server().Script("GET", "/world", standin::ScriptedReply::Json(200, nlohmann::json::array()));
    ExpectError("");
    Start(Variant::Consumer);
    ASSERT_TRUE(ReachesScene(kConsumer.preload));
    ASSERT_TRUE(RunUntil([] {
        engine::GameObject* button = engine::UiDriver::FindByPath("Canvas/InterAccessFailed/TryAgainButton");
        return button != nullptr && button->activeInHierarchy();
    }));
}

// Goes through the first scene twice in one process and checks that nothing it set up the first
// time is replaced or doubled.
TEST_F(StartUpTest, TheFirstSceneAgainKeepsTheFirstServicesAndTheCompanions) {
    engine::SceneManager::RegisterScene(kSchool.preload, [](engine::Scene&) {});
    SignedIn(Variant::School);
    Start(Variant::School);
    ASSERT_TRUE(ReachesScene(kSchool.preload));
    // The raw pointer serves as an identity to compare after the second load and is not used to
    // call the service.
    auto first = ServiceLocator::FindService<ForceUpdateService>().get();
    ASSERT_NE(first, nullptr);

    engine::SceneManager::LoadScene(kSchool.first);
    // Lets the first scene take over. Without it the preload scene from the first pass could still
    // be active, and the next wait would succeed at once.
    Step();
    ASSERT_TRUE(ReachesScene(kSchool.preload));
    EXPECT_EQ(ServiceLocator::FindService<ForceUpdateService>().get(), first);
    EXPECT_EQ(engine::Time::targetFrameRate(), 60);
    // The second load brings another ApplicationConfig, which destroys its own object in Awake
    // when it finds the first.
    EXPECT_EQ(engine::FindObjectsOfType<ApplicationConfig>().size(), 1u);
    EXPECT_EQ(engine::AttributionClient::Get().initCalls().front(), "lab.school");
}

// No one is signed in, so the start-up ends at the empty sign-in scene and the companions can be
// watched on their own.
TEST_F(StartUpTest, TheCompanionsStartTheOutsideClientsAndKeepTheTokenOutOfTheLog) {
    engine::SceneManager::RegisterScene(kSchool.signIn, [](engine::Scene&) {});
    Start(Variant::School);
    // The advances of 2.9 and 0.2 seconds lie on either side of the three-second delay, so both a
    // start that is too early and one that is too late would be noticed.
    Advance(2.9);
    EXPECT_FALSE(engine::GameAnalyticsClient::Get().isInitialized());
    Advance(0.2);
    EXPECT_TRUE(engine::GameAnalyticsClient::Get().isInitialized()) << "three seconds after the start";

    // Delivered through the client itself, so the test also shows that the controller's Start
    // connected both handlers.
    engine::PushMessagingClient::Get().DeliverToken("push-token-123");
    engine::PushMessagingClient::Get().DeliverMessage("teacher", "hello");
    EXPECT_TRUE(log().Contains("token received"));
    // Looks for the token's text anywhere in the log, so it would catch a leak from other code as
    // well as from the handler.
    EXPECT_FALSE(log().Contains("push-token-123"));
    EXPECT_TRUE(log().Contains("Received a new message from: teacher"));

    CustomResourceProviderSetup::RegisterCustomProvider();
    EXPECT_TRUE(log().Contains("Custom Resource Provider registered successfully!"));
}

}  // namespace
}  // namespace lab
