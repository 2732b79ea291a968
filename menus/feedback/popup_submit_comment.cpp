/*
 * Ties the star rating to one experiment and sends it with the typed text. Setup stores the
 * experiment and draws the stars, Start connects the two buttons, and OnDestroy disconnects them.
 * Setup and Start both call InitializeStars, so it must bear being run twice on one popup.
 */
#include "menus/feedback/popup_submit_comment.h"

#include "infrastructure/service_locator.h"
#include "services/submit_comment/submit_comment_service.h"

namespace lab {

void Popup_SubmitComment::Setup(const std::string& experimentId) {
    _experimentId = experimentId;
    InitializeStars();
    UpdateStarDisplay();
}

void Popup_SubmitComment::Start() {
    InitializeStars();
    if (auto* button = submitButton.Get()) {
        button->onClick.RemoveListener(_submit);
        _submit = button->onClick.AddListener(this, &Popup_SubmitComment::Submit);
    }
    if (auto* button = cancelButton.Get()) {
        button->onClick.RemoveListener(_cancel);
        _cancel = button->onClick.AddListener(this, &Popup_SubmitComment::ClosePopup);
    }
}

void Popup_SubmitComment::OnDestroy() {
    if (auto* button = submitButton.Get()) button->onClick.RemoveListener(_submit);
    if (auto* button = cancelButton.Get()) button->onClick.RemoveListener(_cancel);
}

// The text and rating are read before ClosePopup, while the popup is certainly still whole.
void Popup_SubmitComment::Submit() {
    if (auto comments = ServiceLocator::FindService<SubmitCommentService>())
        comments->SubmitComment(_experimentId, TypedText(), currentRating);
    ClosePopup();
}

void Popup_SubmitComment::Describe(engine::Fields<Popup_SubmitComment>& f) {
    f.Base<StarRatingPopup>();
    f.Operation("Submit", &Popup_SubmitComment::Submit);
}

}  // namespace lab
