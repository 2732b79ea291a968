// The comment popup of a feedback row (and of the school home page's offer): a star rating and a
// comment on one experiment, sent without waiting when the student submits.
//
// Rules it keeps:
// - Nothing is checked: no star sends 0, an empty comment is sent empty; the popup closes at once
//   whatever the answer, and cancel sends nothing.
// - The comment is the text as typed, not the shaped text its label shows.
#pragma once

#include <string>

#include "menus/star_rating/star_rating_popup.h"

namespace lab {

class Popup_SubmitComment : public StarRatingPopup {
  public:
    // Called right after opening: every star empty.
    void Setup(const std::string& experimentId);
    void Submit();

    void Start() override;
    void OnDestroy() override;

    static void Describe(engine::Fields<Popup_SubmitComment>& f);

  private:
    engine::DelegateToken _submit{};
    engine::DelegateToken _cancel{};
};

}  // namespace lab
