/*
 * Moves the parts of a model apart and together again, and shows a measured number on a label that
 * grows into view. A change of the toggle announces the details mode, moves the parts and, when
 * switched on, reports an objective. The moves start from positions recorded in Start, so that has
 * to run before ShowDetails. The label works on its own: ShowText fills it and activates its
 * object, and the enable and disable callbacks handle its scale.
 */
#include "experiment_framework/flags/details.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/math/number_format.h"
#include "engine/tween/transform_tweens.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/hubs/quest_event_manager.h"

namespace lab::framework {

void DetailsMoveController::Describe(engine::Fields<DetailsMoveController>& f) {
    f.Field("showDetailsToggle", &DetailsMoveController::showDetailsToggle);
    f.Field("detailsToggleObjectiveID", &DetailsMoveController::detailsToggleObjectiveID);
    f.Field("detailsToggleObjects", &DetailsMoveController::detailsToggleObjects);
    f.Field("EndtransfomsPoint", &DetailsMoveController::EndtransfomsPoint);
    f.Field("startTransfomsPoint", &DetailsMoveController::startTransfomsPoint);
    f.Field("isActiveDetails", &DetailsMoveController::isActiveDetails);
    f.Operation("ShowDetails", &DetailsMoveController::ShowDetails);
}

void DetailsMoveController::Start() {
    if (auto* toggle = showDetailsToggle.Get())
        toggle->onValueChanged.AddListener([self = engine::Ref<DetailsMoveController>(this)](bool value) {
            if (auto* details = self.Get()) details->OnToggle(value);
        });
    // World positions, taken once and replacing any from the scene; later assembly returns the
    // parts to these points.
    startTransfomsPoint.clear();
    for (const auto& ref : detailsToggleObjects) {
        auto* object = ref.Get();
        // A missing part still gets an entry, which keeps the indices of the lists aligned.
        startTransfomsPoint.push_back(object != nullptr ? object->transform().position() : engine::Vector3());
    }
}

void DetailsMoveController::OnToggle(bool value) {
    EventManager::InvokeDetailsMod(value);
    // Takes no value: ShowDetails flips isActiveDetails by itself, so calling it apart from the
    // toggle changes which way the next toggle change moves the parts.
    ShowDetails();
    if (value && detailsToggleObjectiveID)
        QuestEventManager::InvokeDoneTheQuestObjective(detailsToggleObjectiveID);
}

void DetailsMoveController::ShowDetails() {
    const std::size_t count =
        std::min({detailsToggleObjects.size(), EndtransfomsPoint.size(), startTransfomsPoint.size()});
    if (count != detailsToggleObjects.size() || count != EndtransfomsPoint.size())
        engine::Log::Warning(
            engine::Format("[DetailsMoveController:{0}] {1} detail objects, {2} offsets and {3} start "
                           "points: moving the first {4}",
                           name(), detailsToggleObjects.size(), EndtransfomsPoint.size(),
                           startTransfomsPoint.size(), count));
    for (std::size_t i = 0; i < count; ++i) {
        auto* object = detailsToggleObjects[i].Get();
        if (object == nullptr) continue;
        // EndtransfomsPoint holds offsets, not destinations: a start of (1,0,0) and an offset of
        // (0,2,0) lead to (1,2,0). Building on the recorded start keeps interrupted moves from
        // drifting.
        const engine::Vector3 to =
            isActiveDetails ? startTransfomsPoint[i] : startTransfomsPoint[i] + EndtransfomsPoint[i];
        engine::TweenMove(object->transform(), to, kMoveDuration);
    }
    // Flips at once, not when the tweens finish, so a call in mid-move sends the parts the other
    // way.
    isActiveDetails = !isActiveDetails;
}

std::string NumberGenerator::ConvertNumber(ConvertType convertType, float number) {
    switch (convertType) {
        case ConvertType::TOMS:
            return engine::ToString(number * 100.0f, "0");
    }
    // Reached for a value outside the enum, which is shown without scaling.
    return engine::ToString(number);
}

void FlagShowText::Describe(engine::Fields<FlagShowText>& f) {
    f.Field("beforeText", &FlagShowText::beforeText);
    f.Field("afterText", &FlagShowText::afterText);
    f.Field("text", &FlagShowText::text);
    f.Field("convertType", &FlagShowText::convertType);
    f.Operation("ShowText", &FlagShowText::ShowText);
}

void FlagShowText::Awake() {
    // Starts from nothing so that the tween in OnEnable has something to grow from.
    transform().SetLocalScale(engine::Vector3(0, 0, 0));
}

void FlagShowText::OnEnable() {
    engine::TweenScale(transform(), engine::Vector3(1, 1, 1), kGrowDuration);
}

void FlagShowText::OnDisable() {
    // The tween has to go before the scale is cleared, or it could go on enlarging the hidden
    // label.
    engine::Tweens::Kill(&transform());
    transform().SetLocalScale(engine::Vector3(0, 0, 0));
}

void FlagShowText::ShowText(float data) {
    if (auto* label = text.Get())
        label->SetText(beforeText + NumberGenerator::ConvertNumber(convertType, data) + afterText);
    // Activated after the text is set, so the label grows with the new number; if it is already
    // active, only the text changes.
    gameObject().SetActive(true);
}

}  // namespace lab::framework
