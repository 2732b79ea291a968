// The heads-up display as scenes place it (the portrait canvas template with its panels, down bar,
// goal panel, mission-complete panels and back panel), the landscape canvas, and the way back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ar/image_target_observer.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/serial/scene_document.h"
#include "engine/ui/ui_driver.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiment_framework/hud/back_panel.h"
#include "experiment_framework/hud/landscape_experiment_canvas.h"
#include "experiment_framework/hud/menu_scene.h"
#include "experiment_framework/hud/panel_base.h"
#include "experiment_framework/hud/panel_fixture.h"
#include "experiment_framework/view_mode/change_view_mode.h"
#include "testing/lab_test.h"

namespace lab::framework {
namespace {

using engine::GameObject;
using engine::UiDriver;

// Both description texts are the same for each objective built here; the 3D one is what the guide
// panel is later expected to display.
std::shared_ptr<QuestObjectiveSO> Objective(std::string title, bool current) {
    auto o = std::make_shared<QuestObjectiveSO>();
    o->ObjectiveTitle = std::move(title);
    o->IsCurrentObjective = current;
    o->DescriptionFor3D = "بشر را روی پایه بگذار";
    o->DescriptionForAR = "بشر را با دوربین بردار";
    return o;
}

// A path that finds nothing counts as not shown, so a false result covers both a hidden object and
// an absent one. The check uses activeInHierarchy, so an inactive parent also makes its children
// not shown.
bool Shown(std::string_view path) {
    auto* o = UiDriver::FindByPath(path);
    return o != nullptr && o->activeInHierarchy();
}

class HudTemplatesTest : public testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        SetupLayer();
        // The menu scene is registered with an empty builder, so the way back has a scene to load
        // by name without the contents of a real menu.
        engine::SceneManager::RegisterScene(ExperimentMenu::kDefaultScene, [](engine::Scene&) {});
    }
};

// One session is played from start to end, and each step builds on the state left by the one
// before: the guide opened here is what the checklist later closes, so the blocks can't be
// reordered freely.
TEST_F(HudTemplatesTest, ThePortraitHudTemplateFollowsTheQuestAndLeadsBackToTheMenu) {
    engine::Templates::Instantiate("templates/hud/NewExperimentCanvas");
    Step();
    const std::string hud = "ExperimentHud/";

    auto quest = std::make_shared<QuestSO>();
    quest->Objectives = {Objective("بشر", true), Objective("دماسنج", false)};
    QuestEventManager::InvokeQuestSOInitialize(quest);
    EXPECT_FALSE(Shown(hud + "ChecklistPanel/Panel")) << "the checklist stays closed until asked";
    EXPECT_EQ(UiDriver::GetText(hud + "ChecklistPanel/Panel/Row0/Title"), "بشر");
    // Two objectives use Row0 and Row1 and leave Row2 off. The rows are checked with activeSelf
    // because the panel around them is still closed, which would make Shown false for all of them.
    EXPECT_TRUE(UiDriver::FindByPath(hud + "ChecklistPanel/Panel/Row1")->activeSelf());
    EXPECT_FALSE(UiDriver::FindByPath(hud + "ChecklistPanel/Panel/Row2")->activeSelf())
        << "rows past the objectives stay as the template has them";
    EXPECT_TRUE(UiDriver::FindByPath(hud + "ChecklistPanel/Panel/Row0/ToDo")->activeSelf());

    QuestEventManager::InvokeCurrentObjectiveChanged(quest->Objectives[0]);
    // Opening takes 0.5 s of delay plus a 0.5 s tween, so the panel stands at full height after
    // 1.0 s; 1.1 s leaves a small margin.
    Advance(1.1);
    EXPECT_TRUE(Shown(hud + "GuidePanel/Panel")) << "in 3D the guide opens for each objective";
    EXPECT_EQ(UiDriver::GetText(hud + "GuidePanel/Panel/GuideText"), "بشر را روی پایه بگذار");

    // The click toggles the checklist, which is closed and therefore shows. Its OnShow makes the
    // canvas hide the guide, whose 0.5 s closing tween also ends within the 1.1 s allowed below.
    auto click = UiDriver::Click(hud + "DownBar/ChecklistButton");
    ASSERT_TRUE(click.ok) << click.reason;
    Advance(1.1);
    EXPECT_TRUE(Shown(hud + "ChecklistPanel/Panel"));
    EXPECT_FALSE(Shown(hud + "GuidePanel/Panel")) << "the checklist hides the guide";

    // 61 seconds is one whole minute and one second over, and the text expected below gives just
    // the minute. The null clip means the completion panel has to appear without a goal narration.
    QuestEventManager::InvokeQuestIsComplete(QuestModeEnum::Mode3D, 0, 61, nullptr);
    Advance(1.5);
    EXPECT_TRUE(Shown(hud + "QuestCompletePanelLevel1"));
    EXPECT_FALSE(Shown(hud + "QuestCompletePanelLevel2"));
    EXPECT_EQ(UiDriver::GetText(hud + "QuestCompletePanelLevel1/Content/ModeText"),
              "مأموریت در حالت سه بعدی انجام شد");
    EXPECT_EQ(UiDriver::GetText(hud + "QuestCompletePanelLevel1/Content/PassedTime"), "1دقیقه");
    click = UiDriver::Click(hud + "QuestCompletePanelLevel1/Content/Buttons/ContinueButton");
    ASSERT_TRUE(click.ok) << click.reason;

    // Set to a value other than 0 first, so that the last check proves a reset by the way back and
    // the check after continue proves that continue leaves the mode alone.
    ChangeViewMode::viewMode = 1;
    click = UiDriver::Click(hud + "BackButton");
    ASSERT_TRUE(click.ok) << click.reason;
    EXPECT_TRUE(Shown(hud + "BackPanel/Dialog"));
    click = UiDriver::Click(hud + "BackPanel/Dialog/Content/Buttons/ContinueButton");
    ASSERT_TRUE(click.ok) << click.reason;
    EXPECT_FALSE(Shown(hud + "BackPanel/Dialog")) << "continue only closes the panel";
    EXPECT_EQ(ChangeViewMode::viewMode, 1);

    // Continue closed the dialog, so it has to be opened again before its back button can be
    // clicked.
    ASSERT_TRUE(UiDriver::Click(hud + "BackButton").ok);
    click = UiDriver::Click(hud + "BackPanel/Dialog/Content/Buttons/BackButton");
    ASSERT_TRUE(click.ok) << click.reason;
    Step();
    EXPECT_EQ(engine::SceneManager::activeSceneName(), ExperimentMenu::kDefaultScene);
    EXPECT_EQ(ChangeViewMode::viewMode, 0) << "leaving this way opens the next experiment in 3D";
}

TEST_F(HudTemplatesTest, TheBrowserBackPanelStaysInTheExperiment) {
    auto& o = GameObject::Create("Back");
    auto& panel = o.AddComponent<BackPanelWebGL>();
    panel.backPanelObject = &GameObject::Create("Confirm");
    panel.Show();
    EXPECT_TRUE(panel.backPanelObject->activeSelf());
    // The name is read before the call, so the test holds whatever scene it happens to start in.
    const auto scene = engine::SceneManager::activeSceneName();
    panel.BackToMenu();
    // Two steps give a scene change that was merely queued the time to show itself before the name
    // is compared.
    Step(2);
    EXPECT_EQ(engine::SceneManager::activeSceneName(), scene);
}

class LandscapeCanvasTest : public testing::LabTest, public PanelModules {
  protected:
    LandscapeExperimentCanvas& Canvas() {
        auto& o = GameObject::Create("Canvas");
        // The object stays inactive while its references are filled in, so that Awake and OnEnable
        // run on a configured canvas when it is switched on.
        o.SetActive(false);
        auto& c = o.AddComponent<LandscapeExperimentCanvas>();
        c.pointer = &GameObject::Create("Pointer");
        c.panRotatePanel = &GameObject::Create("PanRotate");
        c.guidPanelModule = guide;
        c.checklistPanelModule = checklist;
        c.controllerPanelModule = controller;
        o.SetActive(true);
        return c;
    }
};

TEST_F(LandscapeCanvasTest, KeepsOnePanelPerModuleAndShowingOneHidesWhatItLists) {
    auto& canvas = Canvas();
    // The guide lists the checklist module, so showing the guide must close the checklist. The
    // checklist lists nothing and leaves the guide as it is.
    auto& guidePanel = MakePanel<GuidePanel>(canvas, guide, {checklist});
    auto& checklistPanel = MakePanel<ChackListPanel>(canvas, checklist);
    MakePanel<ChackListPanel>(canvas, checklist);
    EXPECT_EQ(canvas.panels().size(), 2u) << "a second checklist is ignored";
    Step();

    // The checklist is opened in full first; otherwise its being inactive at the end would prove
    // nothing about the guide's effect on it.
    checklistPanel.Show();
    Advance(1.1);
    guidePanel.Show();
    Advance(1.1);
    EXPECT_TRUE(guidePanel.panel->activeSelf());
    EXPECT_FALSE(checklistPanel.panel->activeSelf());

    // Disabling runs OnDisable, which unregisters the panel, so Find no longer has a match for the
    // guide module.
    guidePanel.SetEnabled(false);
    EXPECT_EQ(canvas.Find(guide), nullptr) << "a disabled panel leaves the registry";
}

TEST_F(LandscapeCanvasTest, InAugmentedRealityThePanelsWaitForAMarker) {
    struct Case {
        const char* what;
        // Holding the event as a function pointer lets both augmented reality signals go through
        // the same steps and expectations.
        void (*raise)(bool);
    };
    const Case cases[] = {{"marker or markerless", &EventManager::InvokeIsARMode},
                          {"cube", &EventManager::InvokeIsCubeARMode}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The observer must exist before the canvas, because the canvas subscribes to observers
        // once, in Awake. It is made inactive to prove that the search includes inactive objects.
        auto& observer = GameObject::Create("Marker").AddComponent<engine::ImageTargetObserver>();
        observer.gameObject().SetActive(false);
        auto& canvas = Canvas();
        auto& guidePanel = MakePanel<GuidePanel>(canvas, guide);
        auto& checklistPanel = MakePanel<ChackListPanel>(canvas, checklist);
        auto& controllerPanel = MakePanel<ControllerPanelNew>(canvas, controller);
        Step();
        // Switched on directly rather than through Show, so there is an open panel to hide without
        // waiting for an opening tween.
        checklistPanel.panel->SetActive(true);

        c.raise(false);
        EXPECT_TRUE(canvas.panRotatePanel->activeSelf()) << "a false value changes nothing";
        // No time is advanced before the checks below, so a closing tween of half a second would
        // fail them; the panel has to go inactive within the call.
        c.raise(true);
        EXPECT_FALSE(canvas.panRotatePanel->activeSelf());
        EXPECT_FALSE(checklistPanel.panel->activeSelf()) << "hidden at once";

        observer.OnTargetFound.Invoke();
        Advance(1.1);
        EXPECT_TRUE(canvas.panRotatePanel->activeSelf());
        EXPECT_FALSE(canvas.pointer->activeSelf()) << "the landscape pointer is off unless asked";
        for (PanelBase* p : std::initializer_list<PanelBase*>{&guidePanel, &checklistPanel, &controllerPanel})
            EXPECT_TRUE(p->panel->activeSelf());
        // Both objects go before the next case, so that the old canvas doesn't react to the second
        // event and the new canvas doesn't find the old observer.
        engine::Object::DestroyImmediate(canvas.gameObject());
        engine::Object::DestroyImmediate(observer.gameObject());
    }
}

}  // namespace
}  // namespace lab::framework
