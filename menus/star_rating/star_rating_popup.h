// The star rating that the comment and review popups share: N star buttons (the template sets
// them), a rating from 0 to N that star k sets to k, the stars up to the rating drawn filled, and a
// hover preview for the template's pointer events. A popup whose student tapped no star sends 0.
//
// Rules it keeps:
// - Wiring the stars again replaces their listeners, never doubles them.
// - The rating is always within 0 and the number of stars; a star without an image is passed over.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app_shell/text_entry/persian_input_field.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "infrastructure/popups/base_popup.h"

namespace lab {

class StarRatingPopup : public BasePopup {
  public:
    static constexpr int kDefaultStars = 5;

    engine::Ref<PersianInputField> inputField;
    engine::Ref<engine::Button> submitButton;
    engine::Ref<engine::Button> cancelButton;
    // From the first star.
    std::vector<engine::Ref<engine::Button>> stars = std::vector<engine::Ref<engine::Button>>(kDefaultStars);
    std::shared_ptr<engine::Sprite> filledStarSprite;
    std::shared_ptr<engine::Sprite> emptyStarSprite;
    int currentRating = 0;
    std::string _experimentId;

    void InitializeStars();
    void UpdateStarDisplay();
    void SetRating(int rating);
    // Shows `starIndex` stars filled without changing the rating.
    void OnStarHover(int starIndex);

    // The text as the student typed it (not the shaped text the label shows).
    std::string TypedText() const;

    static void Describe(engine::Fields<StarRatingPopup>& f);

  private:
    void ShowFilled(int count);
};

}  // namespace lab
