// The menu pager: each page's lifecycle as a table of journal lines, the slide, the tabs, page
// requests over the bus, the first page at scene start and the coming-soon dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/testing/journal.h"
#include "engine/ui/ui_driver.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/popups/i_popup_manager.h"
#include "infrastructure/popups/popup_message.h"
#include "infrastructure/service_locator.h"
#include "menus/navigation/menu_events.h"
#include "menus/navigation/page_navigation_controller.h"
#include "testing/lab_test.h"

namespace lab {
namespace {

using engine::testing::TakeJournal;
using Lines = std::vector<std::string>;

// Writes each lifecycle call to the shared journal as the object's name and the step, such as
// "Home.PreLoadPage". Calls on different pages land in one list, so a test can compare their order
// across pages.
class JournalPage : public SingelPageController {
  public:
    void PreLoadPage() override { Write("PreLoadPage"); }
    void LoadPage() override { Write("LoadPage"); }
    void PreExitPage() override { Write("PreExitPage"); }
    void ExitPage() override { Write("ExitPage"); }

  private:
    void Write(const char* step) { engine::testing::Journal().push_back(gameObject().name() + "." + step); }
};

// Builds pagers in code and moves time by hand, so a test can look at the state before, during and
// after a slide. TakeJournal also empties the journal, so each expectation covers just the calls
// since the previous take.
class PagerTest : public testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        SetupLayer();
    }

    // A strip of pages 1000 apart ("" leaves that slot empty) with one tab per page, built inactive
    // so the pager's fields are set before it is enabled.
    PageNavigationController& Build(const std::vector<std::string>& pages, bool useEvent = true) {
        engine::GameObject& strip = engine::GameObject::Create("Strip");
        strip.SetActive(false);
        auto& pager = strip.AddComponent<PageNavigationController>();
        // OnEnable reads this flag when the strip is activated below. Setting it after that would
        // not change whether the pager listens to the bus.
        pager.useEvent = useEvent;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            if (pages[i].empty()) {
                // The slot still takes up an index, so the pages after it keep their number and
                // their place: in {"Home", "", "Badges"} Badges is page 2 at x 2000.
                pager.list.emplace_back();
            } else {
                engine::GameObject& page = engine::GameObject::Create(pages[i], strip);
                page.transform().SetLocalPosition({1000.0f * static_cast<float>(i), 0, 0});
                pager.list.emplace_back(page.AddComponent<JournalPage>());
            }
            engine::GameObject& tab = engine::GameObject::Create("Tab" + std::to_string(i));
            auto& item = tab.AddComponent<NavigationItems>();
            item.SeletecObject = &engine::GameObject::Create("Selected", tab);
            item.UnSeleccObject = &engine::GameObject::Create("Unselected", tab);
            item.pageIndex = static_cast<int>(i);
            item.pageNavigationController = &pager;
            pager.navigationItems.emplace_back(item);
        }
        strip.SetActive(true);
        // Gives the pager a frame for its Start, which sets the current index to 0. The journal is
        // then emptied so that tests begin with a blank one.
        Step();
        TakeJournal();
        return pager;
    }

    // A tab counts only if its selected object is on and its unselected one is off. A tab showing
    // both or neither is left out, so comparing with a one-element list also checks that the other
    // tabs were switched back.
    static std::vector<int> SelectedTabs(const PageNavigationController& pager) {
        std::vector<int> selected;
        for (const auto& tab : pager.navigationItems)
            if (tab->SeletecObject->activeSelf() && !tab->UnSeleccObject->activeSelf())
                selected.push_back(tab->pageIndex);
        return selected;
    }

    static float StripX(const PageNavigationController& pager) { return pager.transform().localPosition().x; }

    static void Propagate(const IEvent& e) { ServiceLocator::FindService<IEventManager>()->Propagate(e); }
};

// After Build the current index is already 0, so ChangePage(0) takes its reload branch: both calls
// happen at once and no tween starts. A second passes, longer than a slide, to show that no late
// ExitPage follows, and _prevPage keeps its -1.
TEST_F(PagerTest, TheCurrentPageLoadsAgainWithoutASlide) {
    PageNavigationController& pager = Build({"Home", "Board"});
    pager.ChangePage(0);
    EXPECT_EQ(TakeJournal(), (Lines{"Home.PreLoadPage", "Home.LoadPage"}));
    Advance(1.0);
    EXPECT_EQ(TakeJournal(), Lines{});
    EXPECT_EQ(StripX(pager), 0.0f);
    EXPECT_EQ(pager._prevPage, -1);
}

// The pre-steps and the tabs change inside ChangePage itself, LoadPage waits for the tween's first
// frame and ExitPage for its end. The checks at 0.45 and a further 0.1 seconds bracket that end.
// Badges lies at 2000, so the strip stops at -2000.
TEST_F(PagerTest, AChangeRunsTheLifecycleAroundTheSlide) {
    PageNavigationController& pager = Build({"Home", "Board", "Badges"});
    pager.ChangePage(2);
    EXPECT_EQ(TakeJournal(), (Lines{"Home.PreExitPage", "Badges.PreLoadPage"}));
    EXPECT_EQ(SelectedTabs(pager), std::vector<int>{2});
    Step();
    EXPECT_EQ(TakeJournal(), Lines{"Badges.LoadPage"}) << "LoadPage comes as the slide starts";
    Advance(0.45);
    EXPECT_EQ(TakeJournal(), Lines{});
    Advance(0.1);
    EXPECT_EQ(TakeJournal(), Lines{"Home.ExitPage"});
    EXPECT_FLOAT_EQ(StripX(pager), -2000.0f);
    EXPECT_EQ(pager._prevPage, 0);
    EXPECT_EQ(pager._currentIndex, 2);
    // These lines are logged before the index moves on, so _currentIndex still reads 0 although
    // page 2 was asked for.
    const std::vector<std::string> expectedLog{"_prevPage0", "_currentIndex0", "_currentIndexTypeint",
                                               "ListSize3"};
    for (const std::string& line : expectedLog) EXPECT_TRUE(log().Contains(line)) << line;
}

// At 0.2 seconds the slide to Board is still running. The second change kills it without
// completion, so Home.ExitPage is missing from the journal. Board has become the previous page by
// then and gets its exit when the slide to Closet ends at -3000.
TEST_F(PagerTest, ASecondChangeWithinTheSlideStopsTheFirstWithoutItsExit) {
    PageNavigationController& pager = Build({"Home", "Board", "Badges", "Closet"});
    pager.ChangePage(1);
    Advance(0.2);
    pager.ChangePage(3);
    Advance(1.0);
    EXPECT_EQ(TakeJournal(),
              (Lines{"Home.PreExitPage", "Board.PreLoadPage", "Board.LoadPage", "Board.PreExitPage",
                     "Closet.PreLoadPage", "Closet.LoadPage", "Board.ExitPage"}));
    EXPECT_FLOAT_EQ(StripX(pager), -3000.0f);
    EXPECT_EQ(SelectedTabs(pager), std::vector<int>{3});
}

// Indexes 7 and -1 are refused, but 1 is inside the list and becomes current although its slot is
// empty. The tween then runs from 0 to 0, and its completion still gives Home its ExitPage.
// Leaving the empty slot for page 2 writes no exit lines.
TEST_F(PagerTest, PagesOutsideTheListAndEmptySlotsAreSkipped) {
    PageNavigationController& pager = Build({"Home", "", "Badges"});
    pager.ChangePage(7);
    pager.ChangePage(-1);
    EXPECT_EQ(pager._currentIndex, 0) << "an index outside the list is ignored";
    pager.ChangePage(1);
    Advance(0.6);
    EXPECT_EQ(TakeJournal(), (Lines{"Home.PreExitPage", "Home.ExitPage"}));
    EXPECT_EQ(SelectedTabs(pager), std::vector<int>{1});
    EXPECT_EQ(StripX(pager), 0.0f) << "an empty slot has no place to slide to";
    pager.ChangePage(2);
    Advance(0.6);
    EXPECT_EQ(TakeJournal(), (Lines{"Badges.PreLoadPage", "Badges.LoadPage"}));
    EXPECT_FLOAT_EQ(StripX(pager), -2000.0f);
}

// No time has to pass before the checks, because the index and the tabs are set before the slide
// begins.
TEST_F(PagerTest, ATabOpensItsPage) {
    PageNavigationController& pager = Build({"Home", "Board"});
    pager.navigationItems[1]->SelectedPage();
    EXPECT_EQ(pager._currentIndex, 1);
    EXPECT_EQ(SelectedTabs(pager), std::vector<int>{1});
}

// Each case starts on page 2 with a popup open, so a served request shows in two ways: the index
// and the closed popup. For Achievements the index is 2 before and after, and the closed popup is
// what tells it from an ignored request. Courses would also fall outside the five pages, but the
// popup that survives shows the refusal comes before any popup is closed.
TEST_F(PagerTest, OnlyAPageRequestWithBaseZeroForAPagerPageIsServed) {
    struct Case {
        int pageBase;
        PageType type;
        int page;  // -1: ignored, the popup stays open
        const char* why;
    };
    const std::vector<Case> cases{
        {-1, PageType::Karname, -1, "a request without a base"},
        {0, PageType::Home, 0, "home"},
        {0, PageType::Leaderboard, 1, "leader board"},
        {0, PageType::Achievements, 2, "achievements"},
        {0, PageType::Ganje, 3, "study closet"},
        {0, PageType::Karname, 4, "report card, as a level-popup link asks"},
        {0, PageType::Courses, -1, "courses have no page"},
        {0, PageType::Update, -1, "updates have no page"},
        {1, PageType::Leaderboard, -1, "another base"},
    };
    for (const Case& c : cases) {
        PageNavigationController& pager = Build({"Home", "Board", "Badges", "Closet", "Card"});
        pager.ChangePage(2);
        Advance(0.6);
        auto popups = ServiceLocator::FindService<IPopupManager>();
        engine::Ref<Popup_Message> popup = popups->OpenPopup<Popup_Message>(false);
        popup->Setup("t", "m", nullptr, nullptr, "", "");
        Propagate(PageChangeEvent(c.type, c.pageBase));
        Advance(0.6);
        if (c.page < 0) {
            EXPECT_EQ(pager._currentIndex, 2) << c.why;
            EXPECT_TRUE(popup.IsAlive()) << c.why;
        } else {
            EXPECT_EQ(pager._currentIndex, c.page) << c.why;
            EXPECT_FLOAT_EQ(StripX(pager), -1000.0f * static_cast<float>(c.page)) << c.why;
            EXPECT_FALSE(popup.IsAlive()) << c.why << ": the popups close first";
        }
        // Ignored requests leave their popup open, so it is removed here. The pager is destroyed
        // too, or it would still hear the next case's request beside the new pager.
        popups->RemoveAllPopups();
        engine::Object::Destroy(pager.gameObject());
        Step();
    }
}

// With the flag off OnEnable does not subscribe, so a request that would otherwise be served
// leaves the index at 0.
TEST_F(PagerTest, APagerWithoutUseEventIgnoresTheBus) {
    PageNavigationController& pager = Build({"Home", "Board"}, false);
    Propagate(PageChangeEvent(PageType::Leaderboard, 0));
    EXPECT_EQ(pager._currentIndex, 0);
}

// With nothing remembered the checker asks for page 0, which is already current, so Home is loaded
// without a slide. With "Kidney" remembered it asks for page 3, and Home goes through a full exit,
// ending within the 0.6 seconds.
TEST_F(PagerTest, TheCheckerOpensTheClosetOnlyWhileAnItemIsRemembered) {
    for (const std::string stored : {"", "Kidney"}) {
        ServiceLocator::FindService<IDataManager>()->SetValue<SelectedGanjehID>(stored);
        PageNavigationController& pager = Build({"Home", "Board", "Badges", "Closet", "Card"});
        // The checker is made after the pager, so it starts after it.
        auto& checker = engine::GameObject::Create("Checker").AddComponent<ChooseExperimentChecker>();
        checker.PageNavigationController = &pager;
        Advance(0.6);
        const bool closet = !stored.empty();
        EXPECT_EQ(pager._currentIndex, closet ? 3 : 0) << stored;
        EXPECT_TRUE(log().Contains(closet ? "ShowGanjeh" : "ShowExperiment"));
        EXPECT_EQ(TakeJournal(), closet ? (Lines{"Home.PreExitPage", "Closet.PreLoadPage", "Closet.LoadPage",
                                                 "Home.ExitPage"})
                                        : (Lines{"Home.PreLoadPage", "Home.LoadPage"}));
        // Both objects go before the next round, so the second stored value meets a fresh pager at
        // index 0 and a checker whose Start has not run.
        engine::Object::Destroy(pager.gameObject());
        engine::Object::Destroy(checker.gameObject());
        Step();
    }
}

// ShowCommingSoon passes an empty function for the button, so the popup closing after the click is
// the popup's own doing. The missing cancel label shows that the second button is not drawn.
TEST_F(PagerTest, ComingSoonShowsOneButtonThatCloses) {
    engine::GameObject::Create("Soon").AddComponent<CommingSoon>().ShowCommingSoon();
    Advance(0.6);
    const std::string screen = engine::UiDriver::Snapshot({true});
    EXPECT_NE(screen.find("به زودی"), std::string::npos) << screen;
    EXPECT_NE(screen.find("این بخش در نسخه های اتی اضافه خواهد شد"), std::string::npos) << screen;
    EXPECT_NE(screen.find("button \"متوجه شدم\""), std::string::npos) << screen;
    EXPECT_EQ(screen.find("انصراف"), std::string::npos) << "one button only:\n" << screen;
    ASSERT_TRUE(engine::UiDriver::Click("متوجه شدم"));
    Advance(0.6);
    EXPECT_EQ(engine::UiDriver::FindByPath("Popup_Message"), nullptr);
}

}  // namespace
}  // namespace lab
