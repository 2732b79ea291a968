// The mineral browser: next and previous buttons step through a list of minerals, showing each
// one's model growing in, its name and its description with narration. The first view of each
// mineral passes the objective to the description, which counts it when the student is done with it.
//
// Rules it keeps:
// - Stepping does not wrap: next on the last mineral and previous on the first change nothing.
// - An empty list shows nothing.
// - A mineral seen again shows its description with no objective; the flags last with the scene.
// - Every model grows back to the scale it had when the scene started, however fast the student
//   steps (a step during the growth does not leave a model smaller).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/math/vector.h"
#include "engine/render/sprite.h"
#include "engine/serial/type_registry.h"
#include "experiment_framework/channels/scriptable_event.h"
#include "experiment_framework/quest/quest_data.h"
#include "experiment_framework/utilities/entry_data.h"

namespace lab::chemistry_biology_earth::EighthGrade {

struct MineralData : framework::Utility::IEntryData {
    engine::Ref<engine::GameObject> Object;
    std::string Title;
    std::string Description;
    std::shared_ptr<engine::Sprite> Image;
    std::shared_ptr<engine::AudioClip> AudioClip;
    bool Observed = false;

    engine::GameObject* EntryObject() const override { return Object.Get(); }
    const std::string& EntryTitle() const override { return Title; }
    const std::string& EntryDescription() const override { return Description; }
    const std::shared_ptr<engine::Sprite>& EntryImage() const override { return Image; }

    static void Describe(engine::Fields<MineralData>& f);
};

class MineralsController : public engine::Component {
  public:
    std::vector<MineralData> _mineralDataList;
    std::shared_ptr<framework::StringScriptableEvent> _setNameScriptableEvent;
    std::shared_ptr<framework::ObjectiveID> _selectStonesObjectiveID;
    int _currentMineralIndex = 0;

    void NextMineral();
    void PreviousMineral();
    // The shown record; null before the first is shown and with an empty list.
    const MineralData* CurrentMineralData() const;

    void Start() override;

    static void Describe(engine::Fields<MineralsController>& f);

  private:
    void ShowMineral();

    std::vector<engine::Vector3> _modelScales;
    bool _shown = false;
};

}  // namespace lab::chemistry_biology_earth::EighthGrade
