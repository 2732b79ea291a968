// The status bar at the top of both menu scenes: the coin balance, the level with its experience
// bar and the avatar, kept current when the coins or the avatar change, and the four buttons that
// open the level, feedback, profile and wallet popups.
//
// Rules it keeps:
// - The coin label shows the profile's coin total while `CoinAmount` keeps the statistics' one
//   (both from the server); a `CoinEvent`'s amount is never shown, every event fetches anew.
// - A refresh ends at its first failure: without statistics nothing changes; without a profile
//   only the level does.
// - The profile steps use the consumer account client. Where it is not installed (the school
//   variant) each ends there: no coin label from the server, no avatar, no profile popup, and
//   `CoinAmount` keeps what sign-in and the preload stored.
// - Every step tests that the bar still lives after each await.
#pragma once

#include <memory>
#include <string>

#include "app_shell/presenters/base_presenter.h"
#include "engine/core/task.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/event_manager.h"
#include "infrastructure/popups/i_popup_manager.h"
#include "menus/event_subscription.h"
#include "services/avatar/avatar_service.h"
#include "services/karname/karname_service.h"

namespace lab {

class MetaHudPresenter : public BasePresenter, public IEventListener {
  public:
    static constexpr float kLoadingTimeout = 10.0f;

    int currentCoin = 0;
    engine::Ref<engine::Text> coinText;
    engine::Ref<engine::Image> avatarImage;
    engine::Ref<engine::Text> levelText;
    engine::Ref<engine::Slider> progressBar;
    ServiceHandle<IDataManager> _dataManager;
    ServiceHandle<IPopupManager> _popupManager;
    // Null until the first statistics arrived.
    std::shared_ptr<UserStatModel> _statModel;

    void Start() override;
    void OnDestroy() override;

    void SetUserLevel();
    // These three return at once and finish asynchronously.
    void GetUserStatData();
    void SetupAvatar();
    void SetAvatar(AvatarModel avatarModel);

    void OnEvent(const IEvent& e) override;

    // The buttons. The profile opens behind a loading popup that closes itself after 10 s when the
    // profile cannot be had.
    void OpenUserInfoPopup();
    void OpenFeedBackPopup();
    void OpenProfil();
    void OpenShop();

    static void Describe(engine::Fields<MetaHudPresenter>& f);

  private:
    engine::Task<void> RefreshStats();
    engine::Task<void> ShowCurrentAvatar();
    engine::Task<void> ShowAvatar(AvatarModel avatarModel);
    engine::Task<void> OpenProfile();
    std::string StoredPhoneNumber() const;

    EventSubscription _events;
};

}  // namespace lab
