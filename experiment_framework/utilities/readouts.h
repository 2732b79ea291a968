// Readouts and small utilities of the experiment scenes: an instrument readout that jitters around
// its value, labels and markers that face the camera or keep their size, lines between two
// objects, scene-loading buttons, a timeline clip that sends named events to state machines, and
// the developer menu listing the experiment scenes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/render/camera.h"
#include "engine/render/fsm.h"
#include "engine/render/line_renderer.h"
#include "engine/render/playable_behaviour.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace lab::framework {

// The jitter runs as a routine between enabling and disabling, and the text is rewritten only when
// a tick comes due, not every frame. Scene data can set the public settings, while the routine
// handle stays private to the component.
class TextNumberWithNoise : public engine::Component {
  public:
    // Centre of the shown range. With the defaults the readout moves between 50.2 - 0.3 = 49.9 and
    // 50.2 + 0.3 = 50.5.
    float value = 50.2f;
    float maxNoise = 0.3f;
    // Shortest and longest wait between two ticks, in seconds. Keep the minimum at or below the
    // maximum.
    float minNoiseInterval = 0.2f;
    float maxNoiseInterval = 1.0f;
    engine::Ref<engine::Text> valueText;
    // Reseeds the process-wide generator when the readout starts, as the scenes expect.
    int seed = 10;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    // Takes a whole number and shows it within the call, without waiting for a tick: SetValue(80)
    // puts "80" in the label, with no decimal.
    void SetValue(int newValue);

    static void Describe(engine::Fields<TextNumberWithNoise>& f);

  private:
    // A routine, so the waits between ticks suspend it across frames instead of blocking one.
    engine::Routine Jitter();
    engine::RoutineHandle _jitter;
};

// The camera is looked up in Start and is not registered in Describe, so it cannot be assigned
// from scene data. The turning is done in LateUpdate, after the frame's Update calls, so that it
// follows a camera moved in the same frame.
class UiFaceCamera : public engine::Component {
  public:
    void Start() override { mainCamera = engine::Camera::main(); }
    void LateUpdate() override;
    static void Describe(engine::Fields<UiFaceCamera>& f) { (void)f; }

    engine::Ref<engine::Camera> mainCamera;
};

class LookAtCamera : public engine::Component {
  public:
    void Update() override;
    static void Describe(engine::Fields<LookAtCamera>& f) { (void)f; }
};

// Only offsetAngle is a scene setting; the camera transform and the look vector are working state
// and are not registered.
class LookAtXZProjectOfCamera : public engine::Component {
  public:
    float offsetAngle = 0.0f;
    engine::Ref<engine::Transform> cameraTransform;
    engine::Vector3 lookVector;

    void Start() override;
    void Update() override;
    static void Describe(engine::Fields<LookAtXZProjectOfCamera>& f) {
        f.Field("offsetAngle", &LookAtXZProjectOfCamera::offsetAngle);
    }
};

class IgnoreParentScale : public engine::Component {
  public:
    // The authored local scale has to be taken in Awake, before the first LateUpdate can change
    // it, because it is the reference for the later frames.
    void Awake() override { _initialScale = transform().localScale(); }
    void LateUpdate() override;
    static void Describe(engine::Fields<IgnoreParentScale>& f) { (void)f; }

  private:
    engine::Vector3 _initialScale;
};

// Keeps its world size, but follows the scaling of the whole model it belongs to.
class KeepWorldScale : public engine::Component {
  public:
    void Start() override;
    // The local scale has to offset whatever lies between the model and this object. With the
    // holder scaled to 2, the local scale must be 0.5 for a world size of 1; scaling the model to
    // 3 as well then gives 3 * 2 * 0.5 = 3. A zero parent scale must still leave a finite local
    // scale.
    void LateUpdate() override;
    static void Describe(engine::Fields<KeepWorldScale>& f) { (void)f; }

    engine::Vector3 initialScale;
    engine::Ref<engine::Transform> parent;
    engine::Ref<engine::Transform> rootModelParent;
    engine::Vector3 initialRootScale;
};

// The two end objects come from scene data, but the line renderer is private and unregistered, so
// the component has to obtain it itself before Update draws with it.
class LocalZLineRenderer : public engine::Component {
  public:
    engine::Ref<engine::Transform> startObject;
    engine::Ref<engine::Transform> endObject;

    void Awake() override;
    void Update() override;
    static void Describe(engine::Fields<LocalZLineRenderer>& f) {
        f.Field("startObject", &LocalZLineRenderer::startObject);
        f.Field("endObject", &LocalZLineRenderer::endObject);
    }

  private:
    engine::Ref<engine::LineRenderer> line;
};

class TwoPointDynamicLine : public engine::Component {
  public:
    engine::Ref<engine::LineRenderer> lineRenderer;
    engine::Ref<engine::Transform> posA;
    engine::Ref<engine::Transform> posB;

    // Places the line at once, so it does not keep its authored points until the first regular
    // Update.
    void Start() override { Update(); }
    void Update() override;
    static void Describe(engine::Fields<TwoPointDynamicLine>& f) {
        f.Field("lineRenderer", &TwoPointDynamicLine::lineRenderer);
        f.Field("posA", &TwoPointDynamicLine::posA);
        f.Field("posB", &TwoPointDynamicLine::posB);
    }
};

class LoadSceneButton : public engine::Component {
  public:
    int sceneIndex = 0;

    void Awake() override;
    static void Describe(engine::Fields<LoadSceneButton>& f) {
        f.Field("sceneIndex", &LoadSceneButton::sceneIndex);
    }

  private:
    void Load();
    // Not registered in Describe, so scene data cannot fill it; only the scene index is set there.
    engine::Ref<engine::Button> button;
};

class OpenScene : public engine::Component {
  public:
    void OpenSceneByName(std::string sceneName);
    static void Describe(engine::Fields<OpenScene>& f) {
        // Registered as an operation so that scene data, such as a button's event, can call it by
        // name; renaming the string breaks those bindings.
        f.Operation("OpenSceneByName", &OpenScene::OpenSceneByName);
    }
};

class SceneTemplate_RotateCube : public engine::Component {
  public:
    float rotateSpeed = 1.0f;
    engine::Vector3 objectRotation;

    void Update() override;
    static void Describe(engine::Fields<SceneTemplate_RotateCube>& f) {
        f.Field("rotateSpeed", &SceneTemplate_RotateCube::rotateSpeed);
        f.Field("objectRotation", &SceneTemplate_RotateCube::objectRotation);
    }
};

class FramerateBreaker : public engine::Component {
  public:
    void Start() override;
    static void Describe(engine::Fields<FramerateBreaker>& f) { (void)f; }
};

// A timeline clip that sends a named event to one state machine or to all of them.
class TimelineFsmEvent : public engine::PlayableBehaviour {
  public:
    // A clip is an asset and cannot point straight at a scene object, so the reference is resolved
    // through the director that plays it.
    engine::ExposedReference<engine::Fsm> fsmObject;
    std::string eventName;
    bool broadcastAll = false;
    bool enableDebug = false;

    void OnGraphStart(engine::PlayableDirector& director) override;
    // Called when the clip starts to play, whereas ProcessFrame is called again for each frame the
    // clip is active; work that must happen once per play belongs here.
    void OnBehaviourPlay(engine::PlayableDirector& director, const engine::FrameData& info) override;
    void ProcessFrame(engine::PlayableDirector& director, const engine::FrameData& info,
                      engine::GameObject* binding) override;

    static void Describe(engine::Fields<TimelineFsmEvent>& f);

  private:
    engine::Ref<engine::Fsm> fsm;
};

// The numbers are explicit and the underlying type is fixed, so a stored number keeps its meaning.
// Add new entries with new numbers instead of renumbering.
enum class ExperimentTypeCurse : std::int32_t {
    Science = 0,
    Physics = 1,
    Chemistry = 2,
    Biology = 3,
    Ganjeh = 4
};

// One entry of the developer menu. The Persian name, scene name and test flag match the three
// arguments of ButtonTestLoadGame::SetUp; the course and the number in it give the entry its
// place.
struct ExperimentDetails {
    int responsibleDeveloper = 0;
    ExperimentTypeCurse experimentTypeCurse = ExperimentTypeCurse::Science;
    std::string persianName;
    std::string sceneName;
    int numberInCourse = 0;
    bool isOkeyToTest = true;

    static void Describe(engine::Fields<ExperimentDetails>& f);
};

class ButtonTestLoadGame : public engine::Component {
  public:
    engine::Ref<engine::Text> texExperiment;
    engine::Ref<engine::Button> button;

    void SetUp(std::string persianName, std::string scenename, bool isOkey);
    static void Describe(engine::Fields<ButtonTestLoadGame>& f) {
        f.Field("texExperiment", &ButtonTestLoadGame::texExperiment);
        f.Field("button", &ButtonTestLoadGame::button);
    }

  private:
    // Load takes no argument, so the scene name given to SetUp has to be kept here until the
    // button is pressed.
    std::string _sceneName;
    void Load();
};

// The developer menu: one button per experiment scene, by course, in course order.
class MainMenuTestGame : public engine::Component {
  public:
    std::vector<ExperimentDetails> experimentDetailsList;
    std::vector<engine::Ref<engine::Transform>> content;
    engine::Ref<ButtonTestLoadGame> buttonTemplate;

    void Start() override;
    // The list, the containers and the template are all scene data, so adding an experiment to the
    // menu takes a new list entry and no code.
    static void Describe(engine::Fields<MainMenuTestGame>& f) {
        f.Field("experimentDetailsList", &MainMenuTestGame::experimentDetailsList);
        f.Field("content", &MainMenuTestGame::content);
        f.Field("buttonTemplate", &MainMenuTestGame::buttonTemplate);
    }
};

}  // namespace lab::framework
