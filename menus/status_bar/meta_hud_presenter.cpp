/*
 * Fills the status bar from stored values first and from the server afterwards. `Start` shows what
 * the store holds, then sets off two independent chains: one goes from the statistics to the
 * profile, the stored coins and the progress bar, the other from the profile to the avatar model
 * and its picture. A `CoinEvent` runs the first chain again, while an `AvatarChange` joins the
 * second at its download. The chains are coroutines nobody waits for, so they hold the bar weakly
 * and log a failed fetch themselves. The buttons open popups, using the last statistics or a
 * freshly fetched profile where the popup needs them.
 */
#include "menus/status_bar/meta_hud_presenter.h"

#include <exception>
#include <functional>
#include <optional>
#include <utility>

#include "app_shell/image_utility.h"
#include "engine/core/dispatcher.h"
#include "engine/core/log.h"
#include "infrastructure/cache/download_image_service.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/popups/popup_loading_popup.h"
#include "infrastructure/service_locator.h"
#include "menus/coin_wallet/popup_shop.h"
#include "menus/feedback/feedback_popups.h"
#include "menus/level/popup_user_level.h"
#include "menus/navigation/menu_events.h"
#include "menus/profile/profile_popups.h"
#include "services/b2c_user_authentication/i_authenticate_user_service.h"

namespace lab {

namespace {

using ProfileTask = engine::Task<std::shared_ptr<UserProfileData>>;

// The signed-in student's profile through the consumer account client; null without that client or
// an answer.
engine::Task<std::shared_ptr<UserProfileData>> FetchProfile(std::string phoneNumber) {
    auto accounts = ServiceLocator::FindService<b2c::IAuthenticateUserService>();
    if (!accounts) co_return nullptr;
    try {
        // The phone number is a by-value parameter, so the coroutine's own frame holds it and the
        // caller's string may go away during the wait.
        ProfileTask fetch = accounts->GetUserInfo(std::move(phoneNumber));
        co_return co_await fetch;
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("the status bar could not fetch the profile: ") + e.what());
    }
    // A thrown error ends as null like a missing client, so callers need a single test.
    co_return nullptr;
}

// A label that is not set, or is already gone, is skipped.
void SetLabel(const engine::Ref<engine::Text>& label, int number) {
    if (auto* text = label.Get()) text->SetText(std::to_string(number));
}

}  // namespace

void MetaHudPresenter::Start() {
    _dataManager = ServiceLocator::FindService<IDataManager>();
    _popupManager = ServiceLocator::FindService<IPopupManager>();
    // A snapshot taken at start: later refreshes write the label and the store, not this field.
    currentCoin = _dataManager ? _dataManager->GetValue<CoinAmount>().Value : 0;
    _events.Take(*this);
    // The stored figures go up before any request is sent, so the bar has something to show while
    // the answers are under way or if they fail.
    SetLabel(coinText, currentCoin);
    SetUserLevel();
    GetUserStatData();
    SetupAvatar();
}

void MetaHudPresenter::OnDestroy() {
    _events.Release(*this);
}

void MetaHudPresenter::SetUserLevel() {
    const int level = _dataManager ? _dataManager->GetValue<UserLevel>().Value : 0;
    // An empty store reads as level 0, and that shows as 1; a stored 3 shows as 3.
    SetLabel(levelText, level == 0 ? 1 : level);
}

void MetaHudPresenter::GetUserStatData() {
    RefreshStats().Forget();
}

void MetaHudPresenter::SetupAvatar() {
    ShowCurrentAvatar().Forget();
}

void MetaHudPresenter::SetAvatar(AvatarModel avatarModel) {
    ShowAvatar(std::move(avatarModel)).Forget();
}

std::string MetaHudPresenter::StoredPhoneNumber() const {
    return _dataManager ? _dataManager->GetValue<PhoneNumber>().Value.value_or("") : "";
}

engine::Task<void> MetaHudPresenter::RefreshStats() {
    auto self = engine::WeakSelf(this);
    auto karname = ServiceLocator::FindService<KarnameService>();
    if (!_dataManager || !karname) co_return;
    // What the later steps need is copied before the first await, because the bar may be destroyed
    // while the coroutine is suspended. Sharing the store also keeps it alive for the queued write
    // below.
    std::shared_ptr<IDataManager> store = _dataManager;
    const std::string degree = _dataManager->GetValue<Degree>().Value.value_or("");
    const std::string phoneNumber = StoredPhoneNumber();

    // The answer goes into a new model that replaces the old one only on success, so after a
    // failed refresh the popups still get the last good statistics.
    auto stats = std::make_shared<UserStatModel>();
    try {
        engine::Task<UserStatModel> fetch = karname->FetchUserStats(degree);
        *stats = co_await fetch;
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("the status bar could not fetch the statistics: ") + e.what());
        co_return;
    }
    auto* me = self.Lock();
    if (!me) co_return;
    // From here on the level and wallet popups get the new figures, even if the profile step then
    // fails.
    me->_statModel = stats;
    SetLabel(me->levelText, stats->Level);

    ProfileTask profileFetch = FetchProfile(phoneNumber);
    std::shared_ptr<UserProfileData> profile = co_await profileFetch;
    me = self.Lock();
    if (!me || !profile) co_return;
    SetLabel(me->coinText, profile->totalCoin);

    const int overallCoin = stats->OverallCoin;
    // Captures the store and a plain number but not the bar, so the write is valid even if the bar
    // is destroyed while it is queued.
    std::function<void()> storeCoins = [store, overallCoin] { store->SetValue<CoinAmount>(overallCoin); };
    engine::Task<void> storing = engine::Dispatcher::Main().Enqueue(std::move(storeCoins));
    co_await storing;
    me = self.Lock();
    if (!me) co_return;
    if (auto* bar = me->progressBar.Get()) {
        // The maximum goes in before the value, so the new experience meets the new goal: for 120
        // of 500, first 500, then 120.
        bar->SetMaxValue(static_cast<float>(stats->maxXpForNextLevel));
        bar->SetValue(static_cast<float>(stats->totalXp));
    }
}

engine::Task<void> MetaHudPresenter::ShowCurrentAvatar() {
    auto self = engine::WeakSelf(this);
    auto avatars = ServiceLocator::FindService<AvatarService>();
    ProfileTask profileFetch = FetchProfile(StoredPhoneNumber());
    std::shared_ptr<UserProfileData> profile = co_await profileFetch;
    // An empty avatar id ends the chain before any avatar request; the picture already in place
    // stays.
    if (!self.Lock() || !profile || profile->avatarId.empty() || !avatars) co_return;

    std::optional<AvatarModel> current;
    try {
        engine::Task<std::optional<AvatarModel>> lookup =
            avatars->GetCurrentAvatar(profile->isMale ? "male" : "female", profile->avatarId);
        current = co_await lookup;
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("the status bar could not look the avatar up: ") + e.what());
        co_return;
    }
    auto* me = self.Lock();
    // The lookup can also succeed without finding the avatar, which leaves `current` empty.
    if (!me || !current) co_return;
    me->SetAvatar(std::move(*current));
}

engine::Task<void> MetaHudPresenter::ShowAvatar(AvatarModel avatarModel) {
    auto self = engine::WeakSelf(this);
    auto images = ServiceLocator::FindService<DownloadImageService>();
    if (!images || avatarModel.url.empty()) co_return;
    // The model is a by-value parameter, so its URL lives in this coroutine's frame for the whole
    // download.
    engine::Task<std::shared_ptr<engine::Texture2D>> download = images->DownloadImage(avatarModel.url);
    std::shared_ptr<engine::Texture2D> texture = co_await download;
    auto* me = self.Lock();
    if (!me || !texture) co_return;
    if (auto* image = me->avatarImage.Get()) image->SetSprite(ImageUtility::CreateSpriteFromTexture(texture));
}

void MetaHudPresenter::OnEvent(const IEvent& e) {
    if (dynamic_cast<const CoinEvent*>(&e)) {
        GetUserStatData();
        return;
    }
    // The event carries the model itself, so neither the profile nor the avatar list is asked.
    if (const auto* change = dynamic_cast<const AvatarChange*>(&e)) SetAvatar(change->model);
}

void MetaHudPresenter::OpenUserInfoPopup() {
    if (!_popupManager) return;
    std::optional<UserStatModel> stats;
    // The popup gets its own copy, which a later refresh does not change; an empty optional tells
    // it that no statistics have arrived.
    if (_statModel) stats = *_statModel;
    _popupManager->OpenPopup<Popup_UserLevel>(true)->Setup(std::move(stats));
}

void MetaHudPresenter::OpenFeedBackPopup() {
    if (_popupManager) _popupManager->OpenPopup<Popup_Feedbacks>(true)->Setup();
}

void MetaHudPresenter::OpenShop() {
    if (!_popupManager) return;
    // Before the first statistics the wallet gets an empty model, and shows what it can.
    UserStatModel stats = _statModel ? *_statModel : UserStatModel{};
    _popupManager->OpenPopup<Popup_Shop>(true)->Setup(std::move(stats)).Forget();
}

void MetaHudPresenter::OpenProfil() {
    OpenProfile().Forget();
}

engine::Task<void> MetaHudPresenter::OpenProfile() {
    auto self = engine::WeakSelf(this);
    if (!_popupManager) co_return;
    auto* overlay = _popupManager->OpenPopup<Popup_LoadingPopup>(true);
    overlay->Setup(nullptr, kLoadingTimeout);
    // The loading popup may close at its timeout while the fetch is still waiting, so it is kept
    // as a checked reference and looked up again before use.
    const engine::Ref<Popup_LoadingPopup> loading(*overlay);
    ProfileTask fetch = FetchProfile(StoredPhoneNumber());
    std::shared_ptr<UserProfileData> profile = co_await fetch;
    auto* me = self.Lock();
    // Leaving without `FinishLoading` is what hands the loading popup over to its own timeout.
    if (!me || !profile || !me->_popupManager) co_return;
    // The profile popup opens before the loading one is told to finish, so there is no gap between
    // the two.
    me->_popupManager->OpenPopup<Popup_UserProfile>(true)->Setup(*profile);
    if (auto* shown = loading.Get()) shown->FinishLoading();
}

// `currentCoin`, the service handles and `_statModel` are not described, as `Start` and the
// refresh fill them at run time.
void MetaHudPresenter::Describe(engine::Fields<MetaHudPresenter>& f) {
    f.Base<BasePresenter>();
    f.Field("coinText", &MetaHudPresenter::coinText);
    f.Field("avatarImage", &MetaHudPresenter::avatarImage);
    f.Field("levelText", &MetaHudPresenter::levelText);
    f.Field("progressBar", &MetaHudPresenter::progressBar);
    f.Operation("OpenUserInfoPopup", &MetaHudPresenter::OpenUserInfoPopup);
    f.Operation("OpenFeedBackPopup", &MetaHudPresenter::OpenFeedBackPopup);
    f.Operation("OpenProfil", &MetaHudPresenter::OpenProfil);
    f.Operation("OpenShop", &MetaHudPresenter::OpenShop);
}

}  // namespace lab
