/*
 * Small scene components that mostly act once per frame: a jittering readout, objects that turn to
 * the camera, scale keepers, lines between two points, and buttons or timeline clips that load
 * scenes and send events. They share little beyond DivideComponents. References are fetched
 * through Get on use, and a missing one usually means that the component skips its work. Several
 * depend on values captured in Awake or Start, or, for the timeline clip, when the graph starts.
 */
#include "experiment_framework/utilities/readouts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/math/random.h"
#include "engine/render/playable_director.h"

namespace lab::framework {
namespace {

// Turns a wanted world scale into a local one under a scaled parent: 1 under a parent of 2 gives
// 0.5.
engine::Vector3 DivideComponents(engine::Vector3 a, engine::Vector3 b) {
    // A zero parent scale leaves that component unchanged rather than making it infinite.
    return {b.x == 0 ? a.x : a.x / b.x, b.y == 0 ? a.y : a.y / b.y, b.z == 0 ? a.z : a.z / b.z};
}

}  // namespace

void TextNumberWithNoise::Describe(engine::Fields<TextNumberWithNoise>& f) {
    f.Field("value", &TextNumberWithNoise::value);
    f.Field("maxNoise", &TextNumberWithNoise::maxNoise);
    f.Field("minNoiseInterval", &TextNumberWithNoise::minNoiseInterval);
    f.Field("maxNoiseInterval", &TextNumberWithNoise::maxNoiseInterval);
    f.Field("valueText", &TextNumberWithNoise::valueText);
    f.Field("seed", &TextNumberWithNoise::seed);
    f.Operation("SetValue", &TextNumberWithNoise::SetValue);
}

void TextNumberWithNoise::Start() {
    engine::Random::InitState(seed);
}

// Starts a new loop on each enable; OnDisable stops it and clears the handle, so two loops do not
// write to the same label.
void TextNumberWithNoise::OnEnable() {
    _jitter = StartRoutine(Jitter());
}

void TextNumberWithNoise::OnDisable() {
    StopRoutine(_jitter);
    _jitter = {};
}

// Runs until it is stopped. It reads `value` anew in each round, so a change shows up at the next
// one without a restart, and it draws a new waiting time after each text.
engine::Routine TextNumberWithNoise::Jitter() {
    for (;;) {
        const float noise = engine::Random::Range(-maxNoise, maxNoise);
        const float raw = value + noise;
        // Cuts to one decimal toward zero instead of rounding: 20.37 loses about 0.07 and shows as
        // 20.3, and -0.37 shows as -0.3.
        const float shown = raw - std::fmod(raw, 0.1f);
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", static_cast<double>(shown));
        if (auto* label = valueText.Get()) label->SetText(text);
        co_await engine::WaitForSeconds{engine::Random::Range(minNoiseInterval, maxNoiseInterval)};
    }
}

// Shows the plain whole number at once; the next round of Jitter replaces it with a noisy one
// around the new value.
void TextNumberWithNoise::SetValue(int newValue) {
    if (auto* label = valueText.Get()) label->SetText(std::to_string(newValue));
    value = static_cast<float>(newValue);
}

// Runs in LateUpdate, after the Update calls of the frame, so it sees where the camera ended up.
void UiFaceCamera::LateUpdate() {
    auto* camera = mainCamera.Get();
    if (camera == nullptr) return;
    transform().LookAt(camera->transform().position());
    const engine::Vector3 euler = transform().eulerAngles();
    // Keeps only the turn around the vertical axis, so the panel stays upright when the camera is
    // above or below it: angles of (30, 120, 0) become (0, 120, 0). LookAt has to come first, as
    // it supplies that turn.
    transform().SetEulerAngles({0, euler.y, 0});
}

// Asks for the main camera in each frame, so a switch of cameras is followed. Unlike UiFaceCamera
// it keeps the tilt toward a higher or lower camera.
void LookAtCamera::Update() {
    if (auto* camera = engine::Camera::main())
        transform().LookAt(camera->transform().position(), engine::Vector3::up());
}

// The camera is looked up once here; Update follows this one even if another becomes the main
// camera later.
void LookAtXZProjectOfCamera::Start() {
    if (auto* camera = engine::Camera::main()) cameraTransform = &camera->transform();
}

void LookAtXZProjectOfCamera::Update() {
    auto* camera = cameraTransform.Get();
    if (camera == nullptr) return;
    const engine::Vector3 toCamera = camera->position() - transform().position();
    // Dropping the height leaves the horizontal direction: an object at the origin and a camera at
    // (3, 2, 4) give (3, 0, 4).
    lookVector = {toCamera.x, 0, toCamera.z};
    const engine::Vector3 forward = transform().forward();
    // The object keeps its own forward direction and only rolls around it, with lookVector as the
    // up hint. The offset angle is applied after that, around the same forward axis.
    transform().SetRotation(engine::Quaternion::AngleAxis(offsetAngle, forward) *
                            engine::Quaternion::LookRotation(forward, lookVector));
}

// Recomputed in each frame because the parent's scale may change at any time. With an initial
// scale of 1, a parent that grows from 1 to 2 brings the local scale down to 0.5.
void IgnoreParentScale::LateUpdate() {
    auto* parent = transform().parent();
    if (parent == nullptr) return;
    transform().SetLocalScale(DivideComponents(_initialScale, parent->lossyScale()));
}

// Records the starting state that LateUpdate measures against. The parent and root are captured
// once, so moving the object under another parent later is not taken into account.
void KeepWorldScale::Start() {
    parent = transform().parent();
    initialScale = transform().lossyScale();
    rootModelParent = &transform().root();
    initialRootScale = transform().root().localScale();
}

void KeepWorldScale::LateUpdate() {
    auto* p = parent.Get();
    if (p == nullptr) return;
    float k = 1.0f;
    // Only x is compared, so the root is taken to scale evenly. A starting x of 0 would divide by
    // zero and leaves k at 1.
    if (auto* root = rootModelParent.Get(); root && initialRootScale.x != 0)
        k = root->localScale().x / initialRootScale.x;
    transform().SetLocalScale(DivideComponents(initialScale * k, p->lossyScale()));
}

void LocalZLineRenderer::Awake() {
    line = GetComponent<engine::LineRenderer>();
    if (auto* l = line.Get()) {
        // Update writes world positions, so the line must read its points as world coordinates
        // rather than relative to its own transform.
        l->useWorldSpace = true;
        l->SetPositionCount(2);
    }
}

void LocalZLineRenderer::Update() {
    auto* l = line.Get();
    auto* start = startObject.Get();
    auto* end = endObject.Get();
    // With either end missing, the line keeps the points it was last given.
    if (!l || !start || !end) return;
    l->SetPosition(0, start->position());
    l->SetPosition(1, end->position());
}

void TwoPointDynamicLine::Update() {
    auto* l = lineRenderer.Get();
    auto* a = posA.Get();
    auto* b = posB.Get();
    if (!l || !a || !b) return;
    // Adds the two points if they are lacking but does not shorten a longer line, whose further
    // points stay as they are.
    if (l->positionCount() < 2) l->SetPositionCount(2);
    l->SetPosition(0, a->position());
    l->SetPosition(1, b->position());
}

void LoadSceneButton::Awake() {
    button = GetComponent<engine::Button>();
    if (auto* b = button.Get()) {
        // Listeners already added to the button in code are dropped, so a click runs Load alone.
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener(this, &LoadSceneButton::Load);
    }
}

void LoadSceneButton::Load() {
    engine::SceneManager::LoadSceneByIndex(sceneIndex);
}

void OpenScene::OpenSceneByName(std::string sceneName) {
    engine::SceneManager::LoadScene(sceneName);
}

void SceneTemplate_RotateCube::Update() {
    // Scaled by frame time, so the speed does not depend on the frame rate: (0, 90, 0) with speed
    // 1 turns by 1.8 around the object's own y axis in a frame of 0.02 seconds.
    transform().Rotate(objectRotation * (engine::Time::deltaTime() * rotateSpeed), engine::Space::Self);
}

void FramerateBreaker::Start() {
    engine::Time::SetTargetFrameRate(-1);
}

void TimelineFsmEvent::Describe(engine::Fields<TimelineFsmEvent>& f) {
    f.Field("fsmObject", &TimelineFsmEvent::fsmObject);
    f.Field("eventName", &TimelineFsmEvent::eventName);
    f.Field("broadcastAll", &TimelineFsmEvent::broadcastAll);
    f.Field("enableDebug", &TimelineFsmEvent::enableDebug);
}

// The clip holds a reference that only the director can resolve to a scene object, so this has to
// happen before OnBehaviourPlay sends to it.
void TimelineFsmEvent::OnGraphStart(engine::PlayableDirector& director) {
    fsm = fsmObject.Resolve(director);
}

void TimelineFsmEvent::OnBehaviourPlay(engine::PlayableDirector&, const engine::FrameData&) {
    // Broadcasting takes priority: even if a machine is set, the event then goes out once to all
    // and not a second time to that machine.
    if (broadcastAll) {
        engine::Fsm::BroadcastEvent(eventName);
        if (enableDebug) engine::Log::Info("The event: " + eventName + " has been sent broadcast to all");
        return;
    }
    if (auto* machine = fsm.Get()) {
        machine->SendEvent(eventName);
        if (enableDebug)
            engine::Log::Info("The event: " + eventName +
                              " has been sent to FSM: " + machine->gameObject().name());
        return;
    }
    if (enableDebug) engine::Log::Info("You are missing a FSM name.");
}

void TimelineFsmEvent::ProcessFrame(engine::PlayableDirector&, const engine::FrameData& info,
                                    engine::GameObject*) {
    // Nothing remembers that the message was logged, so it repeats for each processed frame while
    // the name is empty and debugging is on.
    if (info.time > 0 && eventName.empty() && enableDebug)
        engine::Log::Info("You are missing an event name.");
}

void ExperimentDetails::Describe(engine::Fields<ExperimentDetails>& f) {
    f.Field("responsibleDeveloper", &ExperimentDetails::responsibleDeveloper);
    f.Field("experimentTypeCurse", &ExperimentDetails::experimentTypeCurse);
    f.Field("persianName", &ExperimentDetails::persianName);
    f.Field("sceneName", &ExperimentDetails::sceneName);
    f.Field("numberInCourse", &ExperimentDetails::numberInCourse);
    f.Field("isOkeyToTest", &ExperimentDetails::isOkeyToTest);
}

// Can be called again on the same button: clearing the listeners first keeps one click from
// loading a scene twice. A scene that is not ready for testing still gets a visible button, but
// one that cannot be pressed.
void ButtonTestLoadGame::SetUp(std::string persianName, std::string scenename, bool isOkey) {
    if (auto* label = texExperiment.Get()) label->SetText(std::move(persianName));
    _sceneName = std::move(scenename);
    if (auto* b = button.Get()) {
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener(this, &ButtonTestLoadGame::Load);
        b->SetInteractable(isOkey);
    }
}

void ButtonTestLoadGame::Load() {
    engine::SceneManager::LoadScene(_sceneName);
}

// Builds one button per experiment from the template and puts it into the container of its course.
// Without a template nothing is built.
void MainMenuTestGame::Start() {
    auto* prototype = buttonTemplate.Get();
    if (prototype == nullptr) return;
    // Sorting before creating sets the order of the buttons within each container. Being stable,
    // it keeps experiments with the same number in the order they were listed.
    std::stable_sort(experimentDetailsList.begin(), experimentDetailsList.end(),
                     [](const auto& a, const auto& b) { return a.numberInCourse < b.numberInCourse; });
    for (const auto& details : experimentDetailsList) {
        const auto course = static_cast<std::size_t>(details.experimentTypeCurse);
        // The course's enum value is the index into `content`. With three containers, course 3 is
        // out of range and gets null, just like an empty slot; that experiment is skipped with a
        // warning and the others still get their buttons.
        auto* container = course < content.size() ? content[course].Get() : nullptr;
        if (container == nullptr) {
            engine::Log::Warning("MainMenuTestGame: no container for course " + std::to_string(course));
            continue;
        }
        auto& button = engine::Instantiate(*prototype, container);
        button.SetUp(details.persianName, details.sceneName, details.isOkeyToTest);
    }
}

}  // namespace lab::framework
