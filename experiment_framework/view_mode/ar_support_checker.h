// Whether this device can run markerless AR: checked once per scene, then told to whoever listens
// (the mode buttons and the AR button's tint). Listeners added after the check get nothing.
#pragma once

#include <functional>

#include "engine/core/component.h"
#include "engine/core/delegate.h"
#include "engine/math/color.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"

namespace lab::framework {

class IARSupportChecker {
  public:
    virtual ~IARSupportChecker() = default;
    virtual engine::DelegateToken AddOnARSupportChecked(std::function<void(bool)> handler) = 0;
    virtual void RemoveOnARSupportChecked(engine::DelegateToken token) = 0;
};

class ARSupportChecker : public engine::Component, public IARSupportChecker {
  public:
    void Start() override;

    engine::DelegateToken AddOnARSupportChecked(std::function<void(bool)> handler) override {
        return OnARSupportChecked.Add(std::move(handler));
    }
    void RemoveOnARSupportChecked(engine::DelegateToken token) override { OnARSupportChecked.Remove(token); }

    engine::MulticastDelegate<bool> OnARSupportChecked;

    static void Describe(engine::Fields<ARSupportChecker>& f) { (void)f; }

  private:
    engine::Routine CheckARSupport();
};

// Tints the AR mode button by the support result.
class ARUIHandler : public engine::Component {
  public:
    engine::Ref<engine::Button> arButton;
    engine::Ref<engine::Image> arImage;
    engine::Color colorActive = engine::Color::white();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void UpdateUI(bool supported);

    static void Describe(engine::Fields<ARUIHandler>& f);

  private:
    engine::Ref<IARSupportChecker> _checker;
    engine::DelegateToken _subscription;
};

// The checker on the same object, or null.
IARSupportChecker* FindARSupportChecker(const engine::Component& on);

}  // namespace lab::framework
