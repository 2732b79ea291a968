/*
 * Checks the experiment canvases and their panels by pressing buttons, flipping toggles and
 * raising hub events, then reading object states and what was reported. The fixture builds a
 * canvas with its three module buttons, and each test adds the panels it needs. Time moves only
 * when a test calls Step or Advance, so animated results are read after an explicit wait.
 * Components that read their fields on activation are built on an inactive object, which is
 * activated once the fields are set.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ar/image_target_observer.h"
#include "engine/core/object.h"
#include "engine/ui/toggle.h"
#include "experiment_framework/hubs/data_analytics_event_manager.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiment_framework/hud/controller_panel.h"
#include "experiment_framework/hud/new_experiment_canvas.h"
#include "experiment_framework/hud/panel_base.h"
#include "experiment_framework/hud/panel_fixture.h"
#include "testing/lab_test.h"

namespace lab::framework {
namespace {

using engine::GameObject;

class ExperimentCanvasTest : public testing::LabTest, public PanelModules {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        // Collects the module number of each report in order, so a test can compare a whole run of
        // presses at once.
        DataAnalyticsEventManager::ModePanelChanged.Add(
            [this](ActivePanelButtonMod m) { reported.push_back(static_cast<int>(m)); });
    }

    engine::Button& NewButton(const char* name) {
        return GameObject::Create(name).AddComponent<engine::Button>();
    }

    NewExperimentCanvas& Canvas() {
        auto& o = GameObject::Create("Canvas");
        // Kept inactive while the fields are filled, so that the canvas does not start up with its
        // buttons and modules missing.
        o.SetActive(false);
        auto& c = o.AddComponent<NewExperimentCanvas>();
        c.downBar = &GameObject::Create("DownBar");
        c.controllerPanelButton = &NewButton("ControllerButton");
        c.checklistPanelButton = &NewButton("ChecklistButton");
        c.guidePanelButton = &NewButton("GuideButton");
        c.guidPanelModule = guide;
        c.checklistPanelModule = checklist;
        c.controllerPanelModule = controller;
        o.SetActive(true);
        return c;
    }

    std::vector<int> reported;
};

TEST_F(ExperimentCanvasTest, ASecondPanelOfTheSameModuleIsIgnored) {
    auto& canvas = Canvas();
    auto& first = MakePanel<ChackListPanel>(canvas, checklist);
    // The second panel carries the same module as the first; the registry must stay at one entry
    // and still answer with the first.
    MakePanel<ChackListPanel>(canvas, checklist);
    ASSERT_EQ(canvas.panels().size(), 1u);
    EXPECT_EQ(canvas.Find(checklist), &first);
    first.SetEnabled(false);
    EXPECT_EQ(canvas.Find(checklist), nullptr) << "a disabled panel leaves the registry";
}

TEST_F(ExperimentCanvasTest, DownBarButtonsToggleTheirModuleAndReportIt) {
    auto& canvas = Canvas();
    // The list in the last argument names the modules a panel hides when it opens; here guide and
    // checklist name each other.
    auto& guidePanel = MakePanel<GuidePanel>(canvas, guide, {checklist});
    auto& checklistPanel = MakePanel<ChackListPanel>(canvas, checklist, {guide});
    Step();

    ASSERT_TRUE(canvas.guidePanelButton->Press());
    // After 1.1 seconds the opening animation has finished, which the full scale checked below
    // confirms.
    Advance(1.1);
    EXPECT_TRUE(guidePanel.panel->activeSelf());
    EXPECT_FLOAT_EQ(guidePanel.panel->transform().localScale().y, 1.0f);

    ASSERT_TRUE(canvas.checklistPanelButton->Press());
    Advance(1.1);
    EXPECT_TRUE(checklistPanel.panel->activeSelf());
    EXPECT_FALSE(guidePanel.panel->activeSelf()) << "the checklist hides the guide";

    ASSERT_TRUE(canvas.checklistPanelButton->Press());
    // Closing is given a shorter wait of 0.6 seconds before the panel must be inactive.
    Advance(0.6);
    EXPECT_FALSE(checklistPanel.panel->activeSelf()) << "a second press closes it";

    ASSERT_TRUE(canvas.controllerPanelButton->Press());
    // The guide press gives 1, the two checklist presses 2 and 2, so closing reports as well as
    // opening, and the controller press gives 0 although no controller panel was made.
    EXPECT_EQ(reported, (std::vector<int>{1, 2, 2, 0})) << "a module without a panel still reports";
}

TEST_F(ExperimentCanvasTest, InAugmentedRealityTheDownBarWaitsForATarget) {
    auto& observer = GameObject::Create("Marker").AddComponent<engine::ImageTargetObserver>();
    observer.gameObject().SetActive(false);
    auto& canvas = Canvas();
    auto& guidePanel = MakePanel<GuidePanel>(canvas, guide);
    Step();

    EventManager::InvokeIsARMode(true);
    EXPECT_FALSE(canvas.downBar->activeSelf());
    EXPECT_FALSE(canvas.canShowGuidePanel);
    // The objective change is raised while no marker has been found, and the wait is long enough
    // for a guide to have opened if it were allowed to.
    QuestEventManager::InvokeCurrentObjectiveChanged(std::make_shared<QuestObjectiveSO>());
    Advance(1.1);
    EXPECT_FALSE(guidePanel.panel->activeSelf()) << "no guide before a marker is found";

    // The marker's event is raised by hand, so no camera or tracking takes part. It must bring
    // back the bar and the guide together.
    observer.OnTargetFound.Invoke();
    Advance(1.1);
    EXPECT_TRUE(canvas.downBar->activeSelf());
    EXPECT_TRUE(guidePanel.panel->activeSelf());
    EXPECT_TRUE(canvas.canShowGuidePanel);

    EventManager::InvokeIsARMode(false);
    EXPECT_TRUE(canvas.downBar->activeSelf()) << "a false flag changes nothing";
}

TEST_F(ExperimentCanvasTest, ADescriptionsObjectiveCountsOnceWhenClosedOrReplaced) {
    std::vector<std::string> reports;
    // Records id and delay as one string; to_string prints six decimals, so a delay of 1 reads
    // 1.000000.
    QuestEventManager::DoneTheObjectiveWithDelayWithoutOrder.Add(
        [&](std::shared_ptr<ObjectiveID> id, float delay) {
            reports.push_back(id->ID + " " + std::to_string(delay));
        });
    auto& canvas = Canvas();
    auto& description = MakePanel<DescriptionManager>(canvas, std::make_shared<SOPanelModule>());
    description.closeDescriptionbutton = &NewButton("Close");
    Step();
    // The close button was assigned after the panel had been made, so SetUp is called by hand to
    // attach it.
    description.SetUp();
    auto first = std::make_shared<ObjectiveID>();
    first->ID = "first";
    auto second = std::make_shared<ObjectiveID>();
    second->ID = "second";

    EventManager::InvokeShowFlagDescription(first, 1, "متن", "عنوان", nullptr);
    EXPECT_TRUE(reports.empty());
    // Showing the second description while the first is open counts as closing the first, so its
    // objective is reported with its own delay of 1, not the new one's 2.
    EventManager::InvokeShowFlagDescription(second, 2, "متن دوم", "عنوان", nullptr);
    EXPECT_EQ(reports, (std::vector<std::string>{"first 1.000000"})) << "replacing reports the first";
    ASSERT_TRUE(description.closeDescriptionbutton->Press());
    // Two presses fall within the closing time and a third comes after it. Each press is accepted
    // by the button, so the single report of the second objective is the description's doing.
    ASSERT_TRUE(description.closeDescriptionbutton->Press());
    Advance(0.6);
    ASSERT_TRUE(description.closeDescriptionbutton->Press());
    EXPECT_EQ(reports, (std::vector<std::string>{"first 1.000000", "second 2.000000"}));
    description.Toggle();
    EXPECT_TRUE(log().Contains("DescriptionManager have Not Toggled"));
}

TEST_F(ExperimentCanvasTest, SwitchingModelsNeedsExactlyOneShown) {
    struct Case {
        bool first, second;
        bool firstAfter, secondAfter;
    };
    // All four combinations of shown and hidden: the two unequal pairs swap, the two equal ones
    // stay.
    const Case cases[] = {{true, false, false, true},
                          {false, true, true, false},
                          {true, true, true, true},
                          {false, false, false, false}};
    for (const Case& c : cases) {
        auto& host = GameObject::Create("Switch");
        host.SetActive(false);
        auto& sw = host.AddComponent<SwitchModel>();
        sw.firstModel = &GameObject::Create("First");
        sw.secondModel = &GameObject::Create("Second");
        // Both states are set before the host is activated, so the switch request meets the pair
        // exactly as the case describes it.
        sw.firstModel->SetActive(c.first);
        sw.secondModel->SetActive(c.second);
        host.SetActive(true);
        EventManager::InvokeSwitch3dModel();
        EXPECT_EQ(sw.firstModel->activeSelf(), c.firstAfter);
        EXPECT_EQ(sw.secondModel->activeSelf(), c.secondAfter);
        // Removes this case's switch, so that it does not go on answering the requests of later
        // cases.
        engine::Object::DestroyImmediate(host);
    }
}

TEST_F(ExperimentCanvasTest, TheSwitchToggleSwapsItsLabelAndHidesTheFlags) {
    std::vector<std::string> events;
    EventManager::Switch3dModel.Add([&] { events.push_back("switch"); });
    EventManager::activateFlags.Add([&](bool on) { events.push_back(on ? "flags on" : "flags off"); });
    auto& o = GameObject::Create("Details");
    auto& toggle = o.AddComponent<engine::Toggle>();
    auto& sw = o.AddComponent<SwitchModeToggle>();
    sw.firstModeName = "مدل اول";
    sw.secondModeName = "مدل دوم";
    sw.toggleTextMesh = &GameObject::Create("Label").AddComponent<engine::Text>();
    sw.InitializeToggle();
    // Flips relative to the current value, because a toggle notifies only on a change; a fixed
    // value could match the starting state and do nothing.
    toggle.SetIsOn(!toggle.isOn());
    EXPECT_EQ(sw.toggleTextMesh->text(), "مدل دوم");
    toggle.SetIsOn(!toggle.isOn());
    EXPECT_EQ(sw.toggleTextMesh->text(), "مدل اول");
    sw.toggleTextMesh->SetText("دیگر");
    toggle.SetIsOn(!toggle.isOn());
    EXPECT_EQ(sw.toggleTextMesh->text(), "دیگر") << "a label matching neither name is kept";
    // Three flips raise two events each, the switch and then the flags going off. The third counts
    // too, though its label matched neither name.
    EXPECT_EQ(events.size(), 6u);
    EXPECT_EQ(events.back(), "flags off");
}

TEST_F(ExperimentCanvasTest, DetailsOffSwitchesTheFlagsOffAndGreysThem) {
    auto& o = GameObject::Create("Controller");
    // ControllerPanel attaches its listeners in Awake from the toggles it finds then; toggles
    // assigned after activation would get none.
    o.SetActive(false);
    auto& panel = o.AddComponent<ControllerPanel>();
    panel.flagToggle = &GameObject::Create("Flags").AddComponent<engine::Toggle>();
    panel.showDetailsToggle = &GameObject::Create("ShowDetails").AddComponent<engine::Toggle>();
    panel.detailsObject = &GameObject::Create("Details");
    o.SetActive(true);
    panel.flagToggle->SetIsOn(true);
    // The flags become pressable in Update, so a frame has to pass before the check.
    Step();
    EXPECT_TRUE(panel.flagToggle->interactable());
    panel.showDetailsToggle->SetIsOn(false);
    // Update sees the details toggle off and switches the flags off; their listener then clears
    // isFlagsActive, which IsFlagsActive returns.
    Step();
    EXPECT_FALSE(panel.flagToggle->isOn());
    EXPECT_FALSE(panel.flagToggle->interactable());
    EXPECT_FALSE(panel.IsFlagsActive());
    EXPECT_FALSE(panel.detailsObject->activeSelf()) << "the details flip with the toggle";
}

TEST_F(ExperimentCanvasTest, TheOlderCanvasOfAReloadedSceneTakesOver) {
    auto& first = GameObject::Create("OldCanvas").AddComponent<ExperimentCanvas>();
    EXPECT_EQ(ExperimentCanvas::instance.Get(), &first);
    auto& duplicate = GameObject::Create("Duplicate").AddComponent<ExperimentCanvas>();
    // The duplicate's Awake finds an instance and gives way, so the first canvas stays registered.
    EXPECT_EQ(ExperimentCanvas::instance.Get(), &first);
    (void)duplicate;
    // Immediate destruction runs OnDestroy before the next line, which frees the place for the
    // canvas of the reloaded scene.
    engine::Object::DestroyImmediate(first.gameObject());
    EXPECT_EQ(ExperimentCanvas::instance.Get(), nullptr);
    auto& reloaded = GameObject::Create("ReloadedCanvas").AddComponent<ExperimentCanvas>();
    EXPECT_EQ(ExperimentCanvas::instance.Get(), &reloaded);
}

}  // namespace
}  // namespace lab::framework
