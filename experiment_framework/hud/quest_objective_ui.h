// One row of the objective checklist: a done mark, a to-do mark for the current objective, a title.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "experiment_framework/quest/quest_data.h"

namespace lab::framework {

class QuestObjectiveUI : public engine::Component {
  public:
    engine::Ref<engine::Image> CheckedImage;
    engine::Ref<engine::Image> ToDoImage;
    engine::Ref<engine::Text> objectiveTitle;

    void Config(const QuestObjectiveSO& questObjectiveSO);

    static void Describe(engine::Fields<QuestObjectiveUI>& f);
};

}  // namespace lab::framework
