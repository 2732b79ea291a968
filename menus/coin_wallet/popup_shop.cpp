/*
 * Fills the coin wallet in two stages. Setup wires the buttons, fetches the consumer's profile and
 * writes the spent and referral lines; then it launches InitializeStatsAndPresenters, which adds
 * up subjects, badges and reviews in that order. The total is written last, so a stage that ends
 * early leaves the entries added so far beside the template's total. Both coroutines may outlive
 * the popup: they keep a weak handle and lock it again after a wait before they touch any member.
 */
#include "menus/coin_wallet/popup_shop.h"

#include <exception>
#include <memory>
#include <vector>

#include "engine/core/log.h"
#include "engine/math/number_format.h"
#include "engine/serial/type_registry.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/popups/i_popup_manager.h"
#include "infrastructure/popups/popup_message.h"
#include "infrastructure/popups/popup_static_text.h"
#include "menus/menu_popups.h"
#include "services/achievement/achievement_service.h"
#include "services/b2c_user_authentication/i_authenticate_user_service.h"
#include "services/review/i_review_service.h"

namespace lab {
namespace {

// Badges whose catalogue entry has no display name earn nothing here.
int BadgeCoins(const GetMyAchievementResponse& owned) {
    int coins = 0;
    // Badges of 30 and 15 with a name and one of 100 without give 45.
    for (const UserBadge& badge : owned.Badges)
        if (!badge.Badge.DisplayName.empty()) coins += badge.Badge.RewardCoins;
    return coins;
}

// The higher amount needs both a rating other than 0 and a text; a review lacking either one still
// earns the lower. Two full reviews and one without text give 20 + 20 + 10 = 50.
int ReviewCoins(const std::vector<GetMyReviewResponse>& reviews) {
    int coins = 0;
    for (const GetMyReviewResponse& review : reviews)
        coins += review.Rating != 0 && !review.Text.empty() ? Popup_Shop::kFullReviewCoins
                                                            : Popup_Shop::kShortReviewCoins;
    return coins;
}

}  // namespace

// Each part is optional: one that is unset is skipped and the others are still filled.
void ShopSubjectItemPresenter::Setup(const std::string& name, const std::string& coinAmount,
                                     engine::Color itemColor) {
    if (auto* text = subjectNameText.Get()) text->SetText(name);
    if (auto* text = coinText.Get()) text->SetText(coinAmount);
    if (auto* image = itemBackGround.Get()) image->SetColor(itemColor);
}

void ShopSubjectItemPresenter::Describe(engine::Fields<ShopSubjectItemPresenter>& f) {
    f.Base<BasePresenter>();
    f.Field("subjectNameText", &ShopSubjectItemPresenter::subjectNameText);
    f.Field("coinText", &ShopSubjectItemPresenter::coinText);
    f.Field("itemBackGround", &ShopSubjectItemPresenter::itemBackGround);
}

// The model is taken by value because the coroutine still needs it after its wait, when a caller's
// object could be gone.
engine::Task<> Popup_Shop::Setup(UserStatModel userStatModel) {
    auto self = engine::WeakSelf(this);
    _userStatModel = userStatModel;
    if (auto* button = feedbackButton.Get()) {
        // Removing the earlier listener first keeps a second Setup on the same popup from running
        // the action twice for one press.
        button->onClick.RemoveListener(_onFeedback);
        _onFeedback = button->onClick.AddListener(this, &Popup_Shop::OpenFeedbackPopup);
    }
    if (auto* button = reviewButton.Get()) {
        button->onClick.RemoveListener(_onReview);
        _onReview = button->onClick.AddListener(this, &Popup_Shop::OpenReviewPopup);
    }
    if (auto* button = addButton.Get()) {
        button->onClick.RemoveListener(_onAdd);
        _onAdd = button->onClick.AddListener(this, &Popup_Shop::ShowAdButton);
    }

    auto dataManager = ServiceLocator::FindService<IDataManager>();
    // The school variant installs no consumer sign-in client: the wallet keeps its template texts.
    auto authentication = ServiceLocator::FindService<b2c::IAuthenticateUserService>();
    // This exit comes after the wiring, so the buttons work even where the profile cannot be read.
    if (!dataManager || !authentication) co_return;
    const std::string phoneNumber = dataManager->GetValue<PhoneNumber>().Text();
    std::shared_ptr<UserProfileData> profile;
    try {
        auto fetch = authentication->GetUserInfo(phoneNumber);
        profile = co_await fetch;
    } catch (const std::exception& error) {
        engine::Log::Warning(std::string("the wallet has no profile: ") + error.what());
        // Without a profile the second stage never starts, so not even the subjects are listed,
        // although their figures came with the call.
        co_return;
    }
    // The popup may have been closed during the wait, so from here on members are reached through
    // me and not through this.
    Popup_Shop* me = self.Lock();
    if (!me || !profile) co_return;
    if (auto* text = me->paiedText.Get())
        text->SetText(engine::Format(kSpentFormat, profile->totalSpentCoins));
    // Two uses of the code at 5 coins each show 10; if either figure is 0 the line shows 0.
    if (auto* text = me->ReffralCountText.Get())
        text->SetText(engine::Format(kReferralFormat, profile->countReferralCode * profile->referralCoin));
    // The moved model is not read again here; the member copy made at the start stays intact.
    me->InitializeStatsAndPresenters(std::move(userStatModel)).Forget();
}

// Adds nothing when the parent or the template is unset. The callers count the amount in the total
// themselves, so the total does not depend on an entry appearing.
void Popup_Shop::AddEntry(const std::string& name, int amount, engine::Color color) {
    engine::Transform* parent = subjectParent.Get();
    if (!parent || !shopSubjectItemPresenter) return;
    if (auto* entry = shopSubjectItemPresenter->Instantiate(parent).GetComponent<ShopSubjectItemPresenter>())
        entry->Setup(name, engine::ToString(amount), color);
}

engine::Task<> Popup_Shop::InitializeStatsAndPresenters(UserStatModel userStat) {
    auto self = engine::WeakSelf(this);
    int total = 0;
    // No wait comes before this loop, so members can still be used directly. A subject without a
    // name gets an empty label and its coins count all the same.
    for (const SubjectStatModel& subject : userStat.SubjectStats) {
        AddEntry(subject.SubjectName.value_or(""), subject.TotalCoin, subject.SecondaryColor);
        total += subject.TotalCoin;
    }

    auto dataManager = ServiceLocator::FindService<IDataManager>();
    std::shared_ptr<AchievementService> achievements = ServiceLocator::FindService<AchievementService>();
    if (!dataManager || !achievements) co_return;
    const std::string userId = dataManager->GetValue<UserId>().Text();
    try {
        // Only for the stored copy of the student's badges it refreshes; the answer is not read.
        auto fetch = achievements->GetUserAchievements(userId);
        co_await fetch;
    } catch (const std::exception& error) {
        engine::Log::Warning(std::string("the wallet has no badges: ") + error.what());
        // A failed badge fetch ends the whole stage: reviews are not requested and the total is
        // not written. A failed review fetch further down only leaves out its own entry.
        co_return;
    }
    if (Popup_Shop* me = self.Lock()) {
        // With no stored badges this adds nothing and the reviews still follow.
        if (const auto owned = dataManager->GetValue<OfflineUserAchievement>().Value) {
            const int badgeCoins = BadgeCoins(*owned);
            total += badgeCoins;
            // A badge sum of 0 changes nothing in the total and gets no entry.
            if (badgeCoins >= 1) me->AddEntry(kBadgeEntry, badgeCoins, kRewardColor);
        }
    } else {
        co_return;
    }

    // Stays null when there is no review service or its fetch fails; both then count as having no
    // reviews.
    std::shared_ptr<std::vector<GetMyReviewResponse>> reviews;
    if (auto reviewService = ServiceLocator::FindService<IReviewService>()) {
        try {
            auto fetch = reviewService->GetMyReviews();
            reviews = co_await fetch;
        } catch (const std::exception& error) {
            engine::Log::Warning(std::string("the wallet has no reviews: ") + error.what());
        }
    }
    // The second wait needs its own lock, since the popup can close between the two fetches.
    Popup_Shop* me = self.Lock();
    if (!me) co_return;
    // Any review earns at least the lower amount, so a list that is not empty is enough to justify
    // an entry.
    if (reviews && !reviews->empty()) {
        const int reviewCoins = ReviewCoins(*reviews);
        total += reviewCoins;
        me->AddEntry(kReviewEntry, reviewCoins, kRewardColor);
    }
    // Subjects of 65, badges of 45 and reviews of 50 show 160.
    if (auto* text = me->coinText.Get()) text->SetText(engine::ToString(total));
}

void Popup_Shop::OpenFeedbackPopup() {
    menu_popups::OpenReview();
    ClosePopup();
}

void Popup_Shop::OpenReviewPopup() {
    OpenCommingSoonPanel();
}

void Popup_Shop::ShowAdButton() {
    OpenCommingSoonPanel();
}

// Touches no wallet state and leaves the wallet open below the dialog. Without a popup manager the
// press does nothing.
void Popup_Shop::OpenCommingSoonPanel() {
    auto popups = ServiceLocator::FindService<IPopupManager>();
    if (!popups) return;
    // An action that does nothing still shows its button; without a close action the dialog has
    // that one button, which only closes it.
    popups->OpenPopup<Popup_Message>(true)->Setup(
        std::string(PopupStaticText::Title_CommingSoon), std::string(PopupStaticText::Message_CommingSoon),
        [] {}, nullptr, "باشه", "");
}

// Detaches the listeners so that a button which outlives the popup cannot call into it; a button
// already gone is skipped.
void Popup_Shop::OnDestroy() {
    if (auto* button = feedbackButton.Get()) button->onClick.RemoveListener(_onFeedback);
    if (auto* button = reviewButton.Get()) button->onClick.RemoveListener(_onReview);
    if (auto* button = addButton.Get()) button->onClick.RemoveListener(_onAdd);
}

void Popup_Shop::Describe(engine::Fields<Popup_Shop>& f) {
    f.Base<BasePopup>();
    f.Field("feedbackButton", &Popup_Shop::feedbackButton);
    f.Field("reviewButton", &Popup_Shop::reviewButton);
    f.Field("addButton", &Popup_Shop::addButton);
    f.Field("coinText", &Popup_Shop::coinText);
    f.Field("paiedText", &Popup_Shop::paiedText);
    f.Field("ReffralCountText", &Popup_Shop::ReffralCountText);
    f.Field("shopSubjectItemPresenter", &Popup_Shop::shopSubjectItemPresenter);
    f.Field("subjectParent", &Popup_Shop::subjectParent);
}

}  // namespace lab
