/*
 * Tests the checklist, the guide text, the mission-complete panels and the goal panel by raising
 * the same static hub events that the running program uses. The fixtures build small object trees
 * in code, keep them inactive while references are wired, then activate them so that the
 * components subscribe. Tests then advance the engine's time by hand and read back texts, active
 * flags and alpha. Since the hubs reach every subscribed component, a test that builds several
 * managers in a loop destroys each one before the next round.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/serial/scene_document.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_driver.h"
#include "experiment_framework/hubs/audio_event_manager.h"
#include "experiment_framework/hubs/data_analytics_event_manager.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiment_framework/hud/goal_panel_manager.h"
#include "experiment_framework/hud/menu_scene.h"
#include "experiment_framework/hud/quest_complete_panel.h"
#include "experiment_framework/hud/quest_panels_manager.h"
#include "experiment_framework/view_mode/change_view_mode.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/data_manager.h"
#include "testing/lab_test.h"

namespace lab::framework {
namespace {

using engine::GameObject;
using engine::Text;

// Both descriptions are filled and differ, because the guide text is skipped when either is empty
// and a test must be able to tell which was picked.
std::shared_ptr<QuestObjectiveSO> Objective(std::string title, bool done = false, bool current = false) {
    auto o = std::make_shared<QuestObjectiveSO>();
    o->ObjectiveTitle = std::move(title);
    o->IsDone = done;
    o->IsCurrentObjective = current;
    o->DescriptionFor3D = "در نمای سه بعدی";
    o->DescriptionForAR = "در واقعیت افزوده";
    return o;
}

// Built objects are found by name, inactive ones too.
GameObject* Named(std::string_view name) {
    // The first match wins and null means none, so a test that builds the same names twice has to
    // destroy the first set.
    for (auto* t : engine::FindObjectsOfType<engine::Transform>(true))
        if (t->gameObject().name() == name) return &t->gameObject();
    return nullptr;
}

Text& Label(GameObject& parent, const char* name) {
    auto& o = GameObject::Create(name);
    o.transform().SetParent(&parent.transform());
    return o.AddComponent<Text>();
}

// Builds the checklist and panels without a scene file; the helpers return references so that
// tests can change single fields after wiring.
class QuestHudTest : public testing::LabTest {
  protected:
    // The store is fetched after SetupLayer has run. It comes from the same lookup as the
    // manager's own in OnEnable, so tests can seed and read what the manager uses.
    void SetUp() override {
        LabTest::SetUp();
        SetupLayer();
        store = ServiceLocator::FindService<IDataManager>();
    }

    // Wires the three references that Config writes to; the index only makes the object's name
    // distinct.
    QuestObjectiveUI& Row(int index) {
        auto& row = GameObject::Create("Row" + std::to_string(index));
        auto& ui = row.AddComponent<QuestObjectiveUI>();
        auto& checked = GameObject::Create("Checked");
        checked.transform().SetParent(&row.transform());
        ui.CheckedImage = &checked.AddComponent<engine::Image>();
        auto& todo = GameObject::Create("ToDo");
        todo.transform().SetParent(&row.transform());
        ui.ToDoImage = &todo.AddComponent<engine::Image>();
        ui.objectiveTitle = &Label(row, "Title");
        return ui;
    }

    // Builds a fully wired, inactive panel whose object name is what ShownPanel later reports.
    QuestCompletePanel& Panel(const char* name) {
        auto& o = GameObject::Create(name);
        o.SetActive(false);
        auto& panel = o.AddComponent<QuestCompletePanel>();
        panel.canvasGroup = &o.AddComponent<engine::CanvasGroup>();
        panel.missionDoneModeText = &Label(o, "Mode");
        // A starting text that shows whether ShowPanel left the label alone, as it does for the
        // Ganjeh mode.
        panel.missionDoneModeText->SetText("گنجه");
        panel.passedTimeText = &Label(o, "Time");
        panel.coinAmountText = &Label(o, "Coins");
        panel.gemAmountText = &Label(o, "Gems");
        panel.continueModesText = &Label(o, "Continue");
        panel.allModesComletedText = &Label(o, "AllDone");
        // The own amounts 7 and 3 differ from the figures in StoreMission, so a result reveals
        // which source it came from.
        panel.coinAmountValue = 7;
        panel.gemAmountValue = 3;
        auto& next = GameObject::Create("ContinueButton");
        next.transform().SetParent(&o.transform());
        panel.continueButton = &next.AddComponent<engine::Button>();
        auto& back = GameObject::Create("MenuButton");
        back.transform().SetParent(&o.transform());
        panel.returnToMenuButton = &back.AddComponent<engine::Button>();
        // Called by hand so that the buttons have their listeners while the panel object is still
        // inactive.
        panel.Awake();
        return panel;
    }

    QuestPanelsManager& Manager(int rows = 3) {
        auto& o = GameObject::Create("QuestPanels");
        // Inactive until all fields are set; the activation at the end is what lets OnEnable
        // subscribe a manager that is already complete.
        o.SetActive(false);
        auto& m = o.AddComponent<QuestPanelsManager>();
        for (int i = 0; i < rows; ++i) m.objectivesUI.push_back(&Row(i));
        m.guideText = &Label(o, "Guide");
        // The tween runs this long in each direction, so the text changes at 0.25 s and is back at
        // full size at 0.5 s.
        m.guideTextShowDelay = 0.25f;
        m.questCompletePanelLevel1 = &Panel("Level1");
        m.questCompletePanelLevel2 = &Panel("Level2");
        m.questCompletePanelLevel3 = &Panel("Level3");
        m.questCompletePanelRepeat = &Panel("Repeat");
        m.questCompletePanelGanjeh = &Panel("Ganjeh");
        o.SetActive(true);
        return m;
    }

    // Joins the visible marks into one word: an empty string means neither, and "checkedtodo"
    // would expose both showing at once.
    static std::string Marks(const QuestObjectiveUI& row) {
        return std::string(row.CheckedImage->gameObject().activeSelf() ? "checked" : "") +
               (row.ToDoImage->gameObject().activeSelf() ? "todo" : "");
    }

    // Returns the first active panel in level order, or "none". It dereferences all five
    // references, so it needs a manager built by Manager().
    static std::string ShownPanel(const QuestPanelsManager& m) {
        for (auto* p : {m.questCompletePanelLevel1.Get(), m.questCompletePanelLevel2.Get(),
                        m.questCompletePanelLevel3.Get(), m.questCompletePanelRepeat.Get(),
                        m.questCompletePanelGanjeh.Get()})
            if (p->gameObject().activeSelf()) return p->gameObject().name();
        return "none";
    }

    // There is deliberately an item for "ar" and "3d" but none for the cube, which exercises the
    // fallback to the panel's own coins.
    void StoreMission() {
        RetrieveMissionModel mission;
        mission.Items = {{.Type = "ar", .Coin = 10}, {.Type = "3d", .Coin = 20}};
        mission.TotalDiamond = 5;
        store->SetValue<CurrentMission>(std::make_shared<RetrieveMissionModel>(mission));
    }

    std::shared_ptr<IDataManager> store;
};

TEST_F(QuestHudTest, ChecklistRowsShowDoneCurrentAndNeitherWithTheStepTitle) {
    auto& m = Manager();
    auto quest = std::make_shared<QuestSO>();
    auto step = Objective("دما را بخوان", false, true);
    // Step counts go on one objective only: total 3 and current 1 must render as "3/1", while the
    // others, with no steps set, show the bare title.
    step->TotalSteps = 3;
    step->CurrentStep = 1;
    quest->Objectives = {Objective("لامپ را روشن کن", true), step, Objective("کلید را ببند")};
    // The event alone fills the list and renders it; no further call is needed before reading the
    // rows.
    QuestEventManager::InvokeQuestSOInitialize(quest);

    EXPECT_EQ(m.objectiveCount, 3);
    EXPECT_EQ(Marks(*m.objectivesUI[0]), "checked");
    EXPECT_EQ(Marks(*m.objectivesUI[1]), "todo");
    EXPECT_EQ(Marks(*m.objectivesUI[2]), "") << "neither done nor current shows neither mark";
    EXPECT_EQ(m.objectivesUI[1]->objectiveTitle->text(), "دما را بخوان  3/1") << "two spaces, total first";
    EXPECT_EQ(m.objectivesUI[2]->objectiveTitle->text(), "کلید را ببند");
}

// Two rows for three objectives: the extra one is left out instead of being read past the end of
// the row list.
TEST_F(QuestHudTest, MoreObjectivesThanRowsRenderTheRowsThereAreWithOneWarning) {
    auto& m = Manager(2);
    auto quest = std::make_shared<QuestSO>();
    quest->Objectives = {Objective("a", true), Objective("b"), Objective("c")};
    QuestEventManager::InvokeQuestSOInitialize(quest);
    // Renders a second time, so a count of one proves that the warning is not repeated with each
    // render.
    QuestEventManager::InvokeUpdateUiElements();
    EXPECT_EQ(Marks(*m.objectivesUI[0]), "checked");
    EXPECT_EQ(log().Count(engine::LogLevel::Warning, "rows for 3 objectives"), 1u);
}

// Each round starts from a known old text, so the test can see both that the text holds at first
// and that it changes later.
TEST_F(QuestHudTest, GuideTextSwapsAfterItsTweenAndARorCubeSelectTheARText) {
    struct Case {
        const char* why;
        bool ar, cube;
        const char* text;
    };
    const Case cases[] = {{"3D view", false, false, "در نمای سه بعدی"},
                          {"marker view", true, false, "در واقعیت افزوده"},
                          {"cube view", false, true, "در واقعیت افزوده"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto& m = Manager();
        m.guideText->SetText("قبلی");
        // Sent after the manager is enabled, because it learns the view only from these events.
        // Both flags are sent each round so that neither depends on an earlier case.
        EventManager::InvokeIsARMode(c.ar);
        EventManager::InvokeIsCubeARMode(c.cube);
        QuestEventManager::InvokeCurrentObjectiveChanged(Objective("x", false, true));
        // Time line with a 0.25 s half: at 0.2 s the old text is still shrinking, at 0.3 s the new
        // one is in place, and at 0.6 s the scale is back to 1.
        Advance(0.2);
        EXPECT_EQ(m.guideText->text(), "قبلی") << "the text holds while it shrinks";
        Advance(0.1);
        EXPECT_EQ(m.guideText->text(), c.text);
        Advance(0.3);
        EXPECT_FLOAT_EQ(m.guideText->gameObject().transform().localScale().x, 1.0f);
        // Removes this round's manager so that it does not react to the events of the next one.
        engine::Object::DestroyImmediate(m.gameObject());
    }
    auto& m = Manager();
    m.guideText->SetText("قبلی");
    // Only the AR text is missing, yet the guide must stay unchanged: the manager wants both
    // descriptions, whatever the view.
    auto bare = Objective("y");
    bare->DescriptionForAR.clear();
    QuestEventManager::InvokeCurrentObjectiveChanged(bare);
    // A null objective takes the other logging branch and must leave the text alone too.
    QuestEventManager::InvokeCurrentObjectiveChanged(nullptr);
    Advance(1);
    EXPECT_EQ(m.guideText->text(), "قبلی");
    EXPECT_TRUE(log().Contains("There are no description text"));
    EXPECT_TRUE(log().Contains("current objective is not set"));
}

// Follows one completion from the two events to the visible panel, its amounts and its labels,
// once per table row.
TEST_F(QuestHudTest, TheCompletionKindChoosesThePanelAndItsAmounts) {
    struct Case {
        QuestModeEnum mode;
        int count;
        bool mission;
        const char* panel;
        const char* coins;
        const char* gems;
        const char* modeText;
    };
    // A first completion takes its level from the count and its coins from the mission item:
    // Mode3D finds 20, ARMode finds 10, and CubeMode finds no item and shows the panel's 7 beside
    // the mission's 5 gems. Count 3 matches no level. Repeats and Ganjeh ignore the stored mission
    // and show 7 and 3, as does a first run without a mission.
    const Case cases[] = {
        {QuestModeEnum::Mode3D, 0, true, "Level1", "+20", "+5", "مأموریت در حالت سه بعدی انجام شد"},
        {QuestModeEnum::ARMode, 1, true, "Level2", "+10", "+5", "مأموریت در حالت واقعیت افزوده انجام شد"},
        {QuestModeEnum::CubeMode, 2, true, "Level3", "+7", "+5",
         "مأموریت در حالت واقعیت افزوده مکعبی انجام شد"},
        {QuestModeEnum::Mode3D, 3, true, "none", "", "", ""},
        {QuestModeEnum::Mode3DRepeat, 1, true, "Repeat", "+7", "+3", "مأموریت در حالت سه بعدی انجام شد"},
        {QuestModeEnum::FullyCompleteRepeat, 3, true, "Repeat", "+7", "+3",
         "تمام حالت ها با موفقیت انجام شده است"},
        {QuestModeEnum::Ganjeh, 0, false, "Ganjeh", "+7", "+3", "گنجه"},
        {QuestModeEnum::Mode3D, 0, false, "Level1", "+7", "+3", "مأموریت در حالت سه بعدی انجام شد"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ToString(c.mode)) + " after " + std::to_string(c.count));
        if (c.mission) StoreMission();
        auto& m = Manager();
        // Completion comes first because it only stores the mode, count and time; the show request
        // below reads them. The 75 seconds must come out as one minute.
        QuestEventManager::InvokeQuestIsComplete(c.mode, c.count, 75, nullptr);
        int endPanels = 0;
        // The listener captures a local by reference, so it is removed again before that local
        // goes out of scope.
        auto token = DataAnalyticsEventManager::ShowEndPanel.Add([&] { ++endPanels; });
        QuestEventManager::InvokeShowQuestCompeltePanel();
        DataAnalyticsEventManager::ShowEndPanel.Remove(token);
        EXPECT_EQ(ShownPanel(m), c.panel);
        // The analytics event and the feedback flag are expected in every row, even the one where
        // no panel shows.
        EXPECT_EQ(endPanels, 1);
        EXPECT_EQ(store->GetValue<CanShowFeedBackPopup>().Value, 1);
        // The row without a panel has no labels to compare.
        if (std::string(c.panel) != "none") {
            const auto* p = Named(c.panel)->GetComponent<QuestCompletePanel>();
            EXPECT_EQ(p->coinAmountText->text(), c.coins);
            EXPECT_EQ(p->gemAmountText->text(), c.gems);
            EXPECT_EQ(p->missionDoneModeText->text(), c.modeText);
            EXPECT_EQ(p->passedTimeText->text(), "1دقیقه");
            // The two closing labels exclude each other, and only the fully complete repeat shows
            // the "all modes" one.
            const bool all = c.mode == QuestModeEnum::FullyCompleteRepeat;
            EXPECT_EQ(p->allModesComletedText->gameObject().activeSelf(), all);
            EXPECT_EQ(p->continueModesText->gameObject().activeSelf(), !all);
        }
        // Named returns the first match, so leftovers from this round could be mistaken for the
        // next round's panels.
        for (auto* name : {"QuestPanels", "Level1", "Level2", "Level3", "Repeat", "Ganjeh"})
            engine::Object::DestroyImmediate(*Named(name));
        // The store outlives a round: a flag left at 1 would let the next check pass by itself,
        // and a mission left behind would feed the rows that expect none.
        store->SetValue<CanShowFeedBackPopup>(0);
        store->GetValue<CurrentMission>().SetValue(nullptr);
    }
}

// The switch stops the whole reaction, not just the panel, so the feedback flag must not be set
// either.
TEST_F(QuestHudTest, ASceneCanSwitchTheMissionCompletePanelsOff) {
    auto& m = Manager();
    m.canShowQuestCompletePanel = false;
    QuestEventManager::InvokeQuestIsComplete(QuestModeEnum::Ganjeh, 0, 5, nullptr);
    QuestEventManager::InvokeShowQuestCompeltePanel();
    EXPECT_EQ(ShownPanel(m), "none");
    EXPECT_NE(store->GetValue<CanShowFeedBackPopup>().Value, 1);
}

// The cases sit on the edges: 59.9 floors to 59 seconds, 61 drops its odd second, 3600 stays in
// minutes, and 0 still prints a number.
TEST_F(QuestHudTest, PassedTimeShowsMinutesOrElseSeconds) {
    const std::pair<float, const char*> cases[] = {
        {59.9f, "59ثانیه"}, {61, "1دقیقه"}, {3600, "60دقیقه"}, {0, "0ثانیه"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(QuestCompletePanel::PassedTimeText(seconds), text) << seconds;
}

// Presses both real buttons, so it covers the listeners added in Awake as well as the methods
// behind them.
TEST_F(QuestHudTest, ContinueHidesThePanelAndReturnLoadsTheMenuKeepingTheViewMode) {
    std::vector<std::string> analytics;
    DataAnalyticsEventManager::ClickOnContinues.Add([&] { analytics.push_back("continue"); });
    DataAnalyticsEventManager::ClickOnExit.Add([&] { analytics.push_back("exit"); });
    // An empty scene is registered under the menu's default name, so that the load has something
    // to open.
    engine::SceneManager::RegisterScene(ExperimentMenu::kDefaultScene, [](engine::Scene&) {});
    auto& panel = Panel("Level1");
    panel.ShowPanel(QuestModeEnum::ARMode, 10, 1, 1);
    // One second is longer than the default fade of half a second, so alpha must have reached 1.
    Advance(1);
    EXPECT_FLOAT_EQ(panel.canvasGroup->alpha(), 1.0f);
    ASSERT_TRUE(panel.continueButton->Press());
    EXPECT_FALSE(panel.gameObject().activeSelf());

    // Set to 1 before leaving, so the check after the load can tell a kept value from a reset one.
    ChangeViewMode::viewMode = 1;
    panel.ShowPanel(QuestModeEnum::ARMode, 10, 1, 1);
    Step();
    ASSERT_TRUE(panel.returnToMenuButton->Press());
    // The active scene is read one step after the press, once the load has had a frame to take
    // effect.
    Step();
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "ChooseExperienceB2C");
    EXPECT_EQ(ChangeViewMode::viewMode, 1) << "the next experiment opens in this run's view";
    // Exactly one entry per press, in order; a doubled listener would show up here.
    EXPECT_EQ(analytics, (std::vector<std::string>{"continue", "exit"}));
}

// Uses the real template in place of the hand-built panel, so a reference or path broken in the
// template's data fails here.
TEST_F(QuestHudTest, TheMissionCompleteTemplateIsWiredToItsPanel) {
    auto& hud = GameObject::Create("HUD");
    hud.AddComponent<engine::Canvas>();
    auto& root = engine::Templates::Instantiate("templates/hud/QuestCompletePanel", &hud.transform());
    auto* panel = root.GetComponent<QuestCompletePanel>();
    ASSERT_NE(panel, nullptr);
    // The template has to start hidden, since ShowPanel is what activates it.
    EXPECT_FALSE(root.activeSelf());
    // 61 seconds must read as one minute and 12 coins as "+12", which checks that each value
    // reaches its own label.
    panel->ShowPanel(QuestModeEnum::CubeMode, 61, 12, 4);
    Advance(1);
    EXPECT_EQ(engine::UiDriver::GetText("HUD/QuestCompletePanel/Content/ModeText"),
              "مأموریت در حالت واقعیت افزوده مکعبی انجام شد");
    EXPECT_EQ(engine::UiDriver::GetText("HUD/QuestCompletePanel/Content/PassedTime"), "1دقیقه");
    EXPECT_EQ(engine::UiDriver::GetText("HUD/QuestCompletePanel/Content/Coins"), "+12");
    // Clicks through the UI path, and on failure prints the driver's reason.
    const auto click = engine::UiDriver::Click("HUD/QuestCompletePanel/Content/Buttons/ContinueButton");
    ASSERT_TRUE(click.ok) << click.reason;
    EXPECT_FALSE(root.activeSelf());
}

// Records the hub events of the goal panel with their times, so a test can compare a whole
// sequence at once.
class GoalPanelTest : public QuestHudTest {
  protected:
    void SetUp() override {
        QuestHudTest::SetUp();
        QuestEventManager::GoalPanelStart.Add([this] { Mark("panel start"); });
        DataAnalyticsEventManager::ShowGoalPanel.Add([this] { Mark("analytics goal"); });
        // A null clip gets a mark of its own, so a narration event raised without a clip would
        // break the expected list.
        AudioEventManager::StartNarrationAudio.Add(
            [this](auto clip) { Mark(clip ? "narration" : "narration none"); });
        AudioEventManager::StopNarrationAudio.Add([this] { Mark("stop narration"); });
        QuestEventManager::ShowQuestCompeltePanel.Add([this] { Mark("complete panel"); });
    }
    // The test values are spaced out so that each stage lands on its own time: the panel at 1 s
    // and the narration at 3 s after completion.
    GoalPanelManager& Goal() {
        auto& o = GameObject::Create("GoalPanel");
        o.SetActive(false);
        auto& g = o.AddComponent<GoalPanelManager>();
        g.canvasGroup = &o.AddComponent<engine::CanvasGroup>();
        // Starts transparent, so a later alpha of 1 can only come from the panel being shown.
        g.canvasGroup->SetAlpha(0);
        g.delay = 1;
        g.DelayAnimation = 2;
        g.showHideDuraion = 0.5f;
        g.minuteText = &Label(o, "Minutes");
        g.secondsText = &Label(o, "Seconds");
        // Stands for a part of the HUD that must disappear while the goal panel is up and return
        // afterwards.
        auto& hidden = GameObject::Create("DownBar");
        g.objectsToDisableOnShow = {&hidden};
        auto& close = GameObject::Create("Close");
        close.transform().SetParent(&o.transform());
        g.closeButton = &close.AddComponent<engine::Button>();
        o.SetActive(true);
        return g;
    }
    // Times count from the last Complete call, so an entry reads like "3.0 narration" however long
    // the test has already run.
    void Mark(const std::string& what) {
        char at[16];
        // Tenths: the frame a wait resolves in may lie a frame past its due time.
        std::snprintf(at, sizeof at, "%.1f ", engine::Time::time() - start);
        events.push_back(at + what);
    }
    // Restarts the clock just before the event; the tests call this instead of raising the event
    // themselves.
    void Complete(std::shared_ptr<engine::AudioClip> goal) {
        start = engine::Time::time();
        QuestEventManager::InvokeQuestIsComplete(QuestModeEnum::Mode3D, 0, 10, std::move(goal));
    }
    double start = 0;
    std::vector<std::string> events;
};

// Checks both sides of each moment, so a stage that comes too early fails as well as one that
// comes too late.
TEST_F(GoalPanelTest, AFiveSecondNarrationRunsPanelNarrationTimerHideAndTheRequestOnTime) {
    auto& g = Goal();
    Complete(engine::AudioClip::Create("goal", 5));
    // Stops just short of the 1 s delay; the next 0.01 s carries the time across it.
    Advance(0.995);
    EXPECT_FLOAT_EQ(g.canvasGroup->alpha(), 0.0f);
    Advance(0.01);
    EXPECT_FLOAT_EQ(g.canvasGroup->alpha(), 1.0f) << "the panel shows at 1 s";
    EXPECT_FALSE(Named("DownBar")->activeSelf());
    // Now at 6.005 s, about five seconds after the panel appeared, the timer has to read 00 and
    // 05.
    Advance(5.0);
    EXPECT_EQ(g.secondsText->text(), "05") << "the timer reaches the clip's length";
    EXPECT_EQ(g.minuteText->text(), "00");
    // Brings the clock to 9.505 s, past the final request at 9.0, by which time the hidden object
    // must be active again.
    Advance(3.5);
    EXPECT_TRUE(Named("DownBar")->activeSelf());
    EXPECT_EQ(events, (std::vector<std::string>{"1.0 panel start", "1.0 analytics goal", "3.0 narration",
                                                "9.0 complete panel"}));
}

// With a null clip the start events still come, but no narration event follows, and the completion
// request arrives at 1.3 s.
TEST_F(GoalPanelTest, WithoutNarrationTheRequestComesShortlyAfterTheDelayAndNoPanelShows) {
    auto& g = Goal();
    Complete(nullptr);
    Advance(2);
    EXPECT_FLOAT_EQ(g.canvasGroup->alpha(), 0.0f);
    EXPECT_EQ(events,
              (std::vector<std::string>{"1.0 panel start", "1.0 analytics goal", "1.3 complete panel"}));
}

// In both cases the full wait runs out after the close, which would expose a second completion
// request.
TEST_F(GoalPanelTest, CloseRequestsThePanelOnceAndAnEarlyCloseStillLetsTheNarrationStart) {
    struct Case {
        double closeAt;
        std::vector<std::string> events;
    };
    // Closing at 4.0 s falls after the narration start at 3.0. Closing at 2.0 s falls before it,
    // so the stop is recorded first and the narration still follows at its usual time.
    const Case cases[] = {
        {4.0,
         {"1.0 panel start", "1.0 analytics goal", "3.0 narration", "4.0 stop narration",
          "4.0 complete panel"}},
        {2.0,
         {"1.0 panel start", "1.0 analytics goal", "2.0 stop narration", "2.0 complete panel",
          "3.0 narration"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("closed at " + std::to_string(c.closeAt));
        // The recorder belongs to the fixture and is shared by both rounds, so it is emptied
        // before each.
        events.clear();
        auto& g = Goal();
        Complete(engine::AudioClip::Create("goal", 5));
        Advance(c.closeAt);
        ASSERT_TRUE(g.closeButton->Press());
        // Runs well past 9 s, when an unclosed panel would have made its own request.
        Advance(10);
        EXPECT_EQ(events, c.events);
        engine::Object::DestroyImmediate(g.gameObject());
    }
}

}  // namespace
}  // namespace lab::framework
