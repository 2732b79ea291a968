// The first scene's controller of each variant: it builds the persistent root, installs the two
// service layers, renews the stored sign-in, gates a forced update and hands over to the sign-in
// scene or the preload scene. Both variants run one machine; a strategy holds what differs (order,
// the one-second wait, the renewal client, the outcome table, how the connection dialog is opened).
//
// Without a usable outcome (offline, no answer, an unexpected status, a renewal or update check
// that ended in an error) the connection dialog opens without its close button; its retry runs the
// sequence again. A remote configuration without "minimumBundleVersion" blocks nothing.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/task.h"
#include "engine/serial/type_registry.h"
#include "infrastructure/data_manager.h"
#include "services/auth/sign_in_messages.h"

namespace engine {
class WebRequest;
}

namespace lab {

// What the stored sign-in allows, once a renewal was tried.
enum class RenewalStatus {
    Offline,     // nothing was sent
    NoToken,     // no refresh token is stored
    NoAnswer,    // the server did not answer (or answered a 2xx without an access token)
    Renewed,     // 300 or less
    Rejected,    // 400 or 401
    Unexpected,  // any other status
};

RenewalStatus ClassifyRenewal(bool connected, bool hasRefreshToken,
                              const std::shared_ptr<RefreshTokenResponse>& reply);

struct StartUpStrategy {
    std::string_view registeredScene;
    std::string_view signInScene;
    std::string_view menuScene;
    // The consumer waits a second before every run, retries included.
    bool waitFirst = false;
    // The consumer checks for a forced update first, for every user; the school variant renews
    // first and checks only when the stored sign-in is usable.
    bool updateCheckFirst = false;
    bool updateCheckSkipsUnregistered = false;
    bool noAnswerMarksUnregistered = false;
    bool renewalMarksRegistered = false;
    // The school variant opens the connection dialog from a main-thread dispatcher step.
    bool dialogThroughDispatcher = false;
    void (*setupLayerOne)() = nullptr;
    engine::Task<std::shared_ptr<RefreshTokenResponse>> (*renew)(RefreshTokenDto dto) = nullptr;
};

class IntroPageSequence : public engine::Component {
  public:
    static constexpr float kWaitSeconds = 1.0f;

    void Awake() override;
    void Start() override;

    void SetupInfraLayer();
    void SetupLayerOne();
    // One run of the start-up decision.
    engine::Task<void> Initialize();
    // True: go on; false: the connection dialog.
    engine::Task<bool> RefreshTokenRequest();
    engine::Task<bool> CanShowForceUpdate();
    void ShowForceUpdatePopup();
    void ChangeScene();
    void SetAccessToken();

    // Content-catalogue upkeep nothing installs or starts; kept as operations of the component.
    engine::Routine UpdateCatalogs();
    void WebRequestOverride(engine::WebRequest& request);

    const StartUpStrategy& strategy() const { return _strategy; }

  protected:
    explicit IntroPageSequence(StartUpStrategy strategy) : _strategy(strategy) {}

    std::shared_ptr<IDataManager> _dataManager;

  private:
    // True when the sequence ends at the update check: the forced-update dialog, or the
    // connection dialog after a check that failed.
    engine::Task<bool> StopsAtUpdateCheck();
    engine::Task<void> ShowConnectionDialog();
    // The table of one variant: what the store keeps and whether the sequence goes on.
    bool ApplyRenewal(RenewalStatus status, const std::shared_ptr<RefreshTokenResponse>& reply);

    StartUpStrategy _strategy;
};

namespace SetupGame {

// The school variant's first scene, "IntroPage".
class IntroPageManager : public IntroPageSequence {
  public:
    IntroPageManager();
    static const StartUpStrategy kStrategy;
    static void Describe(engine::Fields<IntroPageManager>& f);
};

}  // namespace SetupGame

namespace B2C::SetupGame {

// The consumer variant's first scene, "IntroPageB2C".
class IntroPageManager : public IntroPageSequence {
  public:
    IntroPageManager();
    static const StartUpStrategy kStrategy;

    engine::Task<void> Initilize() { return Initialize(); }
    // Starts a run without waiting for it; a scene button may call it.
    void RetryAgain();

    static void Describe(engine::Fields<IntroPageManager>& f);
};

}  // namespace B2C::SetupGame

}  // namespace lab
