/*
 * Turns a list of entries into buttons and keeps at most one entry's object shown through them.
 * Start copies a template button for each entry and hides the entry's objects. A press then
 * travels from the engine button through ObjectToggleButton::OnClick and its stored callback to
 * ObjectToggleActivator::OnClick, which hides the previous entry, raises the description, shows
 * the new entry and reports its objectives. The last button and the last shown entry are
 * remembered between presses, and the hubs carry the results to other components.
 */
#include "experiment_framework/flags/object_toggle_activator.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/math/number_format.h"
#include "engine/ui/button.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiment_framework/hud/new_experiment_canvas.h"

namespace lab::framework {

// Names are bound to members by hand, so a field added to the struct also needs a line here before
// it can be reached by name.
void ObjectToggle::Describe(engine::Fields<ObjectToggle>& f) {
    f.Field("ObjectToActivate", &ObjectToggle::ObjectToActivate);
    f.Field("icon", &ObjectToggle::icon);
    f.Field("des", &ObjectToggle::des);
    f.Field("title", &ObjectToggle::title);
    f.Field("audioClip", &ObjectToggle::audioClip);
    f.Field("flagPoints", &ObjectToggle::flagPoints);
    f.Field("relativeObjects", &ObjectToggle::relativeObjects);
    f.Field("objectiveID", &ObjectToggle::objectiveID);
    f.Field("objectiveIdList", &ObjectToggle::objectiveIdList);
    f.Field("questDelay", &ObjectToggle::questDelay);
    f.Field("questDelayList", &ObjectToggle::questDelayList);
}

void ObjectToggleButton::Describe(engine::Fields<ObjectToggleButton>& f) {
    f.Field("des", &ObjectToggleButton::des);
    f.Field("isSelected", &ObjectToggleButton::isSelected);
    f.Field("icon", &ObjectToggleButton::icon);
    f.Operation("Select", &ObjectToggleButton::Select);
    f.Operation("Deselect", &ObjectToggleButton::Deselect);
    f.Operation("OnClick", &ObjectToggleButton::OnClick);
}

// The listener holds a Ref instead of a raw pointer and resolves it at each press, so a press that
// arrives when the component no longer resolves does nothing.
void ObjectToggleButton::Awake() {
    if (auto* button = GetComponent<engine::Button>())
        button->onClick.AddListener([self = engine::Ref<ObjectToggleButton>(this)] {
            if (auto* item = self.Get()) item->OnClick();
        });
}

// Sets up the button for an entry: it replaces the callback and clears the selection mark, so a
// copy of a marked template still starts unselected. A missing label does not prevent either.
void ObjectToggleButton::SetText(const std::string& text, std::function<void()> onClick) {
    if (auto* label = des.Get()) label->SetText(text);
    _onClick = std::move(onClick);
    Deselect();
}

void ObjectToggleButton::SetImage(std::shared_ptr<engine::Sprite> sprite) {
    if (auto* image = icon.Get()) image->SetSprite(std::move(sprite));
}

void ObjectToggleButton::Select() {
    if (auto* mark = isSelected.Get()) mark->SetActive(true);
}

void ObjectToggleButton::Deselect() {
    if (auto* mark = isSelected.Get()) mark->SetActive(false);
}

// The check matters because calling an empty std::function throws; a button that has not been
// through SetText simply ignores the press.
void ObjectToggleButton::OnClick() {
    if (_onClick) _onClick();
}

void ObjectToggleActivator::Describe(engine::Fields<ObjectToggleActivator>& f) {
    f.Field("experimentCanvas", &ObjectToggleActivator::experimentCanvas);
    f.Field("layoutParent", &ObjectToggleActivator::layoutParent);
    f.Field("buttonTemplate", &ObjectToggleActivator::buttonTemplate);
    f.Field("objectToggles", &ObjectToggleActivator::objectToggles);
}

// Entries are hidden even when there is no template, so the bar then starts with nothing shown and
// no buttons. With a template, _buttons has one item per entry in the same order.
void ObjectToggleActivator::Start() {
    auto* templateButton = buttonTemplate.Get();
    for (std::size_t i = 0; i < objectToggles.size(); ++i) {
        const ObjectToggle& entry = objectToggles[i];
        if (templateButton != nullptr) {
            auto& copy = engine::Instantiate(templateButton->gameObject(), layoutParent.Get());
            auto* button = copy.GetComponent<ObjectToggleButton>();
            engine::Ref<ObjectToggleButton> buttonRef(button);
            // Captures the index, not a reference to the entry, because a change to objectToggles
            // could move or remove its elements. The index is checked again at the press, and the
            // entry is read as it stands then.
            button->SetText(entry.title, [self = engine::Ref<ObjectToggleActivator>(this), buttonRef, i] {
                auto* activator = self.Get();
                if (activator == nullptr || i >= activator->objectToggles.size()) return;
                activator->OnClick(buttonRef.Get(), activator->objectToggles[i]);
            });
            if (entry.icon) button->SetImage(entry.icon);
            // The copy is activated explicitly, so the buttons appear even if the template was
            // saved inactive.
            copy.SetActive(true);
            _buttons.push_back(buttonRef);
        }
        ShowEntry(entry, false);
    }
    // Hidden only after the loop, once all copies have been taken from it.
    if (templateButton != nullptr) templateButton->gameObject().SetActive(false);
}

void ObjectToggleActivator::ShowEntry(const ObjectToggle& entry, bool show) {
    if (auto* object = entry.ObjectToActivate.Get()) object->SetActive(show);
    for (const auto& ref : entry.relativeObjects)
        if (auto* object = ref.Get()) object->SetActive(show);
}

// Switches from the previous entry to the new one in a fixed order: hide the old, describe, mark
// the button, show the new, report. Pressing the selected button again returns at once, so its
// objectives are not reported twice. A null button skips that check and the marking, but the entry
// is still shown.
void ObjectToggleActivator::OnClick(ObjectToggleButton* itemClicked, const ObjectToggle& itemToActivate) {
    if (itemClicked != nullptr && _itemClicked.Get() == itemClicked) return;
    // The entry may live in objectToggles; keep a copy before anything below can change the list.
    const ObjectToggle entry = itemToActivate;
    if (auto* previous = _itemClicked.Get()) previous->Deselect();
    // Everything old is hidden before anything new is shown, so an object that belongs to both
    // entries ends up active.
    if (_currentObject) {
        if (auto* object = _currentObject->ObjectToActivate.Get()) object->SetActive(false);
        for (const auto& ref : _currentObject->flagPoints)
            if (auto* point = ref.Get()) point->SetActive(false);
        for (const auto& ref : _currentObject->relativeObjects)
            if (auto* object = ref.Get()) object->SetActive(false);
    }
    // The canvas only decides whether the description is raised. No objective id goes with it and
    // the delay is 0; the objectives are reported separately below.
    if (experimentCanvas)
        EventManager::InvokeShowFlagDescription(nullptr, 0.0f, entry.des, entry.title, entry.audioClip);
    if (itemClicked != nullptr) itemClicked->Select();
    // Remembered before the object check, so an entry without an object also counts as selected
    // and a second press on it does nothing.
    _itemClicked = itemClicked;
    auto* object = entry.ObjectToActivate.Get();
    // Without a main object the flag points, relative objects and objectives of the entry are left
    // alone, and _currentObject keeps its earlier value.
    if (object == nullptr) return;
    object->SetActive(true);
    _currentObject = entry;
    for (const auto& ref : entry.flagPoints)
        if (auto* point = ref.Get()) point->SetActive(true);
    for (const auto& ref : entry.relativeObjects)
        if (auto* relative = ref.Get()) relative->SetActive(true);
    ReportObjectives(entry);
}

// A single objectiveID takes precedence: if it is set, the list and its delays are not read.
void ObjectToggleActivator::ReportObjectives(const ObjectToggle& entry) {
    if (entry.objectiveID) {
        QuestEventManager::InvokeDoneTheObjectiveWithDelayWithoutOrder(entry.objectiveID,
                                                                       static_cast<float>(entry.questDelay));
        return;
    }
    // Warns only when delays are missing; surplus delays are ignored silently. The loop below
    // still runs with 0 filled in.
    if (entry.questDelayList.size() < entry.objectiveIdList.size())
        engine::Log::Warning(engine::Format(
            "[ObjectToggleActivator:{0}] '{1}' lists {2} objectives but {3} delays: the missing delays are 0",
            name(), entry.title, entry.objectiveIdList.size(), entry.questDelayList.size()));
    // Null ids are skipped but keep their position, so the delays after them stay aligned. For ids
    // {A, null, B} and delays {3, 4, 5}, B waits 5.
    for (const auto& id : entry.objectiveIdList) {
        if (!id) continue;
        // An id listed twice waits the delay of its first position.
        const auto first = std::find(entry.objectiveIdList.begin(), entry.objectiveIdList.end(), id);
        const auto at = static_cast<std::size_t>(first - entry.objectiveIdList.begin());
        const int delay = at < entry.questDelayList.size() ? entry.questDelayList[at] : 0;
        QuestEventManager::InvokeDoneTheObjectiveWithDelayWithoutOrder(id, static_cast<float>(delay));
    }
}

}  // namespace lab::framework
