/*
 * Draws one checklist row from an objective: Config sets the two marks and writes the title, with
 * step progress when there is any. It keeps no state, so the caller runs it again after each
 * change.
 */
#include "experiment_framework/hud/quest_objective_ui.h"

#include <string>

#include "engine/core/object.h"

namespace lab::framework {
namespace {

void Show(const engine::Ref<engine::Image>& image, bool shown) {
    if (auto* i = image.Get()) i->gameObject().SetActive(shown);
}

}  // namespace

void QuestObjectiveUI::Describe(engine::Fields<QuestObjectiveUI>& f) {
    f.Field("CheckedImage", &QuestObjectiveUI::CheckedImage);
    f.Field("ToDoImage", &QuestObjectiveUI::ToDoImage);
    f.Field("objectiveTitle", &QuestObjectiveUI::objectiveTitle);
}

// Done wins over current, so both marks never show together; an objective that is neither shows
// none.
void QuestObjectiveUI::Config(const QuestObjectiveSO& objective) {
    Show(CheckedImage, objective.IsDone);
    Show(ToDoImage, !objective.IsDone && objective.IsCurrentObjective);
    auto* title = objectiveTitle.Get();
    if (title == nullptr) return;
    // A total of zero means no step count: total 3 and current 1 append "3/1", total 0 leaves the
    // plain title.
    if (objective.TotalSteps > 0) {
        // The total comes first: read right to left it shows progress as "done of total".
        title->SetText(objective.ObjectiveTitle + "  " + std::to_string(objective.TotalSteps) + "/" +
                       std::to_string(objective.CurrentStep));
        return;
    }
    title->SetText(objective.ObjectiveTitle);
}

}  // namespace lab::framework
