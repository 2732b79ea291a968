/*
 * Turns taps into a rating and draws it as filled and empty star images. A tap runs the listener
 * wired by `InitializeStars`, which goes through `SetRating` to store the clamped number and
 * redraw the row. A hover goes straight to `ShowFilled` and leaves the number alone, so
 * `UpdateStarDisplay` is what brings the real rating back. The listeners sit on the buttons
 * present at wiring time, so a changed star list has to be wired again.
 */
#include "menus/star_rating/star_rating_popup.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"

namespace lab {

void StarRatingPopup::InitializeStars() {
    // The buttons own the listeners, so a tap looks the popup up again and does nothing once it is
    // gone.
    engine::Ref<StarRatingPopup> self(*this);
    for (std::size_t i = 0; i < stars.size(); ++i) {
        engine::Button* star = stars[i].Get();
        if (star == nullptr) continue;
        star->onClick.RemoveAllListeners();
        const int rating = static_cast<int>(i) + 1;
        star->onClick.AddListener([self, rating] {
            if (auto* me = self.Get()) me->SetRating(rating);
        });
    }
}

void StarRatingPopup::UpdateStarDisplay() {
    ShowFilled(currentRating);
}

void StarRatingPopup::SetRating(int rating) {
    // With five stars 9 becomes 5 and -2 becomes 0; null entries count towards the upper bound
    // too.
    currentRating = std::clamp(rating, 0, static_cast<int>(stars.size()));
    UpdateStarDisplay();
    engine::Log::Info("Star rating set to: " + std::to_string(currentRating));
}

void StarRatingPopup::OnStarHover(int starIndex) {
    ShowFilled(starIndex);
}

std::string StarRatingPopup::TypedText() const {
    const PersianInputField* overlay = inputField.Get();
    const engine::InputField* input = overlay ? overlay->inputField.Get() : nullptr;
    return input ? input->text() : std::string();
}

void StarRatingPopup::ShowFilled(int count) {
    for (std::size_t i = 0; i < stars.size(); ++i) {
        engine::Button* star = stars[i].Get();
        auto* image = star ? star->gameObject().GetComponent<engine::Image>() : nullptr;
        if (image == nullptr) continue;
        // A count of 3 fills indexes 0, 1 and 2. A count beyond the row, which a hover may pass
        // unclamped, fills every star.
        image->SetSprite(static_cast<int>(i) < count ? filledStarSprite : emptyStarSprite);
    }
}

void StarRatingPopup::Describe(engine::Fields<StarRatingPopup>& f) {
    f.Base<BasePopup>();
    f.Field("inputField", &StarRatingPopup::inputField);
    f.Field("submitButton", &StarRatingPopup::submitButton);
    f.Field("cancelButton", &StarRatingPopup::cancelButton);
    f.Field("stars", &StarRatingPopup::stars);
    f.Field("filledStarSprite", &StarRatingPopup::filledStarSprite);
    f.Field("emptyStarSprite", &StarRatingPopup::emptyStarSprite);
    f.Operation("InitializeStars", &StarRatingPopup::InitializeStars);
    f.Operation("SetRating", &StarRatingPopup::SetRating);
    f.Operation("OnStarHover", &StarRatingPopup::OnStarHover);
}

}  // namespace lab
