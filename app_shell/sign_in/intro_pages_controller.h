// The intro slides before the school sign-in: one picture, header and description per slide, next
// and previous buttons, a lit page dot, and the sign-in button on the last slide. The first slide's
// look (previous hidden, next shown, sign-in hidden, first dot lit) comes with the scene.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/sprite.h"
#include "engine/serial/data_asset.h"
#include "engine/serial/type_registry.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

namespace lab {

// The texts of the slides, indexed by slide.
class SinginSinupTextContainer : public engine::DataAsset {
  public:
    std::vector<std::string> Texts;

    static void Describe(engine::Fields<SinginSinupTextContainer>& f) {
        f.Field("Texts", &SinginSinupTextContainer::Texts);
    }
};

class IntroPagesController : public engine::Component {
  public:
    std::shared_ptr<SinginSinupTextContainer> headers;
    std::shared_ptr<SinginSinupTextContainer> description;
    // One picture per slide; their number is the number of slides.
    std::vector<std::shared_ptr<engine::Sprite>> charecterSprites;
    engine::Ref<engine::Text> headerText;
    engine::Ref<engine::Text> descriptionText;
    engine::Ref<engine::Image> charecterImage;
    engine::Ref<engine::Button> nextButton;
    engine::Ref<engine::Button> prevButton;
    engine::Ref<engine::Button> singinSingUpButton;
    std::vector<engine::Ref<engine::GameObject>> _pageIndex;

    void Start() override;

    void ShowNextMessage();
    void ShowPreviosMessage();
    void RenderIntroPage();
    void ShowPrevButton();
    void ChangePageIndex();
    void ShowSinginSinupPageButton();
    void RemovePrevButton();

    int messageCounter() const { return _messageCounter; }

    static void Describe(engine::Fields<IntroPagesController>& f);

  private:
    int SlideCount() const { return static_cast<int>(charecterSprites.size()); }

    int _messageCounter = 0;
};

}  // namespace lab
