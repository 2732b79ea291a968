/*
 * Switches highlights on and off as the quest moves from objective to objective. The base class
 * listens to the quest hub while enabled, compares the new objective with its own, and calls
 * DoHighlight after a short delay or UndoHighlight at once. One subclass activates scene objects,
 * with exceptions in AR mode, and the other blinks images with endless tweens.
 */
#include "experiment_framework/flags/highlighter.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/tween/property_tweens.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/hubs/quest_event_manager.h"

namespace lab::framework {

void Highlighter::Describe(engine::Fields<Highlighter>& f) {
    f.Field("QuestObjectiveID", &Highlighter::QuestObjectiveID);
    f.Operation("DoHighlight", &Highlighter::DoHighlight);
    f.Operation("UndoHighlight", &Highlighter::UndoHighlight);
}

void Highlighter::OnEnable() {
    QuestEventManager::CurrentObjectiveChanged.Add(this, &Highlighter::OnCurrentObjectiveChanged);
    QuestEventManager::QuestIsComplete.Add(this, &Highlighter::OnQuestIsComplete);
}

void Highlighter::OnDisable() {
    QuestEventManager::CurrentObjectiveChanged.Remove(this, &Highlighter::OnCurrentObjectiveChanged);
    QuestEventManager::QuestIsComplete.Remove(this, &Highlighter::OnQuestIsComplete);
}

void Highlighter::OnCurrentObjectiveChanged(std::shared_ptr<QuestObjectiveSO> objective) {
    // Objectives match by identity: both pointers must refer to the same ObjectiveID object.
    // Without an own objective, or when the new one is null, the highlight is undone.
    if (QuestObjectiveID && objective && objective->ObjectiveId == QuestObjectiveID) {
        StartRoutine(HighlightAfterDelay());
        return;
    }
    UndoHighlight();
}

void Highlighter::OnQuestIsComplete(QuestModeEnum, int, float, std::shared_ptr<engine::AudioClip>) {
    UndoHighlight();
}

engine::Routine Highlighter::HighlightAfterDelay() {
    co_await engine::WaitForSeconds{kHighlightDelay};
    DoHighlight();
}

void Object3DHighlighter::Describe(engine::Fields<Object3DHighlighter>& f) {
    f.Base<Highlighter>();
    f.Field("highlightedObjects", &Object3DHighlighter::highlightedObjects);
    f.Field("ExcludeInARObjects", &Object3DHighlighter::ExcludeInARObjects);
    f.Field("isARMode", &Object3DHighlighter::isARMode);
}

void Object3DHighlighter::OnEnable() {
    // The base call must stay, since it makes the quest subscriptions that start and end the
    // highlight.
    Highlighter::OnEnable();
    EventManager::isARMode.Add(this, &Object3DHighlighter::OnARMode);
}

void Object3DHighlighter::OnDisable() {
    Highlighter::OnDisable();
    EventManager::isARMode.Remove(this, &Object3DHighlighter::OnARMode);
}

void Object3DHighlighter::DoHighlight() {
    for (const auto& ref : highlightedObjects) {
        auto* object = ref.Get();
        if (object == nullptr) continue;
        // The mode is read only when highlighting, so a later change of mode leaves objects
        // already shown as they are. UndoHighlight ignores the exclusions and therefore switches
        // those off too.
        if (isARMode &&
            std::find(ExcludeInARObjects.begin(), ExcludeInARObjects.end(), ref) != ExcludeInARObjects.end())
            continue;
        object->SetActive(true);
    }
}

void Object3DHighlighter::UndoHighlight() {
    for (const auto& ref : highlightedObjects)
        if (auto* object = ref.Get()) object->SetActive(false);
}

void UiHighlighter::Describe(engine::Fields<UiHighlighter>& f) {
    f.Base<Highlighter>();
    f.Field("highLightImages", &UiHighlighter::highLightImages);
}

void UiHighlighter::DoHighlight() {
    // Ends a blink that is still running and returns alpha to 0, so repeated calls don't stack
    // endless tweens. Each blink then rises to 0.4 and falls back, 0.8 s per cycle.
    UndoHighlight();
    for (const auto& ref : highLightImages) {
        auto* image = ref.Get();
        if (image == nullptr) continue;
        image->gameObject().SetActive(true);
        engine::TweenFade(*image, kBlinkAlpha, kBlinkHalfPeriod).SetLoops(-1, engine::LoopType::Yoyo);
    }
}

void UiHighlighter::UndoHighlight() {
    for (const auto& ref : highLightImages) {
        auto* image = ref.Get();
        if (image == nullptr) continue;
        // The tween goes first, because a running one would overwrite the alpha set below.
        engine::Tweens::Kill(image);
        auto color = image->color();
        color.a = 0.0f;
        image->SetColor(color);
        image->gameObject().SetActive(false);
    }
}

}  // namespace lab::framework
