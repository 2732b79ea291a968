/*
 * Steps a slide counter up or down from two buttons and redraws picture, texts, dot and buttons
 * from it. The counter is not clamped: hiding next on the last slide and previous on the first
 * keeps taps within range, while each drawing step checks the index for itself.
 */
#include "app_shell/sign_in/intro_pages_controller.h"

#include "app_shell/sign_in/sign_in_steps.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace lab {

namespace {

void ShowButton(const engine::Ref<engine::Button>& button, bool shown) {
    if (engine::Button* b = button.Get()) b->gameObject().SetActive(shown);
}

// Gives an empty string for a missing container or an index outside it, so a slide with no text
// blanks the label instead of keeping the last slide's words.
std::string TextAt(const std::shared_ptr<SinginSinupTextContainer>& texts, int index) {
    if (!texts || index < 0 || index >= static_cast<int>(texts->Texts.size())) return {};
    return texts->Texts[static_cast<std::size_t>(index)];
}

}  // namespace

void IntroPagesController::Start() {
    RenderIntroPage();
    BindClick(nextButton, this, &IntroPagesController::ShowNextMessage);
    BindClick(prevButton, this, &IntroPagesController::ShowPreviosMessage);
}

void IntroPagesController::RenderIntroPage() {
    const int i = _messageCounter;
    // Pictures set the slide count. Outside their range the old picture stays.
    if (engine::Image* image = charecterImage.Get(); image && i >= 0 && i < SlideCount())
        image->SetSprite(charecterSprites[static_cast<std::size_t>(i)]);
    if (engine::Text* header = headerText.Get()) header->SetText(TextAt(headers, i));
    if (engine::Text* text = descriptionText.Get()) text->SetText(TextAt(description, i));
}

void IntroPagesController::ShowNextMessage() {
    ++_messageCounter;
    RenderIntroPage();
    ShowPrevButton();
    ChangePageIndex();
    ShowSinginSinupPageButton();
    // With three slides, the step to 2 is the first above 1: next goes away just as the sign-in
    // button appears.
    if (_messageCounter > SlideCount() - 2) ShowButton(nextButton, false);
}

void IntroPagesController::ShowPreviosMessage() {
    --_messageCounter;
    RenderIntroPage();
    ChangePageIndex();
    // Going back from any slide leaves the last one, so the sign-in button can be hidden without a
    // check.
    ShowButton(singinSingUpButton, false);
    if (_messageCounter < SlideCount() - 1) ShowButton(nextButton, true);
    RemovePrevButton();
}

void IntroPagesController::ShowPrevButton() {
    ShowButton(prevButton, _messageCounter > 0 && _messageCounter < SlideCount());
}

void IntroPagesController::ChangePageIndex() {
    // Clearing every dot first means the slide just left need not be known, whichever way the step
    // went.
    for (const auto& dot : _pageIndex)
        if (engine::GameObject* d = dot.Get()) d->SetActive(false);
    if (_messageCounter >= 0 && _messageCounter < static_cast<int>(_pageIndex.size())) {
        if (engine::GameObject* d = _pageIndex[static_cast<std::size_t>(_messageCounter)].Get())
            d->SetActive(true);
    }
}

void IntroPagesController::ShowSinginSinupPageButton() {
    if (_messageCounter >= SlideCount() - 1) ShowButton(singinSingUpButton, true);
}

void IntroPagesController::RemovePrevButton() {
    // Stepping back needs only this check, since previous is already showing on later slides.
    if (_messageCounter == 0) ShowButton(prevButton, false);
}

void IntroPagesController::Describe(engine::Fields<IntroPagesController>& f) {
    f.Field("headers", &IntroPagesController::headers);
    f.Field("description", &IntroPagesController::description);
    f.Field("charecterSprites", &IntroPagesController::charecterSprites);
    f.Field("headerText", &IntroPagesController::headerText);
    f.Field("descriptionText", &IntroPagesController::descriptionText);
    f.Field("charecterImage", &IntroPagesController::charecterImage);
    f.Field("nextButton", &IntroPagesController::nextButton);
    f.Field("prevButton", &IntroPagesController::prevButton);
    f.Field("singinSingUpButton", &IntroPagesController::singinSingUpButton);
    f.Field("_pageIndex", &IntroPagesController::_pageIndex);
    f.Operation("ShowNextMessage", &IntroPagesController::ShowNextMessage);
    f.Operation("ShowPreviosMessage", &IntroPagesController::ShowPreviosMessage);
}

}  // namespace lab
