// The way back to the menu: a back button that opens a confirmation panel, whose back button leaves
// the experiment. Leaving this way resets the view mode, so the next experiment opens in 3D.
#pragma once

#include "engine/core/component.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/button.h"

namespace lab::framework {

class BackPanel : public engine::Component {
  public:
    engine::Ref<engine::GameObject> backPanelObject;
    engine::Ref<engine::Button> btnContinues;
    engine::Ref<engine::Button> btnBack;

    void Start() override;

    virtual void Show();
    virtual void Hide();
    virtual void BackToMenu() = 0;

    static void Describe(engine::Fields<BackPanel>& f);
};

class BackPanelNormal : public BackPanel {
  public:
    void BackToMenu() override;
    static void Describe(engine::Fields<BackPanelNormal>& f) { f.Base<BackPanel>(); }
};

// The browser build has no menu scene to go back to.
class BackPanelWebGL : public BackPanel {
  public:
    void BackToMenu() override {}
    static void Describe(engine::Fields<BackPanelWebGL>& f) { f.Base<BackPanel>(); }
};

class BackManager : public engine::Component {
  public:
    engine::Ref<engine::Button> backButton;
    engine::Ref<BackPanel> backPanel;

    void Start() override { SetUp(); }
    void SetUp();

    static void Describe(engine::Fields<BackManager>& f);

  private:
    void ShowPanel();
};

}  // namespace lab::framework
