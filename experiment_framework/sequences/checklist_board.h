// A board of numbered check items that fires a scene event once every added item is checked.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene_event.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/text.h"

namespace lab::framework {

class ChecklistItem : public engine::Component {
  public:
    engine::Ref<engine::Text> label;
    engine::Ref<engine::GameObject> checkmark;
    int ItemId = 0;
    bool IsChecked = false;

    void Init(int id, std::string text);
    void Check();
    void Uncheck();

    static void Describe(engine::Fields<ChecklistItem>& f);
};

class ChecklistBoard : public engine::Component {
  public:
    std::vector<engine::Ref<ChecklistItem>> _checklistItems;
    engine::SceneEvent<> onAllChecked;

    void AddItem(int index, std::string text);
    void CheckItem(int id);
    void UncheckItem(int id);
    bool IsChecked(int id) const;
    // False while no item was added.
    bool AllChecked() const;

    static void Describe(engine::Fields<ChecklistBoard>& f);

  private:
    std::map<int, engine::Ref<ChecklistItem>> _items;
};

}  // namespace lab::framework
