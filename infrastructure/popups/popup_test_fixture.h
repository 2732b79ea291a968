// Shared by the popup tests: the harness (the persistent root with its popup layer, the popup
// templates from the repository's assets, frames), the popup manager and small input helpers.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/time.h"
#include "engine/input/input_simulator.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "infrastructure/popups/popup_manager.h"
#include "testing/lab_test.h"

namespace lab::testing {

class PopupTest : public LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        manager = ServiceLocator::FindService<IPopupManager>();
        ASSERT_NE(manager, nullptr);
    }

    static double Now() { return engine::Time::time(); }

    // The back key goes down in one frame and up in the next.
    static void PressBack() {
        engine::InputSimulator::PressKey(engine::KeyCode::Escape);
        Step();
        engine::InputSimulator::ReleaseKey(engine::KeyCode::Escape);
        Step();
    }

    PopupManager& Manager() const { return *dynamic_cast<PopupManager*>(manager.get()); }
    engine::Transform& Layer() const { return *Manager().popupParent.Get(); }

    static engine::Transform& Child(const engine::Component& popup, std::string_view path) {
        engine::Transform* found = popup.transform().Find(path);
        if (!found) throw std::logic_error("no object at " + std::string(path));
        return *found;
    }
    static engine::Button& ButtonAt(const engine::Component& popup, std::string_view path) {
        return *Child(popup, path).gameObject().GetComponent<engine::Button>();
    }
    static float ContentY(const BasePopup& popup) { return popup.popupContent->localPosition().y; }

    ServiceHandle<IPopupManager> manager;
};

}  // namespace lab::testing
