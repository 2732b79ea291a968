/*
 * Implements how panels open, close and exclude one another. An enabled panel registers with its
 * canvas and raises OnShow when it shows; the canvas answers by hiding the panels of the modules
 * it lists. Closing runs a half-second tween and then deactivates the object, and the animated
 * opening waits the same time. The guide follows the current objective, while the description
 * panel is filled by an event that DescriptionInvoker raises and reports its objective when it is
 * closed or replaced.
 */
#include "experiment_framework/hud/panel_base.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/layout_rebuilder.h"
#include "engine/ui/rect_transform.h"
#include "experiment_framework/hubs/audio_event_manager.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiment_framework/hud/landscape_experiment_canvas.h"
#include "experiment_framework/hud/new_experiment_canvas.h"
#include "experiment_framework/hud/sound_buttons.h"

namespace lab::framework {

void PanelBase::Describe(engine::Fields<PanelBase>& f) {
    f.Field("newExperimentCanvas", &PanelBase::newExperimentCanvas);
    f.Field("landscapeCanvas", &PanelBase::landscapeCanvas);
    f.Field("panel", &PanelBase::panel);
    f.Field("panelModule", &PanelBase::panelModule);
    f.Field("panelDeactivated", &PanelBase::panelDeactivated);
    f.Field("hideOnGoalPanelStart", &PanelBase::hideOnGoalPanelStart);
    f.Operation("Show", &PanelBase::Show);
    f.Operation("Hide", &PanelBase::Hide);
    f.Operation("ForceHide", &PanelBase::ForceHide);
    f.Operation("Toggle", &PanelBase::Toggle);
}

// Derived panels that override OnEnable or OnDisable must call these versions, or the canvas won't
// know the panel and it won't react to the goal panel.
void PanelBase::OnEnable() {
    Register();
    QuestEventManager::GoalPanelStart.Add(this, &PanelBase::OnGoalPanelStart);
}

void PanelBase::OnDisable() {
    Unregister();
    QuestEventManager::GoalPanelStart.Remove(this, &PanelBase::OnGoalPanelStart);
}

void PanelBase::Register() {
    if (auto* canvas = newExperimentCanvas.Get()) canvas->RegisterItem(*this);
    if (auto* canvas = landscapeCanvas.Get()) canvas->RegisterItem(*this);
}

void PanelBase::Unregister() {
    if (auto* canvas = newExperimentCanvas.Get()) canvas->UnRegisterItem(*this);
    if (auto* canvas = landscapeCanvas.Get()) canvas->UnRegisterItem(*this);
}

void PanelBase::OnGoalPanelStart() {
    if (hideOnGoalPanelStart) Hide();
}

// The base version raises the event and nothing more; it does not activate the panel. Derived
// classes open it themselves, through AnimatedShow or their own tween.
void PanelBase::Show() {
    OnShow.Invoke(this);
}

void PanelBase::SetUp() {
    engine::Log::Info("SetUp");
}

void PanelBase::Hide() {
    auto* p = panel.Get();
    if (p == nullptr) return;
    // The object is deactivated after the tween, so it still counts as active for 0.5 s. The
    // callback holds a Ref because the object may be destroyed in that time.
    engine::TweenScaleY(p->transform(), 0.0f, 0.5f).OnComplete([target = engine::Ref<engine::GameObject>(p)] {
        if (auto* o = target.Get()) o->SetActive(false);
    });
}

// Takes effect at once and does not go through Hide, so neither the tween nor what derived classes
// add to Hide runs.
void PanelBase::ForceHide() {
    if (auto* p = panel.Get()) p->SetActive(false);
}

// The object's active state decides, so a panel still folding up counts as open and is hidden
// again.
void PanelBase::Toggle() {
    auto* p = panel.Get();
    if (p != nullptr && p->activeSelf()) {
        Hide();
        return;
    }
    Show();
}

void PanelBase::AnimatedShow() {
    // Raised before the panel opens, so the panels it excludes start closing first.
    OnShow.Invoke(this);
    auto* p = panel.Get();
    if (p == nullptr) return;
    p->SetActive(true);
    auto scale = p->transform().localScale();
    // Height alone is flattened, and the panel is active but flat during the delay. Since Hide
    // closes in 0.5 s, an excluded panel has folded by the time this one starts to grow; it is
    // fully open at 1.0 s.
    scale.y = 0;
    p->transform().SetLocalScale(scale);
    engine::TweenScaleY(p->transform(), 1.0f, 0.5f).SetDelay(0.5f);
}

void ChackListPanel::Hide() {
    PanelBase::Hide();
}

void GuidePanel::Describe(engine::Fields<GuidePanel>& f) {
    f.Base<PanelBase>();
    f.Field("updateGuidePanelForEachObjective", &GuidePanel::updateGuidePanelForEachObjective);
    f.Field("guideSoundButton", &GuidePanel::guideSoundButton);
}

void GuidePanel::OnEnable() {
    PanelBase::OnEnable();
    QuestEventManager::CurrentObjectiveChanged.Add(this, &GuidePanel::OnCurrentObjectiveChanged);
    QuestEventManager::QuestIsComplete.Add(this, &GuidePanel::OnQuestIsComplete);
}

void GuidePanel::OnDisable() {
    PanelBase::OnDisable();
    QuestEventManager::CurrentObjectiveChanged.Remove(this, &GuidePanel::OnCurrentObjectiveChanged);
    QuestEventManager::QuestIsComplete.Remove(this, &GuidePanel::OnQuestIsComplete);
}

void GuidePanel::SetUp() {
    engine::Log::Info("SetUpGuidePanel");
}

// The sound button is paused even when no panel object is set, because the early return in the
// base version ends just that call.
void GuidePanel::Hide() {
    PanelBase::Hide();
    if (auto* button = guideSoundButton.Get()) button->Pause();
}

// The sound button gets the new objective in every case. Without a portrait canvas the method
// stops there and the panel is neither opened nor closed. With one, the guide opens if the canvas
// allows it and updateGuidePanelForEachObjective is set, and hides otherwise.
void GuidePanel::OnCurrentObjectiveChanged(std::shared_ptr<QuestObjectiveSO> objective) {
    if (auto* button = guideSoundButton.Get()) button->Initialize(objective);
    auto* canvas = newExperimentCanvas.Get();
    if (canvas == nullptr) return;
    if (canvas->canShowGuidePanel && updateGuidePanelForEachObjective) {
        Show();
        return;
    }
    Hide();
}

// The guide closes on completion itself, under the same flag as the goal panel handler. If that
// handler runs later, it repeats a hide that has no further effect on a closed panel.
void GuidePanel::OnQuestIsComplete(QuestModeEnum, int, float, std::shared_ptr<engine::AudioClip>) {
    if (hideOnGoalPanelStart) Hide();
}

void DescriptionManager::Describe(engine::Fields<DescriptionManager>& f) {
    f.Base<PanelBase>();
    f.Field("descriptionTxt", &DescriptionManager::descriptionTxt);
    f.Field("descriptionTitle", &DescriptionManager::descriptionTitle);
    f.Field("closeDescriptionbutton", &DescriptionManager::closeDescriptionbutton);
}

void DescriptionManager::OnEnable() {
    PanelBase::OnEnable();
    EventManager::ShowFlagDescription.Add(this, &DescriptionManager::OnShowFlagDescription);
}

void DescriptionManager::OnDisable() {
    PanelBase::OnDisable();
    EventManager::ShowFlagDescription.Remove(this, &DescriptionManager::OnShowFlagDescription);
}

void DescriptionManager::SetUp() {
    PanelBase::SetUp();
    if (auto* b = closeDescriptionbutton.Get()) {
        b->onClick.RemoveAllListeners();
        // Closing by button goes through this class's Hide, so it stops the narration and reports
        // the objective like the other ways of closing.
        b->onClick.AddListener(this, &DescriptionManager::Hide);
    }
}

// Reports the current objective at most once per showing. A description without an objective is
// skipped, and sendQuestCompeleted blocks a second report, for example when Hide is called again
// during the closing tween.
void DescriptionManager::ReportShown(const char* line) {
    if (!objectiveID || sendQuestCompeleted) return;
    QuestEventManager::InvokeDoneTheObjectiveWithDelayWithoutOrder(objectiveID, delayQuest);
    engine::Log::Info(line);
    sendQuestCompeleted = true;
}

void DescriptionManager::OnShowFlagDescription(std::shared_ptr<ObjectiveID> newObjectiveID,
                                               float newDelayQuest, std::string description,
                                               std::string title,
                                               std::shared_ptr<engine::AudioClip> newAudioClip) {
    // The outgoing description must be reported before its objective and delay are overwritten.
    // The flag is cleared only afterwards; clearing it first would report an objective again that
    // Hide had already sent. On the first showing there is no objective yet, unless one was set
    // beforehand, and nothing is sent.
    ReportShown("Send Qeust NewShow Hide");
    sendQuestCompeleted = false;
    audioClip = std::move(newAudioClip);
    objectiveID = std::move(newObjectiveID);
    delayQuest = newDelayQuest;
    if (auto* t = descriptionTxt.Get()) t->SetText(std::move(description));
    if (auto* t = descriptionTitle.Get()) t->SetText(std::move(title));
    if (auto* p = panel.Get()) {
        p->SetActive(true);
        // Starts from zero on all three axes, which also undoes the flat height that an earlier
        // Hide left behind.
        p->transform().SetLocalScale({0, 0, 0});
        engine::TweenScale(p->transform(), 1.0f, 0.5f);
    }
    AudioEventManager::InvokeStartNarrationAudio(audioClip);
    // The layout is rebuilt now because the text has just changed, so the rectangle fits the new
    // length in this frame.
    if (auto* t = descriptionTxt.Get())
        if (auto* rect = t->gameObject().GetComponent<engine::RectTransform>())
            engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*rect);
    // Raises OnShow so that the canvas hides the listed panels; the opening itself is already
    // under way above.
    PanelBase::Show();
}

void DescriptionManager::Hide() {
    auto* p = panel.Get();
    // The narration is stopped and the objective reported only while the panel is open. A Hide on
    // a closed description, as when a goal panel starts, therefore sends nothing.
    if (p != nullptr && p->activeSelf()) {
        AudioEventManager::InvokeStopNarrationAudio();
        ReportShown("Send Qeust With Hide");
    }
    PanelBase::Hide();
}

// Overridden to do nothing but warn: a description has no content of its own to open with and
// depends on the event to fill it.
void DescriptionManager::Toggle() {
    engine::Log::Warning("DescriptionManager have Not Toggled");
}

void DescriptionInvoker::Describe(engine::Fields<DescriptionInvoker>& f) {
    f.Field("objectiveID", &DescriptionInvoker::objectiveID);
    f.Field("delay", &DescriptionInvoker::delay);
    f.Field("description", &DescriptionInvoker::description);
    f.Field("title", &DescriptionInvoker::title);
    f.Field("audioClip", &DescriptionInvoker::audioClip);
    f.Operation("OpenDescription", &DescriptionInvoker::OpenDescription);
}

void DescriptionInvoker::OpenDescription() {
    EventManager::InvokeShowFlagDescription(objectiveID, delay, description, title, audioClip);
}

}  // namespace lab::framework
