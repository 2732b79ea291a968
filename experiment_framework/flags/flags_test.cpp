/*
 * Drives flags, their toggles, the exploded view and the older canvas's labels through simulated
 * taps, and checks what reaches the scene bus, the quest hub and the log. The fixture builds a
 * heart model from a scene document, runs one step so that the components start, then attaches a
 * spy that writes hub events down as text lines. Tests tap or press, take the spy's lines, and
 * move simulated time forward to look at fades, staggered shows and movements. Taking the lines
 * empties the spy, so the order of taps and takes within a test matters.
 */
#include "experiment_framework/flags/flag.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/math/number_format.h"
#include "engine/serial/asset_database.h"
#include "engine/serial/scene_document.h"
#include "engine/ui/ui_driver.h"
#include "experiment_framework/flags/details.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiment_framework/hud/controller_panel.h"
#include "testing/lab_test.h"

namespace lab::framework {
namespace {

using engine::GameObject;
using engine::LogLevel;
using engine::UiDriver;

// What the scene bus and the quest hub carried, one line each, in order.
class HubSpy {
  public:
    // Each hub event becomes one text line, so a test can compare contents and order in a single
    // vector comparison. The ordered and unordered objective events get different words, because
    // which of them a component uses is part of what the tests check.
    HubSpy() {
        EventManager::ShowFlagDescription.Add([this](std::shared_ptr<ObjectiveID> id, float delay,
                                                     std::string, std::string title,
                                                     std::shared_ptr<engine::AudioClip>) {
            lines.push_back("description " + title + " " + Name(id) + " " + engine::ToString(delay));
        });
        QuestEventManager::DoneTheObjectiveWithDelayWithoutOrder.Add(
            [this](std::shared_ptr<ObjectiveID> id, float delay) {
                lines.push_back("unordered " + Name(id) + " after " + engine::ToString(delay));
            });
        QuestEventManager::DoneObjectiveWithoutOrder.Add(
            [this](std::shared_ptr<ObjectiveID> id) { lines.push_back("unordered " + Name(id)); });
        QuestEventManager::DoneTheQuestObjective.Add(
            [this](std::shared_ptr<ObjectiveID> id) { lines.push_back("ordered " + Name(id)); });
        EventManager::DetailsMod.Add([this](bool on) { lines.push_back(on ? "details on" : "details off"); });
    }
    // Hands over the lines and leaves the list empty, so the next call returns only what arrived
    // in between. An expected empty list therefore means that nothing new was sent, not that
    // nothing was ever sent.
    std::vector<std::string> Take() { return std::exchange(lines, {}); }

  private:
    // A missing objective is written as "none", which lets the click table tell a description sent
    // without an objective from one that carries it.
    static std::string Name(const std::shared_ptr<ObjectiveID>& id) { return id ? id->name() : "none"; }
    std::vector<std::string> lines;
};

class FlagsTest : public lab::testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        // The objectives are registered before the document is built, so that they already exist
        // when the scene's components are created. Their names are the ones the spy prints later.
        for (const char* name : {"Aorta", "Valve", "FlagsShown", "Exploded"})
            engine::AssetDatabase::Get().Add(std::string("objectives/") + name,
                                             std::make_shared<ObjectiveID>());
        std::ifstream file(engine::testing::SourceDir() /
                           "experiment_framework/flags/testdata/heart_model.json");
        ASSERT_TRUE(file) << "the scene document is missing";
        engine::SceneDocument::Build(engine::Json::parse(file), "heart_model",
                                     engine::SceneManager::GetActiveScene());
        Step();
        // The spy is attached after the first step, so events sent while the scene is built and
        // started don't show up in a test's first Take.
        spy = std::make_unique<HubSpy>();
        aorta = UiDriver::Find("Aorta")->GetComponent<Flag>();
        valve = UiDriver::Find("Valve")->GetComponent<Flag>();
    }

    // A tap on a toggle: only an interactable one changes.
    static bool Tap(const char* name, bool on) {
        auto* toggle = UiDriver::Find(name)->GetComponent<engine::Toggle>();
        if (!toggle->IsInteractable()) return false;
        // SetIsOn notifies the toggle's listeners, as a real tap would. The check above has to
        // come first, because the setter is called directly and the tap must not get through on a
        // toggle that is not interactable.
        toggle->SetIsOn(on);
        return true;
    }

    // A flag counts as shown by its button's object, not by its own, and activeSelf looks at that
    // object's own switch without regard to its parents.
    static bool Shown(const Flag* flag) { return flag->flagButton->gameObject().activeSelf(); }

    std::unique_ptr<HubSpy> spy;
    Flag* aorta = nullptr;
    Flag* valve = nullptr;
};

TEST_F(FlagsTest, AFlagIsBuiltHiddenWithItsNameOnItsLabel) {
    EXPECT_FALSE(Shown(aorta));
    EXPECT_FALSE(UiDriver::Find("AortaLine")->activeSelf());
    EXPECT_EQ(UiDriver::GetText("AortaLabel"), "آئورت");
    EXPECT_TRUE(UiDriver::Find("AortaFade")->activeSelf());
    EXPECT_EQ(log().Count(LogLevel::Info, "[Flag:Aorta] Activate(False)"), 1u);

    // The valve's line stays active through a show and a hide while its button follows both, so
    // this covers the flag whose lines are not tied to its activation.
    EXPECT_TRUE(UiDriver::Find("ValveLine")->activeSelf()) << "a flag that leaves its lines alone";
    valve->Activate(true);
    valve->Activate(false);
    EXPECT_FALSE(Shown(valve));
    EXPECT_TRUE(UiDriver::Find("ValveLine")->activeSelf());
}

TEST_F(FlagsTest, TheClickTable) {
    // One row per setting of the two switches: the hub lines expected from the first and second
    // click, and the number of skip warnings over both clicks together.
    struct Case {
        bool description;
        bool questMode;
        std::vector<std::string> firstClick;
        std::vector<std::string> secondClick;
        std::size_t skippedWarnings;
        const char* why;
    };
    // With both switches on, the description branch opens the flag during the first click, so the
    // quest branch is skipped on both clicks and warns twice. With quest mode alone, the first
    // click fires it and only the second is skipped, which gives one warning. The second
    // description carries no objective and a delay of 0, so an objective can't be reported twice.
    const Case cases[] = {
        {true,
         false,
         {"description آئورت Aorta 1.5"},
         {"description آئورت none 0"},
         0,
         "the panel reports the objective it receives"},
        {false, true, {"unordered Aorta after 1.5"}, {}, 1, "only the first click reports, delayed"},
        {true,
         true,
         {"description آئورت Aorta 1.5"},
         {"description آئورت none 0"},
         2,
         "the description branch opens the flag first, so the quest branch reports nothing itself"},
        {false, false, {}, {}, 0, "a flag with both switches off only logs"},
    };
    aorta->Activate(true);
    for (const Case& c : cases) {
        aorta->showDescriptionOnClick = c.description;
        aorta->questModeActivator = c.questMode;
        // The same flag serves all rows, so its opened state is put back by hand; otherwise the
        // second row would start with a flag that is already open.
        aorta->isClickedOnce = false;
        // The log counts below are per row, two clicks each, so the rows before must be settled
        // here and not add to them.
        VerifyLog();
        ASSERT_TRUE(aorta->flagButton->Press());
        EXPECT_EQ(spy->Take(), c.firstClick) << c.why;
        ASSERT_TRUE(aorta->flagButton->Press());
        EXPECT_EQ(spy->Take(), c.secondClick) << c.why;
        // A flag is opened by either branch. With both switches off it stays unopened even after
        // two clicks.
        EXPECT_EQ(aorta->isClickedOnce, c.description || c.questMode) << c.why;
        EXPECT_EQ(
            log().Count(LogLevel::Warning, "QuestMode branch SKIPPED because isClickedOnce was already TRUE"),
            c.skippedWarnings)
            << c.why;
        EXPECT_EQ(log().Count(LogLevel::Info, "[Flag:Aorta] Button clicked. isClickedOnce(before)="), 2u);
        EXPECT_EQ(log().Count(LogLevel::Info, "[Flag:Aorta] isClickedOnce(after)="), 2u);
    }
}

TEST_F(FlagsTest, TheFirstCountedClickLogsEachBranchAndFadesTheMarkAway) {
    aorta->Activate(true);
    aorta->questModeActivator = true;
    ASSERT_TRUE(aorta->flagButton->Press());
    const std::vector<std::string> expected = {
        "[Flag:Aorta] Button clicked. isClickedOnce(before)=False, objectiveID=Aorta",
        "[Flag:Aorta] -> ShowDescription branch (first click). isClickedOnce set to TRUE. Invoking "
        "EventManager.InvokeShowFlagDescription with objectiveID=Aorta",
        "[Flag:Aorta] -> QuestMode branch SKIPPED because isClickedOnce was already TRUE (likely set by "
        "showDescriptionOnClick block above). Objective Aorta was NOT completed on this click!",
        "[Flag:Aorta] isClickedOnce(after)=True",
    };
    std::vector<std::string> lines;
    // Keeps only the lines the click itself wrote: those from waking up and from being shown carry
    // the same prefix and would break the exact comparison.
    for (const auto& line : log().Lines())
        if (line.text.starts_with("[Flag:Aorta] ") && line.text.find("Activate") == std::string::npos &&
            line.text.find("Awake") == std::string::npos)
            lines.push_back(line.text);
    EXPECT_EQ(lines, expected);

    // The two waits land on either side of the 0.3 s fade: at 0.2 s the mark is still there, at
    // 0.35 s its object has been switched off.
    Advance(0.2);
    EXPECT_TRUE(UiDriver::Find("AortaFade")->activeSelf()) << "fading over 0.3 s";
    Advance(0.15);
    EXPECT_FALSE(UiDriver::Find("AortaFade")->activeSelf());
}

TEST_F(FlagsTest, TheValveReportsItsObjectiveWhenOnlyItsQuestModeIsOn) {
    valve->Activate(true);
    ASSERT_TRUE(valve->flagButton->Press());
    // Even with a delay of 0 the objective goes out through the delayed event, so the line ends in
    // "after 0" and is not the plain unordered one.
    EXPECT_EQ(spy->Take(), (std::vector<std::string>{"unordered Valve after 0"}));
    EXPECT_EQ(log().Count(LogLevel::Info,
                          "[Flag:Valve] -> QuestMode branch FIRED. Invoking "
                          "QuestEventManager.InvokeDoneTheObjectiveWithDelayWithoutOrder "
                          "objectiveID=Valve, delay=0"),
              1u);
}

TEST_F(FlagsTest, ADisabledButtonIsWarnedAboutAndHidesTheFadedMark) {
    auto& object = GameObject::Create("Lens");
    // The object is inactive while it is put together, so the flag doesn't wake before its button,
    // mark and switch are set. Activating it then wakes it with complete fields.
    object.SetActive(false);
    auto& button = GameObject::Create("LensButton", object).AddComponent<engine::Button>();
    auto& fade = GameObject::Create("LensFade", object).AddComponent<engine::Image>();
    auto& flag = object.AddComponent<Flag>();
    flag.flagButton = &button;
    flag.fadedImage = &fade;
    flag.disableButton = true;
    object.SetActive(true);
    EXPECT_FALSE(button.enabled());
    EXPECT_EQ(log().Count(LogLevel::Warning,
                          "[Flag:Lens] Button is DISABLED via disableButton flag. It will not "
                          "receive clicks."),
              1u);
    // The first warning comes as soon as the object is activated; the second one, and the hiding
    // of the mark, need a step because they belong to Start. The button is switched off as a
    // component, so the message still says interactable=True.
    Step();
    EXPECT_EQ(log().Count(LogLevel::Warning,
                          "[Flag:Lens] Button not interactable/enabled at Start "
                          "(interactable=True, enabled=False). Hiding fadedImage."),
              1u);
    EXPECT_FALSE(fade.gameObject().activeSelf());
}

TEST_F(FlagsTest, TheFlagsToggleShowsTheFlagsHalfASecondApart) {
    ASSERT_TRUE(Tap("FlagsToggle", true));
    EXPECT_EQ(spy->Take(), (std::vector<std::string>{"unordered FlagsShown"}));
    const double start = engine::Time::time();
    // The value -1 means not seen yet. The condition runs repeatedly while time advances and keeps
    // only the first moment at which each flag is shown.
    double aortaAt = -1, valveAt = -1;
    ASSERT_TRUE(RunUntil(
        [&] {
            const double t = engine::Time::time() - start;
            if (aortaAt < 0 && Shown(aorta)) aortaAt = t;
            if (valveAt < 0 && Shown(valve)) valveAt = t;
            return valveAt >= 0;
        },
        3));
    // The delay also comes before the first flag, so two flags with 0.5 s between them appear at
    // 0.5 s and 1.0 s. The tolerance allows for a flag appearing on the frame after its exact
    // time.
    EXPECT_NEAR(aortaAt, 0.5, 0.011);
    EXPECT_NEAR(valveAt, 1.0, 0.011);
    EXPECT_EQ(valve->transform().localScale(), engine::Vector3(0, 0, 0)) << "it grows from nothing";
    Advance(0.3);
    EXPECT_EQ(aorta->transform().localScale(), engine::Vector3(1, 1, 1));
    EXPECT_EQ(valve->transform().localScale(), engine::Vector3(1, 1, 1));

    // No time passes between the tap and the checks: hiding is immediate and not staggered like
    // the show.
    ASSERT_TRUE(Tap("FlagsToggle", false));
    EXPECT_FALSE(Shown(aorta));
    EXPECT_FALSE(Shown(valve));
}

TEST_F(FlagsTest, ASecondShowReplacesTheFirstSoAHideStaysHidden) {
    // Shows and hides as the toggles echo them: two shows, then a hide before any flag appeared.
    EventManager::InvokeActivateFlags(true);
    // The first show would open flags at 0.5 s and 1.0 s, the second at 0.7 s and 1.2 s, and the
    // hide comes at 0.3 s. Waiting 2 s more passes all four moments, so a show left running would
    // be caught.
    Advance(0.2);
    EventManager::InvokeActivateFlags(true);
    Advance(0.1);
    EventManager::InvokeActivateFlags(false);
    Advance(2);
    EXPECT_FALSE(Shown(aorta));
    EXPECT_FALSE(Shown(valve));
}

TEST_F(FlagsTest, AHideBeforeAnyShowLeavesTheFlagsAsBuilt) {
    // The valve is shown directly and not through the bus. With no show requested before it, the
    // hide has nothing to undo and must leave this flag alone.
    valve->Activate(true);
    EventManager::InvokeActivateFlags(false);
    EXPECT_TRUE(Shown(valve));
    EXPECT_FALSE(Shown(aorta));
}

TEST_F(FlagsTest, DetailsExplodeAndReturnInOneSecondAndGateTheirFlagsToggle) {
    auto* lid = UiDriver::Find("Lid");
    auto* base = UiDriver::Find("Base");
    auto* detailFlags = UiDriver::Find("DetailFlags")->GetComponent<engine::Toggle>();
    EXPECT_FALSE(detailFlags->interactable()) << "the flags of the details wait for the exploded view";

    ASSERT_TRUE(Tap("Details", true));
    EXPECT_EQ(spy->Take(), (std::vector<std::string>{"details on", "ordered Exploded"}));
    EXPECT_TRUE(detailFlags->interactable());
    // Halfway through, the lid only has to be away from its end position, so the test doesn't
    // depend on the easing curve. The next 0.51 s bring the total to 1.01 s, just past the
    // one-second movement.
    Advance(0.5);
    EXPECT_NE(lid->transform().position(), engine::Vector3(0, 3, 0));
    Advance(0.51);
    EXPECT_EQ(lid->transform().position(), engine::Vector3(0, 3, 0));
    EXPECT_EQ(base->transform().position(), engine::Vector3(4, 0, 0));

    ASSERT_TRUE(Tap("DetailFlags", true));
    EXPECT_EQ(spy->Take(), (std::vector<std::string>{}));
    // Long enough for both staggered flags, which appear 0.5 s and 1.0 s after the request.
    Advance(1.1);
    EXPECT_TRUE(Shown(aorta)) << "the details' flags toggle asks for the flags too";

    ASSERT_TRUE(Tap("Details", false));
    // Closing reports no objective; "ordered Exploded" is sent on opening only. The flags are
    // already hidden here, before the parts have travelled back.
    EXPECT_EQ(spy->Take(), (std::vector<std::string>{"details off"}));
    EXPECT_FALSE(detailFlags->isOn()) << "closing the details switches their flags off";
    EXPECT_FALSE(detailFlags->interactable());
    EXPECT_FALSE(Shown(aorta));
    Advance(1.01);
    EXPECT_EQ(lid->transform().position(), engine::Vector3(0, 1, 0));
    EXPECT_EQ(base->transform().position(), engine::Vector3(3, 0, 0));
}

TEST_F(FlagsTest, DetailsWithTooFewOffsetsMoveTheObjectsTheyDescribe) {
    auto* controller = UiDriver::Find("Details")->GetComponent<DetailsMoveController>();
    // Leaves one offset for two objects. The lid, first in order, still moves to its place, while
    // the base has no offset and stays at x = 3.
    controller->EndtransfomsPoint.pop_back();
    ASSERT_TRUE(Tap("Details", true));
    EXPECT_EQ(log().Count(LogLevel::Warning, "2 detail objects, 1 offsets"), 1u);
    Advance(1.01);
    EXPECT_EQ(UiDriver::Find("Lid")->transform().position(), engine::Vector3(0, 3, 0));
    EXPECT_EQ(UiDriver::Find("Base")->transform().position(), engine::Vector3(3, 0, 0));
}

TEST_F(FlagsTest, NumbersShowAsHundredthsOnAGrowingLabel) {
    // The number is multiplied by 100 and rounded to a whole: 0.256 gives 25.6 and shows 26, 0.004
    // gives 0.4 and shows 0. The last case is exactly 12.5 and fixes how halves go: up to 13, not
    // to the even 12.
    const std::pair<float, const char*> cases[] = {
        {0.256f, "26"}, {0.004f, "0"}, {1.0f, "100"}, {0.125f, "13"}};
    for (const auto& [number, text] : cases)
        EXPECT_EQ(NumberGenerator::ConvertNumber(ConvertType::TOMS, number), text) << number;

    auto& object = GameObject::Create("Speed");
    object.SetActive(false);
    auto& label = object.AddComponent<engine::Text>();
    auto& show = object.AddComponent<FlagShowText>();
    show.text = &label;
    show.beforeText = "سرعت ";
    show.afterText = " m/s";
    object.SetActive(true);
    // Switched on once and off again, the label is left at scale zero, ready to grow. ShowText
    // must then activate the object itself, and the growth is over within 0.51 s.
    object.SetActive(false);
    EXPECT_EQ(object.transform().localScale(), engine::Vector3(0, 0, 0));
    show.ShowText(0.256f);
    EXPECT_EQ(label.text(), "سرعت 26 m/s");
    EXPECT_TRUE(object.activeSelf());
    Advance(0.51);
    EXPECT_EQ(object.transform().localScale(), engine::Vector3(1, 1, 1));
}

TEST_F(FlagsTest, AFlagPointFollowsTheOlderCanvasFlagsToggle) {
    auto& canvasObject = GameObject::Create("OldCanvas");
    auto& canvas = canvasObject.AddComponent<ExperimentCanvas>();
    auto& toggle = GameObject::Create("Flags", canvasObject).AddComponent<engine::Toggle>();
    // Set without notifying, so the label can only learn the off state by reading the toggle when
    // it starts.
    toggle.SetIsOnWithoutNotify(false);
    canvas.flagButton = &toggle;
    auto& panel = GameObject::Create("Description", canvasObject);
    GameObject::Create("Text", panel).AddComponent<engine::Text>();
    panel.SetActive(false);
    canvas.descriptionPanel = &panel;

    auto& anchor = GameObject::Create("Anchor");
    anchor.transform().SetPosition(engine::Vector3(1, 2, 3));
    // The test never assigns the flag point's canvas or line, nor the canvas's description text,
    // so these have to be found by the components themselves. That is why the line, the button and
    // the panel's text exist before the step that runs Start.
    auto& flagPoint = anchor.AddComponent<FlagPoint>();
    auto& line = GameObject::Create("Line", anchor).AddComponent<engine::LineRenderer>();
    auto& label = GameObject::Create("Label");
    auto& button = GameObject::Create("Button", label).AddComponent<engine::Button>();
    flagPoint.point = &label;
    flagPoint.descriptionText = "عدسی همگرا";
    Step();
    EXPECT_FALSE(label.activeSelf()) << "set by the canvas's toggle at start";
    EXPECT_FALSE(line.gameObject().activeSelf());
    EXPECT_EQ(label.transform().position(), engine::Vector3(1, 2, 3));

    toggle.SetIsOn(true);
    EXPECT_TRUE(label.activeSelf());
    EXPECT_TRUE(line.gameObject().activeSelf());
    ASSERT_TRUE(button.Press());
    EXPECT_TRUE(panel.activeSelf());
    EXPECT_EQ(canvas.descriptionTxt->text(), "عدسی همگرا");
}

}  // namespace
}  // namespace lab::framework
