/*
 * Finds out whether the device can run AR, reduces the session state to yes or no, and sends that
 * to the listeners, one of which tints a button image. The checker and its UI handler sit on the
 * same object. The handler finds the checker in Awake and subscribes in OnEnable, both ahead of
 * the check begun in Start, so it is listening when the single result goes out.
 */
#include "experiment_framework/view_mode/ar_support_checker.h"

#include <string>

#include "engine/ar/ar_session.h"
#include "engine/core/log.h"
#include "engine/core/object.h"

namespace lab::framework {

IARSupportChecker* FindARSupportChecker(const engine::Component& on) {
    // The interface is not a component type, so each component is cast to it; the first match
    // wins.
    for (auto* component : on.GetComponents<engine::Component>())
        if (auto* checker = dynamic_cast<IARSupportChecker*>(component)) return checker;
    return nullptr;
}

void ARSupportChecker::Start() {
    StartRoutine(CheckARSupport());
}

engine::Routine ARSupportChecker::CheckARSupport() {
    using State = engine::ARSessionState;
    State state = engine::ARSession::state();
    // Only these two states mean the answer is still open; any other is used without waiting.
    if (state == State::None || state == State::CheckingAvailability)
        state = co_await engine::ARSession::CheckAvailability();
    bool supported = false;
    switch (state) {
        case State::Unsupported:
            engine::Log::Info("ARCore Not supported ❌");
            break;
        case State::NeedsInstall:
            engine::Log::Info("ARCore Need Isntalling 🟡");
            break;
        case State::Installing:
            engine::Log::Info("ArCore Is installing .... ⏳");
            // An installation under way counts as supported, while one that is merely needed does
            // not.
            supported = true;
            break;
        case State::Ready:
        case State::SessionInitializing:
        case State::SessionTracking:
            engine::Log::Info("ARCore is Ready To Use ✅");
            supported = true;
            break;
        // Also reached when the availability check itself ends undecided; listeners then get
        // false.
        default:
            engine::Log::Warning("ArCore is In Unknown Mode :  " + std::string(engine::ToString(state)));
            break;
    }
    OnARSupportChecked.Invoke(supported);
}

void ARUIHandler::Describe(engine::Fields<ARUIHandler>& f) {
    f.Field("arButton", &ARUIHandler::arButton);
    f.Field("arImage", &ARUIHandler::arImage);
    f.Field("colorActive", &ARUIHandler::colorActive);
}

void ARUIHandler::Awake() {
    _checker = FindARSupportChecker(*this);
    if (!_checker) engine::Log::Error("ARUIHandler needs an AR support checker on its object");
}

void ARUIHandler::OnEnable() {
    // The callback holds a Ref instead of this, so a call that comes after the handler is
    // destroyed finds null and does nothing.
    if (auto* checker = _checker.Get())
        _subscription =
            checker->AddOnARSupportChecked([self = engine::Ref<ARUIHandler>(this)](bool supported) {
                if (auto* handler = self.Get()) handler->UpdateUI(supported);
            });
}

void ARUIHandler::OnDisable() {
    if (auto* checker = _checker.Get()) checker->RemoveOnARSupportChecked(_subscription);
    _subscription = {};
}

void ARUIHandler::UpdateUI(bool supported) {
    engine::Log::Info(std::string("Update : ") + (supported ? "True" : "False"));
    if (auto* image = arImage.Get())
        image->SetColor(supported ? colorActive : engine::Color(0.5f, 0.5f, 0.5f, 1.0f));
}

}  // namespace lab::framework
