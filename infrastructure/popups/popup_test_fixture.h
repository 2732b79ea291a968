// Shared by the popup tests: the persistent root with its popup layer and manager, the popup
// templates from the repository's assets, and small frame and input helpers.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/input/input_simulator.h"
#include "engine/serial/asset_database.h"
#include "engine/serial/type_registry.h"
#include "engine/testing/test_support.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "infrastructure/infrastructure_root.h"
#include "infrastructure/popups/popup_manager.h"

namespace lab::testing {

class PopupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::AssetDatabase::Get().SetRoot(engine::testing::SourceDir() / "assets");
        RegisterInfrastructureRootTypes(engine::TypeRegistry::Get());
        root = &InfrastructureRoot::Create();
        Step();
        manager = ServiceLocator::FindService<IPopupManager>();
        ASSERT_NE(manager, nullptr);
    }

    static void Step(int frames = 1) { engine::Runtime::Get().RunFrames(frames); }
    static void Advance(double seconds) { engine::Runtime::Get().AdvanceSeconds(seconds); }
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

    engine::GameObject* root = nullptr;
    std::shared_ptr<IPopupManager> manager;
};

}  // namespace lab::testing
