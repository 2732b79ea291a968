// Shared by the tests of the menu's bar and popups that need the consumer account client: the
// consumer client layer over the menu tests' common part, signed in as one of the stand-in's
// consumers, without a menu scene.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "infrastructure/data_fields.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/http/i_http_request_handler.h"
#include "infrastructure/service_locator.h"
#include "menus/menu_scene_fixture.h"
#include "services/layer/layer_one_services_installer_b2c.h"
#include "standin/account_routes.h"

namespace lab::testing {

class SignedInConsumerTest : public MenuTestBase {
  protected:
    static constexpr const char* kToken = "AT-signed-in-consumer";

    void SetUp() override {
        MenuTestBase::SetUp();
        LayerOneServicesInstallerB2C().SetupLayer();
        RecordMenuPopups();
    }
    void TearDown() override {
        // Pictures the screens asked for land first: one cut off by the server's stop logs an error.
        Settle(0.5);
        MenuTestBase::TearDown();
    }

    // Signed in as sign-in leaves it: the bearer token in the pipeline and the store, the number
    // stored.
    void SignIn(std::string_view subject = "u-consumer-1",
                std::string_view phone = standin::SeededConsumerPhone) {
        server().AddToken(kToken, subject);
        ServiceLocator::FindService<IHttpRequestHandler>()->SetAccessToken(kToken);
        Data().SetValue<AccessToken>(std::string(kToken));
        Data().SetValue<PhoneNumber>(std::string(phone));
        userId = std::string(subject);
    }

    static IDataManager& Data() { return *ServiceLocator::FindService<IDataManager>(); }

    std::size_t Sent(std::string_view path) { return server().RequestsTo(path).size(); }

    // Frames for the answers under way to land.
    static void Settle(double seconds = 1.0) {
        RunUntil([] { return false; }, seconds);
    }

    std::string userId;
};

}  // namespace lab::testing
