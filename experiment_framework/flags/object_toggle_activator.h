// A bar of buttons that shows one of several objects at a time, with its flag points, the objects
// shown beside it and its description, and reports the entry's objectives.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/render/sprite.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "experiment_framework/flags/flag.h"
#include "experiment_framework/quest/quest_data.h"

namespace lab::framework {

// A forward declaration is enough for the Ref below; the source file includes the full type.
class NewExperimentCanvas;

// One entry of the bar. The activator copies it whole when it is selected; the objects are held by
// Ref and the assets and ids by shared pointer, so a copy refers to the same ones.
struct ObjectToggle {
    engine::Ref<engine::GameObject> ObjectToActivate;
    std::shared_ptr<engine::Sprite> icon;
    std::string des;
    std::string title;
    std::shared_ptr<engine::AudioClip> audioClip;
    std::vector<engine::Ref<FlagPoint>> flagPoints;
    std::vector<engine::Ref<engine::GameObject>> relativeObjects;
    // When set, it is reported alone with questDelay, and objectiveIdList is ignored.
    std::shared_ptr<ObjectiveID> objectiveID;
    std::vector<std::shared_ptr<ObjectiveID>> objectiveIdList;
    int questDelay = 0;
    // Matched to objectiveIdList by position; it may be shorter, and missing delays count as 0.
    std::vector<int> questDelayList;

    static void Describe(engine::Fields<ObjectToggle>& f);
};

class ObjectToggleButton : public engine::Component {
  public:
    engine::Ref<engine::Text> des;
    engine::Ref<engine::GameObject> isSelected;
    engine::Ref<engine::Image> icon;

    void Awake() override;

    void SetText(const std::string& text, std::function<void()> onClick);
    void SetImage(std::shared_ptr<engine::Sprite> sprite);
    void Select();
    void Deselect();
    void OnClick();

    static void Describe(engine::Fields<ObjectToggleButton>& f);

  private:
    // Empty until SetText is called.
    std::function<void()> _onClick;
};

class ObjectToggleActivator : public engine::Component {
  public:
    engine::Ref<NewExperimentCanvas> experimentCanvas;
    engine::Ref<engine::Transform> layoutParent;
    engine::Ref<ObjectToggleButton> buttonTemplate;
    std::vector<ObjectToggle> objectToggles;

    void Start() override;

    // The entry may be an element of objectToggles, since it is copied before any signal is
    // raised. itemClicked may be null.
    void OnClick(ObjectToggleButton* itemClicked, const ObjectToggle& itemToActivate);

    const std::vector<engine::Ref<ObjectToggleButton>>& buttons() const { return _buttons; }

    static void Describe(engine::Fields<ObjectToggleActivator>& f);

  private:
    static void ShowEntry(const ObjectToggle& entry, bool show);
    void ReportObjectives(const ObjectToggle& entry);

    std::vector<engine::Ref<ObjectToggleButton>> _buttons;
    // Compared with the pressed button to ignore a repeated press, and used to clear the old mark.
    engine::Ref<ObjectToggleButton> _itemClicked;
    // A copy of the last entry that had an object to show, so it can be hidden again even if
    // objectToggles has changed since. Empty until then.
    std::optional<ObjectToggle> _currentObject;
};

}  // namespace lab::framework
