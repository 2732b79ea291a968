/*
 * Fills teacher rows and keeps a list of them in step with the data. TeacherRows makes a row only
 * when a position has none yet, then passes the full name and the subject to the row's Setup. Rows
 * are never removed from the list, so a shorter one just hides the surplus.
 */
#include "app_shell/sign_in/teacher_presenter.h"

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "infrastructure/models/user_profile_models.h"

namespace lab {

void TeacherPresenter::Setup(std::string teacherName, std::string teacherSubject) {
    if (engine::Text* label = name.Get()) label->SetText(teacherName);
    if (engine::Text* label = subject.Get()) label->SetText(std::move(teacherSubject));
    if (PersianInputField* field = InputField.Get()) {
        if (engine::InputField* input = field->inputField.Get()) input->SetText(teacherName);
        field->InputChange(teacherName);
    }
}

void TeacherPresenter::Describe(engine::Fields<TeacherPresenter>& f) {
    f.Base<BasePresenter>();
    f.Field("name", &TeacherPresenter::name);
    f.Field("subject", &TeacherPresenter::subject);
    f.Field("InputField", &TeacherPresenter::InputField);
}

void TeacherRows::Show(const std::vector<Teachers>& teachers,
                       const engine::Ref<TeacherPresenter>& rowTemplate,
                       const engine::Ref<engine::Transform>& container) {
    const TeacherPresenter* original = rowTemplate.Get();
    engine::Transform* parent = container.Get();
    for (std::size_t i = 0; i < teachers.size(); ++i) {
        // Rows are only appended, so the index can at most equal the size here. The early return
        // may skip the hiding loop below, since no row is left over at that point.
        if (i == _rows.size()) {
            if (!original || !parent) return;
            _rows.emplace_back(&engine::Instantiate(*original, parent));
        }
        TeacherPresenter* row = _rows[i].Get();
        if (!row) continue;
        row->gameObject().SetActive(true);
        row->Setup(teachers[i].name + " " + teachers[i].lastName, teachers[i].subjectName);
    }
    // With five rows made and two teachers, rows 2, 3 and 4 are hidden.
    for (std::size_t i = teachers.size(); i < _rows.size(); ++i)
        if (TeacherPresenter* row = _rows[i].Get()) row->gameObject().SetActive(false);
}

}  // namespace lab
