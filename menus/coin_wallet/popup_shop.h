// Popup_Shop: the coin wallet. It lists where the student's coins came from (one entry per school
// subject, the earned badges, the written reviews) with their total, the coins spent and those the
// referral code brought; a button leads to the review popup and two announce what is still to
// come. The profile lines need the consumer sign-in client: without it the popup keeps its
// template texts and lists nothing.
#pragma once

#include <string>

#include "app_shell/presenters/base_presenter.h"
#include "engine/core/delegate.h"
#include "engine/core/task.h"
#include "engine/math/color.h"
#include "engine/serial/asset_database.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "infrastructure/popups/base_popup.h"
#include "services/karname/karname_service.h"

namespace lab {

// One wallet entry: a name, an amount and the entry's colour behind them.
class ShopSubjectItemPresenter : public BasePresenter {
  public:
    engine::Ref<engine::Text> subjectNameText;
    engine::Ref<engine::Text> coinText;
    engine::Ref<engine::Image> itemBackGround;

    void Setup(const std::string& name, const std::string& coinAmount, engine::Color itemColor);

    static void Describe(engine::Fields<ShopSubjectItemPresenter>& f);
};

class Popup_Shop : public BasePopup {
  public:
    static constexpr const char* kSpentFormat = "سکه های خرج شده:\n {0}";
    static constexpr const char* kReferralFormat = "سکه های کد معرف : \n{0}";
    static constexpr const char* kBadgeEntry = " نشان";
    static constexpr const char* kReviewEntry = " بازخورد";
    // The badge and review entries' colour.
    static constexpr engine::Color kRewardColor = engine::Color::yellow();
    // Coins a review earns with a rating and a text, and without either.
    static constexpr int kFullReviewCoins = 20;
    static constexpr int kShortReviewCoins = 10;

    engine::Ref<engine::Button> feedbackButton;
    engine::Ref<engine::Button> reviewButton;
    engine::Ref<engine::Button> addButton;
    engine::Ref<engine::Text> coinText;
    engine::Ref<engine::Text> paiedText;
    engine::Ref<engine::Text> ReffralCountText;
    // The entry template and the entries' parent.
    std::shared_ptr<engine::Template> shopSubjectItemPresenter;
    engine::Ref<engine::Transform> subjectParent;

    UserStatModel _userStatModel;

    // Wires the buttons, then fills the profile lines and starts the entries without waiting for
    // them.
    engine::Task<> Setup(UserStatModel userStatModel);
    engine::Task<> InitializeStatsAndPresenters(UserStatModel userStat);

    void OpenFeedbackPopup();
    void OpenReviewPopup();
    void ShowAdButton();
    // The coming-soon dialog over whatever shows.
    static void OpenCommingSoonPanel();

    void OnDestroy() override;

    static void Describe(engine::Fields<Popup_Shop>& f);

  private:
    void AddEntry(const std::string& name, int amount, engine::Color color);

    engine::DelegateToken _onFeedback{};
    engine::DelegateToken _onReview{};
    engine::DelegateToken _onAdd{};
};

}  // namespace lab
