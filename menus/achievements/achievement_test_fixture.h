// Shared by the achievements tests: signed in as the stand-in's first student, with the achievement
// client installed and the student's id stored, as both menu scenes find them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_driver.h"
#include "infrastructure/data_fields.h"
#include "services/achievement/achievement_service_installer.h"
#include "services/client_support/signed_in_client_test.h"

namespace lab::testing {

// A tap as a person makes it; a refused tap fails with the driver's reason.
inline ::testing::AssertionResult Tap(std::string_view target) {
    const engine::UiActionResult result = engine::UiDriver::Click(target);
    if (result) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "tap on " << target << " refused: " << result.reason;
}

class AchievementTest : public SignedInClientTest {
  protected:
    void SetUp() override {
        SignedInClientTest::SetUp();
        AchievementServiceInstaller().InstallerService();
        dataManager->SetValue<UserId>(std::string(kUserId));
    }
    void TearDown() override {
        // Tiles and popups leave picture downloads running; frames that wait for the network let
        // them land, so none outlives the test.
        RunUntil([] { return false; }, 0.5);
        SignedInClientTest::TearDown();
    }

    std::string Picture(const std::string& name = "badge.png") {
        return server().BaseUrl() + "/pictures/" + name;
    }

    static bool Shown(const engine::GameObject* object) { return object && object->activeSelf(); }
    static bool Shown(const engine::Component* component) {
        return component && Shown(&component->gameObject());
    }
    static std::string TextOf(const engine::Text* text) { return text ? text->text() : "(none)"; }
    static bool HasPicture(const engine::Image* image) { return image && image->sprite() != nullptr; }
};

}  // namespace lab::testing
