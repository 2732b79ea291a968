// The first-run panels of every experiment scene: the general tutorial the first time any
// experiment opens, then a panel for marker AR and one for cube AR (with a link to the printable
// marker sheet) the first time each of those views is used. Three preference flags remember what
// was finished; the app never clears them.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/serial/asset_database.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/toggle.h"

namespace lab::framework {

// The two printable marker sheets, as object paths on the file storage.
enum class MarkerSheet { Cube, Image };
std::string_view MarkerSheetPath(MarkerSheet sheet);

class FirstTutorial : public engine::Component {
  public:
    static constexpr const char* KEYTUT = "IsEndedTut";
    static constexpr const char* KEYTUTBASE = "IsEndedTutARMarkerBase";
    static constexpr const char* KEYTUTCUBE = "IsEndedTutCube";

    engine::Ref<engine::Button> buttonTutorial;
    std::shared_ptr<engine::Template> templateTut;
    std::shared_ptr<engine::Template> templateTutBase;
    std::shared_ptr<engine::Template> templateTutCube;
    // The file storage the marker sheets are on ("https://files.example/lab/").
    std::string markerSheetBaseUrl;
    engine::Ref<engine::GameObject> tutPanel;

    void Start() override;

    // "All" (the general panel), "Base" (marker AR) or "Cube" (cube AR); a panel still open is
    // replaced.
    void ShowTutorial(const std::string& tutName);
    void EndTut();
    void EndTutBase();
    void EndTutCube();
    void OpenMarkerSheet(MarkerSheet sheet) const;

    static void Describe(engine::Fields<FirstTutorial>& f);

  private:
    void End(const char* key);
};

// The general panel's own component.
class PanelTutorial : public engine::Component {
  public:
    engine::Ref<FirstTutorial> firstTutorial;

    void SetUp(FirstTutorial& tutorial) { firstTutorial = &tutorial; }
    void OnClickEnd();
    void ShowCubeFile();
    void ShowImageMarkerBase();

    static void Describe(engine::Fields<PanelTutorial>& f);
};

// The marker-AR and cube-AR panels' own component.
class TutorialExtra : public engine::Component {
  public:
    // On: closing the panel marks the view's tutorial finished.
    engine::Ref<engine::Toggle> toggle;
    engine::Ref<engine::Button> buttonEnd;
    engine::Ref<engine::Button> ShowFile;

    void SetUp(FirstTutorial& tutPanel, const std::string& tutorial);
    void ShowCubeFile();
    void ShowImageMarkerBase();

    static void Describe(engine::Fields<TutorialExtra>& f);

  private:
    engine::Ref<FirstTutorial> _firstTutorial;
};

// A button inside a panel that plays one tutorial video by name.
class PanelVideoTutorial : public engine::Component {
  public:
    std::string videoName;
    engine::Ref<engine::Button> button;

    void Start() override;
    void OpenVideo();

    static void Describe(engine::Fields<PanelVideoTutorial>& f);
};

}  // namespace lab::framework
