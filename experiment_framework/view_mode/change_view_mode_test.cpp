/*
 * Checks how a view mode shapes a scene: which rigs are on, where the experiment root hangs, which
 * events go out and in what order, and how objects tied to a mode react. It also covers the AR
 * support result and the particle toggle. Most tests build small scenes by hand, keep objects
 * inactive while wiring them, then activate them and step frames so that the start-up methods run
 * with everything in place. The last test loads a real content scene, to follow a mode request
 * through the reload.
 */
#include "experiment_framework/view_mode/change_view_mode.h"

#include <gtest/gtest.h>

#include "testing/lab_test.h"

#include <string>
#include <vector>

#include "engine/ar/ar_simulator.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/process_state.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/render/particle_system.h"
#include "engine/serial/type_registry.h"
#include "engine/storage/data_folder.h"
#include "engine/testing/test_support.h"
#include "engine/ui/image.h"
#include "engine/ui/toggle.h"
#include "experiment_framework/hubs/data_analytics_event_manager.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiment_framework/hubs/view_mode_events.h"
#include "experiment_framework/register_experiment_framework_types.h"
#include "experiment_framework/view_mode/ar_support_checker.h"
#include "experiment_framework/view_mode/mode_objects.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/layer_infra_installer.h"

namespace lab::framework {
namespace {

using engine::GameObject;
using engine::LogLevel;

// Collects the three flag events and the analytics event in one list, so a test can compare their
// order across sources and not just their values.
class ViewModeTest : public lab::testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        // Sets up the infrastructure services; the mode test later reads the data manager without
        // a null check.
        SetupLayer();
        EventManager::isARMode.Add(
            [this](bool v) { events.push_back(std::string("isARMode ") + (v ? "true" : "false")); });
        EventManager::isCubeARMode.Add(
            [this](bool v) { events.push_back(std::string("isCubeARMode ") + (v ? "true" : "false")); });
        EventManager::is3DMode.Add(
            [this](bool v) { events.push_back(std::string("is3DMode ") + (v ? "true" : "false")); });
        DataAnalyticsEventManager::ModeGameChanged.Add(
            [this](ModeGame m) { events.push_back("mode " + std::to_string(static_cast<int>(m))); });
    }

    GameObject& Rig(const std::string& name) {
        auto& rig = GameObject::Create(name);
        // Starts switched off, so any rig found active was turned on by the code under test.
        rig.SetActive(false);
        return rig;
    }

    // The experiment scene's view-mode wiring: a root with an authored local pose, a rig per mode.
    ChangeViewMode& BuildScene() {
        auto& host = GameObject::Create("ViewMode");
        // Inactive until all references are assigned; otherwise the component could be enabled
        // before its rigs and targets exist.
        host.SetActive(false);
        auto& change = host.AddComponent<ChangeViewMode>();
        root = &GameObject::Create("Experiment");
        // Three different non-zero coordinates, so a reset or swapped local position shows up.
        root->transform().SetLocalPosition({1, 2, 3});
        change._3DObject = root;
        change._3DView = &Rig("3DView");
        change.ARCam = &Rig("ARCamera");
        change.markerBasedAR = &Rig("MarkerAR");
        change.markerlessAR = &Rig("MarkerlessAR");
        change.cubeBasedAR = &Rig("CubeAR");
        auto& marker = GameObject::Create("MarkerTarget");
        // Placed away from the origin on purpose: keeping the world position would turn the root's
        // local x into 1 - 10 = -9, which the pose check would catch.
        marker.transform().SetLocalPosition({10, 0, 0});
        change.markerBasedImageTarget = &marker.transform();
        change.markerlessTarget = &GameObject::Create("SurfaceTarget").transform();
        change.cubeBasedTarget = &GameObject::Create("CubeTarget").transform();
        host.SetActive(true);
        return change;
    }

    // Names come back in this fixed order, which the expected lists must follow. The rigs are read
    // without a null check, so all five have to be assigned, as BuildScene does.
    static std::vector<std::string> Active(const ChangeViewMode& c) {
        std::vector<std::string> names;
        for (auto* rig : {c._3DView.Get(), c.ARCam.Get(), c.markerBasedAR.Get(), c.markerlessAR.Get(),
                          c.cubeBasedAR.Get()})
            if (rig->activeSelf()) names.push_back(rig->name());
        return names;
    }

    GameObject* root = nullptr;
    std::vector<std::string> events;
};

TEST_F(ViewModeTest, EachModeSwitchesItsRigPlacesTheRootAndRaisesItsFlags) {
    struct Case {
        int mode;
        std::vector<std::string> active;
        const char* parent;
        std::vector<std::string> events;
    };
    // Mode 3 expects no is3DMode event at all. Mode 7 stands for an unknown number: the mode is
    // still announced, but no rig, parent or flag changes.
    const Case cases[] = {
        {0, {"3DView"}, nullptr, {"mode 0", "isARMode false", "isCubeARMode false", "is3DMode true"}},
        {1,
         {"ARCamera", "MarkerAR"},
         "MarkerTarget",
         {"mode 1", "isARMode true", "isCubeARMode false", "is3DMode false"}},
        {2,
         {"ARCamera", "MarkerlessAR"},
         "SurfaceTarget",
         {"mode 2", "isARMode true", "isCubeARMode false", "is3DMode false"}},
        {3, {"ARCamera", "CubeAR"}, "CubeTarget", {"mode 3", "isARMode false", "isCubeARMode true"}},
        {7, {}, nullptr, {"mode 7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("view mode " + std::to_string(c.mode));
        ChangeViewMode::viewMode = c.mode;
        // Cleared before the scene is built, so events of the previous case cannot mix with those
        // raised on activation.
        events.clear();
        auto& change = BuildScene();
        // One frame is enough for Start to apply the mode.
        engine::Runtime::Get().Step();
        EXPECT_EQ(Active(change), c.active);
        auto* parent = root->transform().parent();
        // An empty name stands for no parent on both sides, so the top-level cases compare equal.
        EXPECT_EQ(parent ? parent->gameObject().name() : std::string(), c.parent ? c.parent : "");
        EXPECT_EQ(root->transform().localPosition(), engine::Vector3(1, 2, 3)) << "the local pose is kept";
        EXPECT_EQ(events, c.events);
        auto data = ServiceLocator::FindService<IDataManager>();
        EXPECT_EQ(data->GetValue<IsExperimentStart>().Value, 1);
        // Removed at once instead of at the end of a frame, so this case's component no longer
        // listens to the static events when the next one is built.
        engine::Object::DestroyImmediate(change.gameObject());
    }
}

TEST_F(ViewModeTest, ModeObjectsFollowTheMode) {
    struct Case {
        int mode;
        bool on3D, onAR;
        bool activeAfter;
        bool removerActive;
    };
    // The first two rows set the opposite choices in 3D and marker AR. The last shows that cube
    // mode counts as AR for ActiveOnSpecificMode, although its isARMode event is false. The
    // remover's object stays active only in mode 0.
    const Case cases[] = {{0, false, true, false, true},
                          {0, true, false, true, true},
                          {1, true, false, false, false},
                          {3, false, true, true, false}};
    for (const Case& c : cases) {
        ChangeViewMode::viewMode = c.mode;
        auto& object = GameObject::Create("ModeObject");
        // The two choices are set while the object is inactive, so the component cannot act on its
        // defaults first.
        object.SetActive(false);
        auto& only = object.AddComponent<ActiveOnSpecificMode>();
        only.activeOn3DMode = c.on3D;
        only.activeOnARMode = c.onAR;
        object.SetActive(true);
        auto& remover = GameObject::Create("Remover").AddComponent<ARModeItemRemover>();
        engine::Runtime::Get().Step();
        EXPECT_EQ(object.activeSelf(), c.activeAfter) << "mode " << c.mode;
        EXPECT_EQ(remover.gameObject().activeSelf(), c.removerActive) << "mode " << c.mode;
    }
}

TEST_F(ViewModeTest, TheARSupportCheckMapsEverySessionStateOnce) {
    using State = engine::ARSessionState;
    struct Case {
        std::optional<State> answer;
        bool supported;
        LogLevel level;
        const char* line;
    };
    // The last row answers with a state that is still undecided: it must end as a warning and a
    // false result, not as another wait.
    const Case cases[] = {
        {State::Unsupported, false, LogLevel::Info, "ARCore Not supported ❌"},
        {State::NeedsInstall, false, LogLevel::Info, "ARCore Need Isntalling 🟡"},
        {State::Installing, true, LogLevel::Info, "ArCore Is installing .... ⏳"},
        {State::Ready, true, LogLevel::Info, "ARCore is Ready To Use ✅"},
        {State::SessionTracking, true, LogLevel::Info, "ARCore is Ready To Use ✅"},
        {State::CheckingAvailability, false, LogLevel::Warning,
         "ArCore is In Unknown Mode :  CheckingAvailability"},
    };
    for (const Case& c : cases) {
        engine::LogCapture log;
        // Put back to None for each case, because the checker asks for availability only from an
        // undecided state; a state left over from the previous case would be used directly.
        engine::ARSimulator::SetSessionState(engine::ARSessionState::None);
        engine::ARSimulator::SetAvailability(c.answer);
        auto& object = GameObject::Create("Checker");
        // Both components must be on the object before it wakes, since the handler looks for the
        // checker in its Awake.
        object.SetActive(false);
        auto& checker = object.AddComponent<ARSupportChecker>();
        auto& handler = object.AddComponent<ARUIHandler>();
        auto& image = GameObject::Create("ARImage").AddComponent<engine::Image>();
        handler.arImage = &image;
        handler.colorActive = engine::Color(0, 1, 0, 1);
        std::vector<bool> results;
        // Added before activation: the result is sent once and a later listener would miss it.
        checker.OnARSupportChecked.Add([&](bool s) { results.push_back(s); });
        object.SetActive(true);
        // Several frames, because the check is a routine that waits for the availability answer.
        engine::Runtime::Get().RunFrames(5);
        // Comparing with a one-element list checks the value and also that it was sent exactly
        // once.
        EXPECT_EQ(results, std::vector<bool>{c.supported}) << c.line;
        EXPECT_EQ(log.Count(c.level, c.line), 1u) << c.line;
        EXPECT_EQ(log.Count(LogLevel::Info, c.supported ? "Update : True" : "Update : False"), 1u);
        EXPECT_EQ(image.color(),
                  c.supported ? engine::Color(0, 1, 0, 1) : engine::Color(0.5f, 0.5f, 0.5f, 1));
    }
}

// Two toggles share one objective and differ in their particle list, so the missing report in the
// first half can be traced to the empty list and not to the objective.
TEST_F(ViewModeTest, TheParticleToggleRaisesItsEventAndReportsOnlyWithSystems) {
    std::vector<bool> clicks;
    EventManager::ParticleToggleClicked.Add([&](bool v) { clicks.push_back(v); });
    std::vector<std::string> reports;
    QuestEventManager::DoneObjectiveWithoutOrder.Add(
        [&](std::shared_ptr<ObjectiveID> id) { reports.push_back(id->ID); });

    auto id = std::make_shared<ObjectiveID>();
    id->ID = "Flame";
    auto& empty = GameObject::Create("EmptyToggle");
    empty.AddComponent<engine::Toggle>();
    auto& emptyToggle = empty.AddComponent<ParticleToggle>();
    emptyToggle.objectiveID = id;

    auto& full = GameObject::Create("Toggle");
    full.AddComponent<engine::Toggle>();
    auto& fullToggle = full.AddComponent<ParticleToggle>();
    fullToggle.objectiveID = id;
    // Makes the toggle switch the particle object itself, which is what the activeSelf check below
    // looks at.
    fullToggle.setActivateParticleObject = true;
    auto& particles = GameObject::Create("Flame").AddComponent<engine::ParticleSystem>();
    fullToggle.particleSystemList.push_back(&particles);
    // Lets both toggles start before their values change, so the changes are heard.
    engine::Runtime::Get().Step();

    // The click event goes out even with no particle systems to switch.
    empty.GetComponent<engine::Toggle>()->SetIsOn(false);
    EXPECT_EQ(clicks, std::vector<bool>{false});
    EXPECT_TRUE(reports.empty()) << "an empty list touches neither systems nor the objective";
    full.GetComponent<engine::Toggle>()->SetIsOn(false);
    EXPECT_FALSE(particles.gameObject().activeSelf());
    // One entry in total: the second toggle reported and the first added nothing.
    EXPECT_EQ(reports, std::vector<std::string>{"Flame"});
    EXPECT_FALSE(fullToggle.ToggleValue());
}

}  // namespace
}  // namespace lab::framework

namespace lab::framework {
namespace {

// Uses the plain lab fixture, since the scene under test is loaded from content and brings its own
// view-mode component.
class ViewModeReloadTest : public lab::testing::LabTest {};

TEST_F(ViewModeReloadTest, AModeChangeReloadsTheSceneThroughTheContentCatalogue) {
    ASSERT_TRUE(LoadContentScene("SampleLab"));
    const std::string name = engine::SceneManager::activeSceneName();
    int loads = 0;
    // Attached after the first load, so the count covers only the reload; the name filter leaves
    // out any other scene.
    engine::SceneManager::sceneLoaded().Add([&](engine::Scene& scene) {
        if (scene.name() == name) ++loads;
    });
    // The scene's own view-mode component hears the request.
    auto* own = engine::FindObjectOfType<ChangeViewMode>();
    ASSERT_NE(own, nullptr);
    // The reload destroys the component, which would leave the raw pointer dangling. The Ref turns
    // null instead and can be checked afterwards.
    engine::Ref<ChangeViewMode> change(*own);
    // Sent over the event instead of calling ChangeMode, so the component's subscription is tested
    // too.
    ViewModeEvents::OnViewModeChangeRequested.Invoke(2);
    // The mode is stored within the call, while the load still needs frames to finish.
    EXPECT_EQ(ChangeViewMode::viewMode, 2);
    ASSERT_TRUE(RunUntil([&] { return loads == 1; }, 30));
    EXPECT_EQ(engine::SceneManager::activeSceneName(), name);
    EXPECT_EQ(change.Get(), nullptr) << "the old scene is gone";
}

}  // namespace
}  // namespace lab::framework
