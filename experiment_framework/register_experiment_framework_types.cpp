/*
 * Fills the given type registry with the assets, components and models of the experiment
 * framework, each under a fixed string name. Alongside, it hands the engine small reset functions
 * for static values that outlive a scene, such as the view mode and the current canvas. It is one
 * straight run of calls without branches or a result, so the list does not vary by platform or
 * caller. Entries are grouped by area, and models and assets usually stand ahead of the components
 * that go with them. A new type needs its header included here and a line of its own.
 */
#include "experiment_framework/register_experiment_framework_types.h"

#include "engine/core/process_state.h"
#include "engine/serial/type_registry.h"
#include "experiment_framework/analytics/data_analytics_manager.h"
#include "experiment_framework/ar/ar_poses.h"
#include "experiment_framework/ar/surface_placement.h"
#include "experiment_framework/audio/audio_emitters.h"
#include "experiment_framework/audio/audio_manager.h"
#include "experiment_framework/camera/camera_data.h"
#include "experiment_framework/camera/camera_movement.h"
#include "experiment_framework/camera/camera_movement_new_input.h"
#include "experiment_framework/camera/pan_rotate.h"
#include "experiment_framework/channels/channel_raisers.h"
#include "experiment_framework/channels/scriptable_event.h"
#include "experiment_framework/effects/motion_effects.h"
#include "experiment_framework/effects/orbiting_ellipse_arrows.h"
#include "experiment_framework/effects/particle_effects.h"
#include "experiment_framework/effects/surface_effects.h"
#include "experiment_framework/effects/wave_oscillator.h"
#include "experiment_framework/flags/details.h"
#include "experiment_framework/flags/flag.h"
#include "experiment_framework/flags/highlighter.h"
#include "experiment_framework/flags/object_toggle_activator.h"
#include "experiment_framework/hud/back_panel.h"
#include "experiment_framework/hud/controller_panel.h"
#include "experiment_framework/hud/goal_panel_manager.h"
#include "experiment_framework/hud/landscape_experiment_canvas.h"
#include "experiment_framework/hud/menu_scene.h"
#include "experiment_framework/hud/new_experiment_canvas.h"
#include "experiment_framework/hud/panel_base.h"
#include "experiment_framework/hud/quest_complete_panel.h"
#include "experiment_framework/hud/quest_objective_ui.h"
#include "experiment_framework/hud/quest_panels_manager.h"
#include "experiment_framework/hud/sound_buttons.h"
#include "experiment_framework/interaction/clickable_object.h"
#include "experiment_framework/interaction/cooldown.h"
#include "experiment_framework/interaction/drag_object.h"
#include "experiment_framework/interaction/drag_with_camera.h"
#include "experiment_framework/interaction/draggable.h"
#include "experiment_framework/interaction/drop_zones.h"
#include "experiment_framework/quest/quest_data.h"
#include "experiment_framework/quest/quest_manager.h"
#include "experiment_framework/sequences/checklist_board.h"
#include "experiment_framework/sequences/object_sequence.h"
#include "experiment_framework/spawning/model_spawner.h"
#include "experiment_framework/spawning/models_activator.h"
#include "experiment_framework/spawning/object_runner.h"
#include "experiment_framework/timers/timers.h"
#include "experiment_framework/triggers/triggers.h"
#include "experiment_framework/tutorial/first_tutorial.h"
#include "experiment_framework/tutorial/tutorial_canvas_manager.h"
#include "experiment_framework/utilities/readouts.h"
#include "experiment_framework/view_mode/ar_support_checker.h"
#include "experiment_framework/view_mode/camera_permission.h"
#include "experiment_framework/view_mode/change_view_mode.h"
#include "experiment_framework/view_mode/change_view_mode_ui.h"
#include "experiment_framework/view_mode/mode_objects.h"

namespace lab::framework {

// Two kinds of calls are mixed here. Those on `registry` go to the object passed in, while
// AddProcessStateReset and RegisterPlayableBehaviour are free engine functions that do not receive
// it, so running this function for a second registry makes those calls again. The reset lambdas
// capture nothing and write static members, so they need no living scene object. The first one
// matters to the completion tests: one of them ends with the view mode at 7, and the reset puts
// back 0, the 3D view.
void RegisterExperimentFrameworkTypes(engine::TypeRegistry& registry) {
    // The view mode outlives scenes, not tests.
    engine::AddProcessStateReset("view mode", [] { ChangeViewMode::viewMode = 0; });
    // A static pointer keeps its value when the scene goes, so without this a later test could
    // start with the canvas of an earlier one.
    engine::AddProcessStateReset("experiment canvas", [] { ExperimentCanvas::instance = nullptr; });
    // The default is read from the class constant when the reset runs, so a change of
    // kDefaultScene needs no edit here. The view mode and the touch count are reset to literals
    // instead, which have to be changed by hand if their starting values change.
    engine::AddProcessStateReset("experiment menu",
                                 [] { ExperimentMenu::sceneName = ExperimentMenu::kDefaultScene; });

    // The quest assets are listed from the inside out: a QuestSO holds QuestObjectiveSO entries,
    // and each entry points to an ObjectiveID. The same ids are what reports carry, and the runner
    // looks for a reported id among the objectives of its quest.
    registry.RegisterAsset<ObjectiveID>("ObjectiveID");
    registry.RegisterAsset<QuestObjectiveSO>("QuestObjectiveSO");
    registry.RegisterAsset<QuestSO>("QuestSO");

    // Only the `quest` field is described for this type. Its run state, such as elapsedTime and
    // isCompleted, is public for tests and the display but is not listed in Describe, so a new
    // field that scenes should set has to be added there as well.
    registry.RegisterComponent<QuestManager>("QuestManager");
    // Besides its two fields, the bridge describes its four report methods as named operations for
    // scene callbacks. Those names are strings too, so renaming a method in C++ does not rename
    // its operation.
    registry.RegisterComponent<QuestEventBridge>("QuestEventBridge");

    // The mode is held in the static ChangeViewMode::viewMode and not in an instance: 0 is the 3D
    // view, 1 and 2 are the AR views and 3 is the cube view.
    registry.RegisterComponent<ChangeViewMode>("ChangeViewMode");
    registry.RegisterComponent<ChangeViewModeUI>("ChangeViewModeUI");
    registry.RegisterComponent<CameraPermission>("CameraPermission");
    // The string repeats the class name letter for letter, but the compiler does not compare the
    // two. Correcting the spelling on one side only would still build, and whatever refers to the
    // type by its registered name would have to change together with the string.
    registry.RegisterComponent<Popup_NoCameraPermision>("Popup_NoCameraPermision");
    registry.RegisterComponent<ARSupportChecker>("ARSupportChecker");
    registry.RegisterComponent<ARUIHandler>("ARUIHandler");
    registry.RegisterComponent<ActiveOnSpecificMode>("ActiveOnSpecificMode");
    registry.RegisterComponent<ARModeItemRemover>("ARModeItemRemover");
    registry.RegisterComponent<ParticleToggle>("ParticleToggle");

    // Seven event assets, one without a typed prefix and six named after what they carry. Each has
    // a listener component in the same order below, so a new payload kind needs a line in both
    // runs.
    registry.RegisterAsset<ScriptableEvent>("ScriptableEvent");
    registry.RegisterAsset<BoolScriptableEvent>("BoolScriptableEvent");
    registry.RegisterAsset<IntScriptableEvent>("IntScriptableEvent");
    registry.RegisterAsset<FloatScriptableEvent>("FloatScriptableEvent");
    registry.RegisterAsset<StringScriptableEvent>("StringScriptableEvent");
    registry.RegisterAsset<SpriteScriptableEvent>("SpriteScriptableEvent");
    registry.RegisterAsset<Vector2ScriptableEvent>("Vector2ScriptableEvent");
    // The listeners are components and the events are assets, so the two halves of a pair go
    // through different registry calls. Each call names one type, and registering the plain
    // listener does not enter the typed ones.
    registry.RegisterComponent<ScriptableEventListener>("ScriptableEventListener");
    registry.RegisterComponent<BoolScriptableEventListener>("BoolScriptableEventListener");
    registry.RegisterComponent<IntScriptableEventListener>("IntScriptableEventListener");
    registry.RegisterComponent<FloatScriptableEventListener>("FloatScriptableEventListener");
    registry.RegisterComponent<StringScriptableEventListener>("StringScriptableEventListener");
    registry.RegisterComponent<SpriteScriptableEventListener>("SpriteScriptableEventListener");
    registry.RegisterComponent<Vector2ScriptableEventListener>("Vector2ScriptableEventListener");
    // The raisers do not mirror the seven events: string has two of them, for text and for
    // buttons, and no raiser here is named after the sprite or Vector2 event.
    registry.RegisterComponent<SliderFloatEventRaiser>("SliderFloatEventRaiser");
    registry.RegisterComponent<SliderIntEventRaiser>("SliderIntEventRaiser");
    registry.RegisterComponent<ToggleBoolEventRaiser>("ToggleBoolEventRaiser");
    registry.RegisterComponent<TextStringEventRaiser>("TextStringEventRaiser");
    registry.RegisterComponent<ButtonStringEventRaiser>("ButtonStringEventRaiser");
    registry.RegisterComponent<SelectableButton>("SelectableButton");
    registry.RegisterComponent<CollisionDetector>("CollisionDetector");

    // Models go through a third registry call, apart from assets and components. These three are
    // listed before the triggers and sequences of the same group.
    registry.RegisterModel<RangItem>("RangItem");
    registry.RegisterModel<ObjectEventPair>("ObjectEventPair");
    // This type is nested in ObjectSequence, and its registered name joins the two parts with a
    // dot where C++ writes "::". It is the one entry whose string is not simply the C++ name, and
    // the outer part keeps it distinct from a Step nested in some other class.
    registry.RegisterModel<ObjectSequence::Step>("ObjectSequence.Step");
    registry.RegisterComponent<ButtonClickTrigger>("ButtonClickTrigger");
    registry.RegisterComponent<SliderValueTrigger>("SliderValueTrigger");
    registry.RegisterComponent<ToggleValueTrigger>("ToggleValueTrigger");
    registry.RegisterComponent<RangeDetector>("RangeDetector");
    // The next two names differ in "Based" and "Base" as well as in their endings. They are
    // separate classes, and the strings follow each spelling exactly.
    registry.RegisterComponent<RaiseEventBasedOnObject>("RaiseEventBasedOnObject");
    registry.RegisterComponent<RaiseEventBaseOnQuest>("RaiseEventBaseOnQuest");
    registry.RegisterComponent<ListenerQuestEvent>("ListenerQuestEvent");
    registry.RegisterComponent<ObjectActivatorCollider>("ObjectActivatorCollider");
    registry.RegisterComponent<TagChanger>("TagChanger");
    registry.RegisterComponent<CountdownTimer>("CountdownTimer");
    registry.RegisterComponent<NumberCounter>("NumberCounter");
    // Not the same type as DelayActivator, which is registered with the spawning types further
    // down. The names differ by two letters, so check which one is meant before editing either.
    registry.RegisterComponent<DelayedActivator>("DelayedActivator");
    registry.RegisterComponent<ActivateObjectsOverTime>("ActivateObjectsOverTime");
    registry.RegisterComponent<ObjectSequence>("ObjectSequence");
    registry.RegisterComponent<TimeLineManager>("TimeLineManager");
    registry.RegisterComponent<ChecklistItem>("ChecklistItem");
    registry.RegisterComponent<ChecklistBoard>("ChecklistBoard");

    // The variants for the main menu and for sound effects have entries of their own beside
    // AudioManager and AudioPlayEnabled, so swapping one for the other means changing the
    // registered name that is used.
    registry.RegisterComponent<AudioManager>("AudioManager");
    registry.RegisterComponent<AudioManagerMainMenu>("AudioManagerMainMenu");
    registry.RegisterComponent<AudioAwakePlayer>("AudioAwakePlayer");
    registry.RegisterComponent<AudioPlayEnabled>("AudioPlayEnabled");
    registry.RegisterComponent<AudioPlayEnabledSfx>("AudioPlayEnabledSfx");
    registry.RegisterComponent<AudioButtonUI>("AudioButtonUI");
    registry.RegisterComponent<AudioPlayerButton>("AudioPlayerButton");
    registry.RegisterComponent<AudioSliderChanged>("AudioSliderChanged");
    registry.RegisterComponent<AmbientSoundButton>("AmbientSoundButton");
    registry.RegisterComponent<AudioTester>("AudioTester");

    registry.RegisterComponent<TextNumberWithNoise>("TextNumberWithNoise");
    registry.RegisterComponent<UiFaceCamera>("UiFaceCamera");
    registry.RegisterComponent<LookAtCamera>("LookAtCamera");
    registry.RegisterComponent<LookAtXZProjectOfCamera>("LookAtXZProjectOfCamera");
    registry.RegisterComponent<IgnoreParentScale>("IgnoreParentScale");
    registry.RegisterComponent<KeepWorldScale>("KeepWorldScale");
    registry.RegisterComponent<LocalZLineRenderer>("LocalZLineRenderer");
    registry.RegisterComponent<TwoPointDynamicLine>("TwoPointDynamicLine");
    registry.RegisterComponent<LoadSceneButton>("LoadSceneButton");
    registry.RegisterComponent<OpenScene>("OpenScene");
    registry.RegisterComponent<SceneTemplate_RotateCube>("SceneTemplate_RotateCube");
    registry.RegisterComponent<FramerateBreaker>("FramerateBreaker");
    // A model among components: the other entries around it are registered as components, so the
    // call has to stay RegisterModel if the lines are reordered.
    registry.RegisterModel<ExperimentDetails>("ExperimentDetails");
    registry.RegisterComponent<ButtonTestLoadGame>("ButtonTestLoadGame");
    registry.RegisterComponent<MainMenuTestGame>("MainMenuTestGame");
    // The one entry that does not pass through `registry`. The type is given to the engine
    // directly, so looking for it among the registry calls finds nothing.
    engine::RegisterPlayableBehaviour<TimelineFsmEvent>("TimelineFsmEvent");

    registry.RegisterComponent<DataAnalyticsManager>("DataAnalyticsManager");

    registry.RegisterComponent<QuestObjectiveUI>("QuestObjectiveUI");
    registry.RegisterComponent<QuestPanelsManager>("QuestPanelsManager");
    registry.RegisterComponent<QuestCompletePanel>("QuestCompletePanel");
    registry.RegisterComponent<GoalPanelManager>("GoalPanelManager");
    registry.RegisterComponent<GuideSoundButton>("GuideSoundButton");
    registry.RegisterComponent<DescriptionSoundButton>("DescriptionSoundButton");

    // The only asset among the panel types; the rest of this group are components.
    registry.RegisterAsset<SOPanelModule>("SOPanelModule");
    registry.RegisterComponent<NewExperimentCanvas>("NewExperimentCanvas");
    registry.RegisterComponent<GuidePanel>("GuidePanel");
    registry.RegisterComponent<ChackListPanel>("ChackListPanel");
    // ControllerPanelNew and ControllerPanel are both registered, as are NewExperimentCanvas and
    // ExperimentCanvas. The newer sounding name does not replace the other, and either can be
    // asked for.
    registry.RegisterComponent<ControllerPanelNew>("ControllerPanelNew");
    registry.RegisterComponent<DescriptionManager>("DescriptionManager");
    registry.RegisterComponent<DescriptionInvoker>("DescriptionInvoker");
    registry.RegisterComponent<ControllerPanel>("ControllerPanel");
    registry.RegisterComponent<SwitchModel>("SwitchModel");
    registry.RegisterComponent<SwitchModeToggle>("SwitchModeToggle");
    // This is the class whose static `instance` is cleared by the "experiment canvas" reset above.
    // The other two canvas types have no reset of their own here.
    registry.RegisterComponent<ExperimentCanvas>("ExperimentCanvas");
    registry.RegisterComponent<LandscapeExperimentCanvas>("LandscapeExperimentCanvas");
    // Both back panels are registered without a platform condition, so the WebGL name is also
    // known in builds for other platforms, and the normal one in WebGL builds.
    registry.RegisterComponent<BackPanelNormal>("BackPanelNormal");
    registry.RegisterComponent<BackPanelWebGL>("BackPanelWebGL");
    registry.RegisterComponent<BackManager>("BackManager");

    registry.RegisterComponent<Flag>("Flag");
    registry.RegisterComponent<FlagsParent>("FlagsParent");
    registry.RegisterComponent<FlagToggle>("FlagToggle");
    registry.RegisterComponent<ShowFlag>("ShowFlag");
    registry.RegisterComponent<FlagPoint>("FlagPoint");
    registry.RegisterComponent<DetailsMoveController>("DetailsMoveController");
    registry.RegisterComponent<FlagShowText>("FlagShowText");
    registry.RegisterComponent<Object3DHighlighter>("Object3DHighlighter");
    registry.RegisterComponent<UiHighlighter>("UiHighlighter");
    // ObjectToggle is a model, while the button and the activator that share its prefix are
    // components. ObjectToggler, in the spawning group, is a different type again.
    registry.RegisterModel<ObjectToggle>("ObjectToggle");
    registry.RegisterComponent<ObjectToggleButton>("ObjectToggleButton");
    registry.RegisterComponent<ObjectToggleActivator>("ObjectToggleActivator");

    registry.RegisterAsset<ModelSpawnDataSO>("ModelSpawnDataSO");
    registry.RegisterComponent<ModelSpawner>("ModelSpawner");
    registry.RegisterComponent<DelayActivator>("DelayActivator");
    registry.RegisterComponent<ActivateModelButton>("ActivateModelButton");
    registry.RegisterComponent<ModelsActivator>("ModelsActivator");
    registry.RegisterComponent<GradualModelsActivator>("GradualModelsActivator");
    // Registered as a model, unlike the ObjectRunnerManager component that follows it.
    registry.RegisterModel<ObjectRunnerGroup>("ObjectRunnerGroup");
    registry.RegisterComponent<ObjectRunnerManager>("ObjectRunnerManager");
    registry.RegisterComponent<ObjectScaler>("ObjectScaler");
    registry.RegisterComponent<ObjectTrasmitter>("ObjectTrasmitter");
    registry.RegisterComponent<ObjectWaiter>("ObjectWaiter");
    registry.RegisterComponent<ObjectFlagActivator>("ObjectFlagActivator");
    registry.RegisterComponent<ObjectActivator>("ObjectActivator");
    registry.RegisterComponent<ObjectToggler>("ObjectToggler");

    registry.RegisterComponent<RotationMotor>("RotationMotor");
    registry.RegisterComponent<ChangeAnimatorParameterOverTime>("ChangeAnimatorParameterOverTime");
    registry.RegisterComponent<LocalAxisRotator>("LocalAxisRotator");
    registry.RegisterComponent<ArrowFloat>("ArrowFloat");
    registry.RegisterComponent<OrbitingEllipseArrows>("OrbitingEllipseArrows");
    // The two oscillator components each come with their own pair of models. The balance pair has
    // separate types and names, so a field added to OscillationInfo needs its own decision for
    // BalanceOscillationInfo.
    registry.RegisterModel<OscillationInfo>("OscillationInfo");
    registry.RegisterModel<OscillatingObject>("OscillatingObject");
    registry.RegisterComponent<WaveOscillator>("WaveOscillator");
    registry.RegisterModel<BalanceOscillationInfo>("BalanceOscillationInfo");
    registry.RegisterModel<BalanceOscillatingObject>("BalanceOscillatingObject");
    registry.RegisterComponent<WaveOscillator_TempBalance>("WaveOscillator_TempBalance");
    registry.RegisterComponent<BoundaryConstrainedFollower>("BoundaryConstrainedFollower");
    registry.RegisterModel<BlendShapeTarget>("BlendShapeTarget");
    registry.RegisterComponent<BlendShapeDeltaLinker>("BlendShapeDeltaLinker");
    registry.RegisterComponent<SpeedTrailController>("SpeedTrailController");
    registry.RegisterComponent<GlowPulseController>("GlowPulseController");
    registry.RegisterComponent<MaskController>("MaskController");
    registry.RegisterComponent<ParticleOnObject>("ParticleOnObject");
    registry.RegisterComponent<FlameParticle>("FlameParticle");
    registry.RegisterComponent<AnimatorVariableController>("AnimatorVariableController");

    // Camera, AR object and cube data follow one pattern: a model, then an asset, then the
    // components. Keep the three kinds apart when adding another set, since each goes through its
    // own registry call.
    registry.RegisterModel<CameraDataInitialize>("CameraDataInitialize");
    registry.RegisterAsset<SOCameraData>("SOCameraData");
    registry.RegisterComponent<CameraMovement>("CameraMovement");
    registry.RegisterComponent<CameraMovement_NewInput>("CameraMovement_NewInput");
    registry.RegisterComponent<PanRotateManager>("PanRotateManager");
    registry.RegisterComponent<PanRotateUI>("PanRotateUI");

    // Placed beside its type and not with the resets at the top. The count is static, so a test
    // that ended with two touches would otherwise leave 2 as the last count for the next one.
    engine::AddProcessStateReset("touch handler", [] { TouchHandler::sLastTouchCount = 0; });
    registry.RegisterModel<ARObjectInitialData>("ARObjectInitialData");
    registry.RegisterAsset<ARObjectTransformDataSO>("ARObjectTransformDataSO");
    registry.RegisterComponent<ARObjectHandler>("ARObjectHandler");
    registry.RegisterModel<CubeDataInitialize>("CubeDataInitialize");
    registry.RegisterAsset<SOCubeDataTransform>("SOCubeDataTransform");
    registry.RegisterComponent<CubeRotation>("CubeRotation");
    registry.RegisterComponent<ProductPlacement>("ProductPlacement");
    registry.RegisterComponent<TouchHandler>("TouchHandler");

    // Another static that survives its scene: once set to true it would still be true in the next
    // test. The reset is added when this function runs and is not carried out here.
    engine::AddProcessStateReset("tutorial scene", [] { TutorialCanvasManager::_ARSceneIsLoaded = false; });
    registry.RegisterModel<TutorialStepData>("TutorialStepData");
    registry.RegisterComponent<TutorialCanvasManager>("TutorialCanvasManager");
    registry.RegisterComponent<TutorialObject>("TutorialObject");
    registry.RegisterComponent<FirstTutorial>("FirstTutorial");
    registry.RegisterComponent<PanelTutorial>("PanelTutorial");
    registry.RegisterComponent<TutorialExtra>("TutorialExtra");
    registry.RegisterComponent<PanelVideoTutorial>("PanelVideoTutorial");

    registry.RegisterComponent<Draggable>("Draggable");
    // Both this class and the plain Draggable stay registered, as with CameraMovement and
    // CameraMovement_NewInput. Code or data that names one of them does not get the other.
    registry.RegisterComponent<Draggable_NewInput>("Draggable_NewInput");
    registry.RegisterComponent<DragObject>("DragObject");
    registry.RegisterComponent<DraggableObject>("DraggableObject");
    registry.RegisterComponent<ClickableObject>("ClickableObject");
    registry.RegisterComponent<ClickOnObjectInScene>("ClickOnObjectInScene");
    registry.RegisterComponent<SolubleContainer>("SolubleContainer");
    registry.RegisterComponent<Cooldown>("Cooldown");
    registry.RegisterComponent<CooldownImage>("CooldownImage");
    // NewDragWithCamera, DragWithCamera and DragWithCameraManager are three separate entries, and
    // DraggableObject and DragObject are likewise two. Match the whole name when searching here,
    // because a search for the shorter one also finds the longer.
    registry.RegisterComponent<NewDragWithCamera>("NewDragWithCamera");
    registry.RegisterComponent<DragWithCameraManager>("DragWithCameraManager");
    registry.RegisterComponent<DraggableAR>("DraggableAR");
    registry.RegisterComponent<DragWithCamera>("DragWithCamera");
    registry.RegisterComponent<DropZone>("DropZone");
    registry.RegisterComponent<SnapOnTrigger>("SnapOnTrigger");
    registry.RegisterComponent<Scissors>("Scissors");
}

}  // namespace lab::framework
