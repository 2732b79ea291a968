// The review form and its thanks. The form rates with the shared stars and a text: a review not
// sent yet can be sent, one sent earlier is shown with its stars and only a cancel. The server's
// acceptance opens the thanks with the coins it granted and tells the list; without an answer the
// form stays as it is under an error message.
//
// Rules it keeps:
// - The send button is disabled while its send runs, so a double tap posts one review.
// - Neither the rating nor the text is checked: 0 stars and an empty text are sent.
// - The thanks' OK removes it at once, without its closing slide.
#pragma once

#include <functional>

#include "engine/core/callback.h"
#include "engine/core/task.h"
#include "engine/ui/text.h"
#include "menus/reviews/popup_review.h"
#include "menus/star_rating/star_rating_popup.h"

namespace lab {

class Popup_SubmitReview : public StarRatingPopup {
  public:
    engine::Callback<> _reviewItemAction;

    void Setup(const ReviewModelItem& reviewModelItem, engine::Callback<> reviewItemAction);
    void Submit();

    void Start() override;

    static void Describe(engine::Fields<Popup_SubmitReview>& f);

  private:
    engine::Task<void> Send();

    engine::DelegateToken _submit{};
    engine::DelegateToken _cancel{};
    bool _sending = false;
};

class Popup_ReviewReward : public BasePopup {
  public:
    engine::Ref<engine::Text> titleText;
    engine::Ref<engine::Text> messageText;
    engine::Ref<engine::Text> scoreText;
    engine::Ref<engine::Button> okText;

    void Setup(const std::string& title, const std::string& message, int rewared);

    void Start() override;

    static void Describe(engine::Fields<Popup_ReviewReward>& f);
};

}  // namespace lab
