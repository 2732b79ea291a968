// The exploded view of a model (its parts move out by their offsets and back, one second each way)
// and the label that shows a measured number.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "experiment_framework/quest/quest_data.h"

namespace lab::framework {

class DetailsMoveController : public engine::Component {
  public:
    engine::Ref<engine::Toggle> showDetailsToggle;
    std::shared_ptr<ObjectiveID> detailsToggleObjectiveID;
    std::vector<engine::Ref<engine::GameObject>> detailsToggleObjects;
    std::vector<engine::Vector3> EndtransfomsPoint;
    std::vector<engine::Vector3> startTransfomsPoint;
    bool isActiveDetails = false;

    static constexpr float kMoveDuration = 1.0f;

    void Start() override;

    // Explodes the parts when assembled, assembles them when exploded. Lists of different lengths
    // are walked over the parts all of them describe.
    void ShowDetails();

    static void Describe(engine::Fields<DetailsMoveController>& f);

  private:
    void OnToggle(bool value);
};

enum class ConvertType : std::int32_t { TOMS = 0 };

struct NumberGenerator {
    // TOMS: the number times 100, rounded to a whole number ("26" for 0.256).
    static std::string ConvertNumber(ConvertType convertType, float number);
};

class FlagShowText : public engine::Component {
  public:
    std::string beforeText;
    std::string afterText;
    engine::Ref<engine::Text> text;
    ConvertType convertType = ConvertType::TOMS;

    static constexpr float kGrowDuration = 0.5f;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void ShowText(float data);

    static void Describe(engine::Fields<FlagShowText>& f);
};

}  // namespace lab::framework
