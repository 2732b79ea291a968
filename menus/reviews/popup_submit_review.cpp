/*
 * Fills the review form, sends the review and shows the outcome. Setup wires the buttons for one
 * experiment, Submit passes a tap on to Send, and Send waits for the server and then opens either
 * the error message or the thanks. On success it also runs the caller's callback before it closes
 * the form. The thanks popup shows its texts and closes on OK.
 */
#include "menus/reviews/popup_submit_review.h"

#include <exception>

#include "engine/core/log.h"
#include "infrastructure/popups/i_popup_manager.h"
#include "infrastructure/popups/popup_message.h"
#include "infrastructure/service_locator.h"
#include "services/review/i_review_service.h"

namespace lab {

void Popup_SubmitReview::Start() {
    InitializeStars();
}

void Popup_SubmitReview::Setup(const ReviewModelItem& reviewModelItem, engine::Callback<> reviewItemAction) {
    _experimentId = reviewModelItem.experimentId;
    _reviewItemAction = std::move(reviewItemAction);
    if (auto* submit = submitButton.Get()) {
        // Removing by token drops just this form's own listener, so a repeated Setup does not make
        // one tap submit twice.
        submit->onClick.RemoveListener(_submit);
        _submit = {};
        submit->gameObject().SetActive(!reviewModelItem.isReviewed);
        if (!reviewModelItem.isReviewed)
            _submit = submit->onClick.AddListener(this, &Popup_SubmitReview::Submit);
    }
    if (auto* cancel = cancelButton.Get()) {
        cancel->onClick.RemoveListener(_cancel);
        _cancel = cancel->onClick.AddListener(this, &Popup_SubmitReview::ClosePopup);
    }
    if (reviewModelItem.isReviewed)
        currentRating = reviewModelItem.rating;
    else
        InitializeStars();
    UpdateStarDisplay();
}

void Popup_SubmitReview::Submit() {
    // The disabled button stops taps; this flag also stops direct calls of Submit, which Describe
    // registers by name.
    if (_sending) return;
    Send().Forget();
}

// The form may be destroyed during the wait, so afterwards it is reached only through me; the
// message, the thanks and the callback work without it.
engine::Task<void> Popup_SubmitReview::Send() {
    auto self = engine::WeakSelf(this);
    _sending = true;
    if (auto* submit = submitButton.Get()) submit->SetInteractable(false);
    // Copied before the wait: the form may be gone when the answer comes.
    const engine::Callback<> done = _reviewItemAction;
    SendReviewRequestModel model(currentRating, TypedText());
    std::shared_ptr<SendReviewResponse> reply;
    if (auto reviews = ServiceLocator::FindService<IReviewService>()) {
        try {
            engine::Task<std::shared_ptr<SendReviewResponse>> send =
                reviews->SendReview(_experimentId, model);
            reply = co_await send;
        } catch (const std::exception& e) {
            engine::Log::Warning(std::string("the review could not be sent: ") + e.what());
        }
    }
    auto popups = ServiceLocator::FindService<IPopupManager>();
    auto* me = self.Lock();
    if (me) {
        me->_sending = false;
        if (auto* submit = me->submitButton.Get()) submit->SetInteractable(true);
    }
    // A missing service, an exception and an empty answer all end here. The callback is not run,
    // so the list is not rebuilt and no coin event is raised.
    if (!reply) {
        if (popups)
            popups->OpenPopup<Popup_Message>(true)->Setup(
                "اشکال در ارسال", "اشکال در ارسال اطلاعات لطفا مجدد تلاش نمایید", nullptr, nullptr, "", "");
        co_return;
    }
    if (popups)
        popups->OpenPopup<Popup_ReviewReward>(true)->Setup("ارسال بازخورد با موفقیت انجام شد ",
                                                           "از بازخورد شما تشکر می کنیم", reply->Coin);
    if (done) done();
    if (me) me->ClosePopup();
}

void Popup_SubmitReview::Describe(engine::Fields<Popup_SubmitReview>& f) {
    f.Base<StarRatingPopup>();
    f.Operation("Submit", &Popup_SubmitReview::Submit);
}

void Popup_ReviewReward::Setup(const std::string& title, const std::string& message, int rewared) {
    if (auto* label = titleText.Get()) label->SetText(title);
    if (auto* label = messageText.Get()) label->SetText(message);
    if (auto* label = scoreText.Get()) label->SetText(std::to_string(rewared));
}

void Popup_ReviewReward::Start() {
    auto* ok = okText.Get();
    if (!ok) return;
    ok->onClick.RemoveAllListeners();
    // OK gets this one action: earlier listeners are removed, and a tap after the popup is gone
    // finds no target.
    ok->onClick.AddListener([self = engine::Ref<Popup_ReviewReward>(*this)] {
        if (auto* me = self.Get()) me->OnClose();
    });
}

void Popup_ReviewReward::Describe(engine::Fields<Popup_ReviewReward>& f) {
    f.Base<BasePopup>();
    f.Field("titleText", &Popup_ReviewReward::titleText);
    f.Field("messageText", &Popup_ReviewReward::messageText);
    f.Field("scoreText", &Popup_ReviewReward::scoreText);
    f.Field("okText", &Popup_ReviewReward::okText);
}

}  // namespace lab
