// One teacher row: the name, and where the row has them, the subject and an input holding the name.
#pragma once

#include <string>
#include <vector>

#include "app_shell/presenters/base_presenter.h"
#include "app_shell/text_entry/persian_input_field.h"
#include "engine/serial/type_registry.h"

namespace engine {
class Text;
}

namespace lab {

struct Teachers;

class TeacherPresenter : public BasePresenter {
  public:
    engine::Ref<engine::Text> name;
    engine::Ref<engine::Text> subject;
    engine::Ref<PersianInputField> InputField;

    void Setup(std::string teacherName, std::string teacherSubject);

    static void Describe(engine::Fields<TeacherPresenter>& f);
};

// The rows of a teacher list, reused by position: rows made once are set up again and the ones
// beyond the list hidden, so filling the list again never adds a second set.
class TeacherRows {
  public:
    void Show(const std::vector<Teachers>& teachers, const engine::Ref<TeacherPresenter>& rowTemplate,
              const engine::Ref<engine::Transform>& container);

  private:
    std::vector<engine::Ref<TeacherPresenter>> _rows;
};

}  // namespace lab
