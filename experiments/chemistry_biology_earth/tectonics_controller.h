// Plate tectonics: two buttons switch the plates' animation between one plate moving on top of
// the other and the two moving towards each other. The first use of each reports the observation
// objective 5 s later, so the objective is reported at most twice.
#pragma once

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/animator.h"
#include "engine/serial/type_registry.h"
#include "experiment_framework/quest/quest_data.h"

namespace lab::chemistry_biology_earth::NinthGrade {

class TectonicsController : public engine::Component {
  public:
    engine::Ref<engine::Animator> _animator;
    std::shared_ptr<framework::ObjectiveID> _observeEarchLayersID;
    std::string MoveOnTopBoolAnim = "OnTop";
    std::string MoveToEachotherBoolAnim = "MoveTo";
    bool _moveOnTopQuestIsDone = false;
    bool _moveToEachOtherQuestIsDone = false;

    void MoveOnTop();
    void MoveToEachOther();

    static void Describe(engine::Fields<TectonicsController>& f);

  private:
    void Switch(const std::string& on, const std::string& off, bool& reported);
};

}  // namespace lab::chemistry_biology_earth::NinthGrade
