// Placeholder sign-in and menu scenes, two per edition, until the screens that replace them are
// built. They say plainly what they stand in for, and keep the engine at work: a canvas with a
// title and a button that downloads the sample experiment from the content server (content/) with
// progress and opens it.
#pragma once

#include <string>

#include "app/app_variant.h"
#include "engine/content/content_catalog.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/serial/json_model.h"

namespace engine {
class Button;
class Text;
class TypeRegistry;
}  // namespace engine

namespace lab {

// The content keys of the sample experiment and of the real ones under content/.
inline constexpr const char* kSampleExperimentKey = "PlaceholderExperiment";
inline constexpr const char* kGasLawsExperimentKey = "GasLawsPiston";
inline constexpr const char* kGasSolubilityExperimentKey = "GasSolubility";
inline constexpr const char* kGasExchangeExperimentKey = "GasWaterExchange";

// Downloads and opens an experiment; shows progress and failures in `status`.
class PlaceholderStart : public engine::Component {
  public:
    engine::Ref<engine::Text> status;
    engine::Ref<engine::Button> openButton;
    std::string contentKey = kSampleExperimentKey;
    // How the texts name it: "Downloading <contentTitle>: 40%".
    std::string contentTitle = "the sample experiment";

    void OpenExperiment();
    void Update() override;

    static void Describe(engine::Fields<PlaceholderStart>& f);

  private:
    void Show(const std::string& text);
    void SetBusy(bool busy);

    engine::ContentOperation<void> _download;
    engine::ContentOperation<engine::SceneInstance> _load;
    bool _busy = false;
};

// Lets content scenes go back to the edition's menu scene, from a button or the back key.
class PlaceholderNavigator : public engine::Component {
  public:
    void Update() override;
    void BackToStart();
    static void Describe(engine::Fields<PlaceholderNavigator>& f);
};

void RegisterPlaceholderTypes(engine::TypeRegistry& registry);

// Registers the edition's sign-in and menu placeholders, each unless a scene of its name is
// registered already.
void RegisterPlaceholderScenes(AppVariant variant);

}  // namespace lab
