// Placeholder menu scenes, one per edition, until the screens that replace them are
// built. They say plainly what they stand in for, and keep the engine at work: a canvas with a
// title and buttons that offer the experiments under content/ through the download and launch
// popups, as the menus will.
#pragma once

#include <cstdint>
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
inline constexpr const char* kPulleysExperimentKey = "Pulleys";
inline constexpr const char* kWorkExperimentKey = "WorkExperiment";
inline constexpr const char* kPowerExperimentKey = "PowerExperiment";

// Offers an experiment through the content-delivery popups: the download offer when content is
// missing, then the launch popup; shows the size check and its failures in `status`.
class PlaceholderStart : public engine::Component {
  public:
    engine::Ref<engine::Text> status;
    engine::Ref<engine::Button> openButton;
    std::string contentKey = kSampleExperimentKey;
    // How the texts name it: "Checking <contentTitle>".
    std::string contentTitle = "the sample experiment";

    void OpenExperiment();

    static void Describe(engine::Fields<PlaceholderStart>& f);

  private:
    void Show(const std::string& text);
    void SetBusy(bool busy);

    void Offer(std::int64_t missingBytes);
    static void OpenLaunchPopup(const std::string& key);

    engine::ContentOperation<std::int64_t> _size;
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
