/*
 * Steps through a list of records one at a time, keeping a single model visible and announcing its
 * record. Start measures the models and shows the first record; the stepping methods only move the
 * index and hand over to ShowMineral, which does the hiding, the growth and both announcements.
 * _shown holds back stepping and CurrentMineralData until a first record is up. _modelScales runs
 * parallel to _mineralDataList, so the list must keep its length and order after Start.
 */
#include "experiments/chemistry_biology_earth/minerals_controller.h"

#include "engine/core/transform.h"
#include "engine/tween/transform_tweens.h"
#include "experiment_framework/hubs/event_manager.h"

namespace lab::chemistry_biology_earth::EighthGrade {

namespace {

constexpr float kGrowSeconds = 1.0f;

}  // namespace

void MineralData::Describe(engine::Fields<MineralData>& f) {
    f.Field("Object", &MineralData::Object);
    f.Field("Title", &MineralData::Title);
    f.Field("Description", &MineralData::Description);
    f.Field("Image", &MineralData::Image);
    f.Field("AudioClip", &MineralData::AudioClip);
    f.Field("Observed", &MineralData::Observed);
}

void MineralsController::Describe(engine::Fields<MineralsController>& f) {
    using M = MineralsController;
    f.Field("_mineralDataList", &M::_mineralDataList);
    f.Field("_setNameScriptableEvent", &M::_setNameScriptableEvent);
    f.Field("_selectStonesObjectiveID", &M::_selectStonesObjectiveID);
    f.Operation("NextMineral", &M::NextMineral);
    f.Operation("PreviousMineral", &M::PreviousMineral);
}

void MineralsController::Start() {
    // Scales are read before ShowMineral sets one to zero. A record without a model still gets an
    // entry, which keeps the two lists' indices aligned.
    _modelScales.clear();
    for (const MineralData& mineral : _mineralDataList) {
        const engine::GameObject* model = mineral.Object.Get();
        _modelScales.push_back(model != nullptr ? model->transform().localScale() : engine::Vector3::one());
    }
    if (_mineralDataList.empty()) return;
    _currentMineralIndex = 0;
    ShowMineral();
}

void MineralsController::NextMineral() {
    // The size becomes an int before 1 is taken off, so an empty list gives -1 instead of wrapping
    // round to a huge unsigned value.
    if (!_shown || _currentMineralIndex >= static_cast<int>(_mineralDataList.size()) - 1) return;
    ++_currentMineralIndex;
    ShowMineral();
}

void MineralsController::PreviousMineral() {
    if (!_shown || _currentMineralIndex <= 0) return;
    --_currentMineralIndex;
    ShowMineral();
}

const MineralData* MineralsController::CurrentMineralData() const {
    if (!_shown) return nullptr;
    return &_mineralDataList[static_cast<std::size_t>(_currentMineralIndex)];
}

void MineralsController::ShowMineral() {
    for (const MineralData& mineral : _mineralDataList)
        if (engine::GameObject* model = mineral.Object.Get()) model->SetActive(false);
    _shown = true;
    const auto index = static_cast<std::size_t>(_currentMineralIndex);
    MineralData& mineral = _mineralDataList[index];
    if (engine::GameObject* model = mineral.Object.Get()) {
        engine::Transform& t = model->transform();
        // Ends a growth left over from an earlier visit, so that two tweens do not write the same
        // scale.
        engine::Tweens::Kill(&t);
        model->SetActive(true);
        t.SetLocalScale(engine::Vector3::zero());
        engine::TweenScale(t, _modelScales[index], kGrowSeconds).SetEase(engine::Ease::InOutBack);
    }
    std::shared_ptr<framework::ObjectiveID> objective;
    // The objective stays null unless this is the first view; the flag is set before the
    // description event goes out.
    if (!mineral.Observed) {
        mineral.Observed = true;
        objective = _selectStonesObjectiveID;
    }
    framework::EventManager::InvokeShowFlagDescription(objective, 0.0f, mineral.Description, mineral.Title,
                                                       mineral.AudioClip);
    if (_setNameScriptableEvent) _setNameScriptableEvent->Raise(mineral.Title);
}

}  // namespace lab::chemistry_biology_earth::EighthGrade
