/*
 * Runs the real PopupManager on the fixture's infrastructure root with small in-memory templates,
 * and follows popups from opening to destruction. Time moves only when a test steps frames or
 * advances the clock, so the slides can be examined halfway. The probe popups count their OnOpen
 * and OnClose calls in static members, which stay readable after the objects are gone. Tests hold
 * popups by Ref wherever they ask about them after a close.
 */
#include "infrastructure/popups/popup_manager.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/serial/asset_database.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/popup_layer.h"
#include "infrastructure/http/check_internet_connection_imp.h"
#include "infrastructure/infrastructure_root.h"
#include "infrastructure/popups/popup_loading_popup.h"
#include "infrastructure/popups/popup_message.h"
#include "infrastructure/popups/popup_test_fixture.h"

namespace lab {

// Popups of the tests' own, counting their opens and closes (the counts outlive the objects).
class Popup_Probe : public BasePopup {
  public:
    // Shared by all tests and by Popup_ProbeChild, so SetUp has to reset both counts.
    static inline int opened = 0;
    static inline int closed = 0;
    void OnOpen() override { ++opened; }
    void OnClose() override {
        ++closed;
        // The base call is what destroys the popup; counting alone would leave it under the layer.
        BasePopup::OnClose();
    }
    static void Describe(engine::Fields<Popup_Probe>& f) { f.Base<BasePopup>(); }
};
class Popup_ProbeChild : public Popup_Probe {
  public:
    static void Describe(engine::Fields<Popup_ProbeChild>& f) { f.Base<Popup_Probe>(); }
};
// Its template lacks the component.
class Popup_Bare : public BasePopup {};
// Has no template at all.
class Popup_Unlisted : public BasePopup {};

namespace {

// Builds a template with one root and one child. The component's popupContent names the child by
// its id, "content", which gives the slide something to move. An empty type leaves the root
// without components, so the manager's lookup on it finds nothing.
engine::Json ProbeTemplate(const std::string& name, const std::string& type) {
    engine::Json component = {{"type", type}, {"fields", {{"popupContent", "content"}}}};
    engine::Json root = {{"name", name},
                         {"children", engine::Json::array({{{"id", "content"}, {"name", "Content"}}})}};
    root["components"] = type.empty() ? engine::Json::array() : engine::Json::array({component});
    return {{"objects", engine::Json::array({root})}};
}

class PopupManagerTest : public testing::PopupTest {
  protected:
    void SetUp() override {
        Popup_Probe::opened = 0;
        Popup_Probe::closed = 0;
        auto& registry = engine::TypeRegistry::Get();
        registry.RegisterComponent<Popup_Probe>("Popup_Probe");
        registry.RegisterComponent<Popup_ProbeChild>("Popup_ProbeChild");
        auto& assets = engine::AssetDatabase::Get();
        assets.Add("templates/Popup_Probe",
                   std::make_shared<engine::Template>(ProbeTemplate("Popup_Probe", "Popup_Probe")));
        assets.Add("templates/Popup_ProbeChild",
                   std::make_shared<engine::Template>(ProbeTemplate("Popup_ProbeChild", "Popup_ProbeChild")));
        assets.Add("templates/Popup_Bare",
                   std::make_shared<engine::Template>(ProbeTemplate("Popup_Bare", "")));
        PopupTest::SetUp();
    }

    // Open tracked popups whose objects still exist.
    std::size_t Tracked() const {
        std::size_t alive = 0;
        // Dead handles can stay in the list until the next opening or removal, so its size may be
        // larger than this count.
        for (const auto& popup : Manager()._popups) alive += popup.IsAlive() ? 1 : 0;
        return alive;
    }
};

TEST_F(PopupManagerTest, RegistersWhenItAwakesAndWithdrawsWhenDestroyed) {
    EXPECT_EQ(manager.get(), static_cast<IPopupManager*>(root().GetComponent<PopupManager>()));

    // A second manager finds the place taken and, destroyed, leaves the first registered.
    auto& other = engine::GameObject::Create("OtherManager").AddComponent<PopupManager>();
    Step();
    engine::Object::Destroy(other.gameObject());
    Step();
    // OnDestroy withdraws the entry only when it points to the component being destroyed, so the
    // second manager's end changes nothing here.
    EXPECT_EQ(ServiceLocator::FindService<IPopupManager>(), manager);

    // A handle looked up before the manager is destroyed reads as absent afterwards.
    auto before = ServiceLocator::FindService<IPopupManager>();
    engine::Object::Destroy(root());
    Step();
    EXPECT_FALSE(ServiceLocator::IsServiceExist<IPopupManager>());
    EXPECT_FALSE(before);
    EXPECT_FALSE(manager);
    // The old handle must throw instead of calling into the destroyed manager.
    EXPECT_THROW(before->RemoveAllPopups(), engine::MissingReferenceError);
}

TEST_F(PopupManagerTest, OpensTheTemplateNamedAfterTheClassUnderThePopupLayer) {
    Popup_Message* first = manager->OpenPopup<Popup_Message>(true);
    Popup_Probe* second = manager->OpenPopup<Popup_Probe>(true);

    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject().name(), "Popup_Message");
    EXPECT_EQ(first->transform().parent(), &Layer());
    auto* layer = Layer().gameObject().GetComponent<engine::PopupLayer>();
    ASSERT_NE(layer, nullptr);
    // The popup opened last is on top, and the list below keeps the same opening order.
    EXPECT_EQ(layer->TopPopup(), &second->gameObject());
    ASSERT_EQ(Manager()._popups.size(), 2u);
    EXPECT_EQ(Manager()._popups[0].Get(), first);
    EXPECT_EQ(Manager()._popups[1].Get(), second);
}

TEST_F(PopupManagerTest, WithAnimationTheContentSlidesUpThenOnOpenRuns) {
    Popup_Probe* popup = manager->OpenPopup<Popup_Probe>(true);
    // The content is placed 2000 below its resting position at once, before any time has passed.
    EXPECT_FLOAT_EQ(ContentY(*popup), -2000.0f);

    Advance(0.25);
    // Halfway through an OutQuad ease three quarters of the way are done.
    EXPECT_NEAR(ContentY(*popup), -500.0f, 40.0f);
    EXPECT_EQ(Popup_Probe::opened, 0);

    // Brings the total to 0.52 seconds, just past the end of the half-second slide.
    Advance(0.27);
    EXPECT_FLOAT_EQ(ContentY(*popup), 0.0f);
    EXPECT_EQ(Popup_Probe::opened, 1);
}

TEST_F(PopupManagerTest, WithoutAnimationItShowsAtOnceAndOnOpenNeverRuns) {
    Popup_Probe* popup = manager->OpenPopup<Popup_Probe>(false);
    EXPECT_FLOAT_EQ(ContentY(*popup), 0.0f);
    Advance(2.0);
    EXPECT_FLOAT_EQ(ContentY(*popup), 0.0f);
    EXPECT_EQ(Popup_Probe::opened, 0);
}

TEST_F(PopupManagerTest, ClosingSlidesDownThenDestroysOnce) {
    // A Ref instead of a plain pointer, because the popup is destroyed within the test and is
    // asked about afterwards.
    engine::Ref<Popup_Probe> popup = manager->OpenPopup<Popup_Probe>(false);
    popup->ClosePopup();
    // Arrives while the first close is still sliding; the single OnClose counted at the end shows
    // that it has no further effect.
    popup->ClosePopup();
    Advance(0.25);
    // The way down runs from 0 to -2000 with the same easing, so at half time it has covered 0.75
    // * 2000 = 1500.
    EXPECT_NEAR(ContentY(*popup), -1500.0f, 40.0f);

    Advance(0.27);
    EXPECT_FALSE(popup.IsAlive());
    EXPECT_EQ(Popup_Probe::closed, 1);
}

TEST_F(PopupManagerTest, ClosingDuringTheOpeningSlideNeverRunsOnOpen) {
    engine::Ref<Popup_Probe> popup = manager->OpenPopup<Popup_Probe>(true);
    // Stops inside the half-second opening slide, with 0.3 seconds of it still to run.
    Advance(0.2);
    popup->ClosePopup();
    // Long enough for the rest of the opening as well as the closing slide, so a late OnOpen would
    // show in the count.
    Advance(1.0);
    EXPECT_FALSE(popup.IsAlive());
    EXPECT_EQ(Popup_Probe::opened, 0);
    EXPECT_EQ(Popup_Probe::closed, 1);
}

TEST_F(PopupManagerTest, OpeningTheConnectionDialogTwiceLeavesOne) {
    engine::Ref<Popup_NoInternet> first = manager->OpenPopup<Popup_NoInternet>(true);
    Advance(0.1);
    engine::Ref<Popup_NoInternet> second = manager->OpenPopup<Popup_NoInternet>(true);
    // The first dialog is still sliding away when the second opens, so both exist for a moment.
    EXPECT_TRUE(first->isClosing());

    Advance(1.0);
    EXPECT_FALSE(first.IsAlive());
    EXPECT_TRUE(second.IsAlive());
    EXPECT_EQ(engine::FindObjectsOfType<Popup_NoInternet>().size(), 1u);
    // The removal dropped the first handle before the second was added, so only the second is
    // tracked.
    EXPECT_EQ(Tracked(), 1u);
}

TEST_F(PopupManagerTest, RemovePopupClosesTheClassAndItsSubclassesOnly) {
    engine::Ref<Popup_Probe> probe = manager->OpenPopup<Popup_Probe>(true);
    engine::Ref<Popup_ProbeChild> child = manager->OpenPopup<Popup_ProbeChild>(true);
    engine::Ref<Popup_Message> message = manager->OpenPopup<Popup_Message>(true);

    manager->RemovePopup<Popup_Probe>();
    Advance(1.0);

    EXPECT_FALSE(probe.IsAlive());
    EXPECT_FALSE(child.IsAlive());
    EXPECT_TRUE(message.IsAlive());
    // The raw size is checked here, since the removed entries must have left the list and not
    // merely be dead in it.
    ASSERT_EQ(Manager()._popups.size(), 1u);
    EXPECT_EQ(Manager()._popups[0].Get(), message.Get());

    manager->RemoveAllPopups();
    // The list is emptied by the call itself; the popup's object lives on until its slide has
    // ended.
    EXPECT_TRUE(Manager()._popups.empty());
    Advance(1.0);
    EXPECT_FALSE(message.IsAlive());
    EXPECT_EQ(Layer().childCount(), 0);
}

TEST_F(PopupManagerTest, RemovingSkipsPopupsThatClosedThemselves) {
    engine::Ref<Popup_Probe> gone = manager->OpenPopup<Popup_Probe>(false);
    engine::Ref<Popup_Probe> leaving = manager->OpenPopup<Popup_Probe>(false);
    engine::Ref<Popup_Probe> open = manager->OpenPopup<Popup_Probe>(false);
    // Leaves a dead handle in the list, as nothing is opened or removed before the call under
    // test.
    gone->ClosePopup();
    Advance(1.0);
    ASSERT_FALSE(gone.IsAlive());
    // Destroyed this frame: still there until the frame ends.
    leaving->OnClose();
    // Taken after two closes, by gone and leaving, so the one more expected below can only come
    // from open.
    const int closedBefore = Popup_Probe::closed;
    engine::LogCapture log;

    manager->RemovePopup<Popup_Probe>();
    Advance(1.0);

    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
    EXPECT_EQ(Popup_Probe::closed, closedBefore + 1);
    EXPECT_FALSE(open.IsAlive());
    EXPECT_TRUE(Manager()._popups.empty());
}

TEST_F(PopupManagerTest, AMissingOrFaultyTemplateThrowsAndLeavesNothing) {
    // Fails while the template is being looked up, before any object is built.
    EXPECT_THROW(manager->OpenPopup<Popup_Unlisted>(true), PopupOpenError);
    // Fails after the root is built. The manager destroys that root immediately, which is why the
    // layer is empty below without a frame being stepped.
    EXPECT_THROW(manager->OpenPopup<Popup_Bare>(true), PopupOpenError);
    EXPECT_TRUE(Manager()._popups.empty());
    EXPECT_EQ(Layer().childCount(), 0);
}

TEST_F(PopupManagerTest, OneBackPressClosesExactlyTheClosablePopups) {
    engine::Ref<Popup_Message> message = manager->OpenPopup<Popup_Message>(true);
    engine::Ref<Popup_NoInternet> offline = manager->OpenPopup<Popup_NoInternet>(true);
    engine::Ref<Popup_Probe> sticky = manager->OpenPopup<Popup_Probe>(true);
    // Set by hand to show that the back key obeys the flag and not the class.
    sticky->isPopupCloseAble = false;
    engine::Ref<Popup_LoadingPopup> loading = manager->OpenPopup<Popup_LoadingPopup>(true);
    // Ten seconds is far beyond the 1.2 that pass before the checks, so the overlay's own timer
    // cannot affect them.
    loading->Setup(nullptr, 10.0f);
    ASSERT_FALSE(loading->isPopupCloseAble);
    // Lets the opening slides finish, so the press meets popups at rest.
    Advance(0.6);

    PressBack();
    Advance(0.6);

    EXPECT_FALSE(message.IsAlive());
    EXPECT_FALSE(offline.IsAlive());
    EXPECT_TRUE(sticky.IsAlive());
    EXPECT_TRUE(loading.IsAlive());

    // A popup opened after the press is not touched by it.
    engine::Ref<Popup_Message> later = manager->OpenPopup<Popup_Message>(true);
    Advance(1.0);
    EXPECT_TRUE(later.IsAlive());
}

TEST_F(PopupManagerTest, TheRootAndItsPopupsSurviveSceneLoads) {
    engine::Ref<Popup_Message> message = manager->OpenPopup<Popup_Message>(true);
    engine::SceneManager::LoadScene("Next", [](engine::Scene& scene) { scene.CreateObject("Screen"); });
    Step(2);
    ASSERT_EQ(engine::SceneManager::activeSceneName(), "Next");

    EXPECT_TRUE(message.IsAlive());
    EXPECT_EQ(ServiceLocator::FindService<IPopupManager>(), manager);
    // The first scene, built again, asks for the root again and gets the same one.
    EXPECT_EQ(&InfrastructureRoot::Create(), &root());
    // Asking for the root again must not add a second manager or a second connectivity watch.
    EXPECT_EQ(engine::FindObjectsOfType<PopupManager>().size(), 1u);
    EXPECT_EQ(engine::FindObjectsOfType<CheckInternetConnectionImp>().size(), 1u);
    EXPECT_NE(ServiceLocator::FindService<CheckInternetConnectionService>(), nullptr)
        << "the connectivity watch lives on the root too";
}

}  // namespace
}  // namespace lab
