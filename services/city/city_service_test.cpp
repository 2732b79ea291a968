/*
 * Checks the city client, obtained through its installer and the locator, against the test server:
 * first the order of the names and the path, then three answers that have to fail the call.
 */
#include "services/city/city_service.h"

#include <gtest/gtest.h>

#include "services/city/city_service_installer.h"
#include "services/client_support/signed_in_client_test.h"

namespace lab {
namespace {

using standin::ScriptedReply;

class CityServiceTest : public testing::SignedInClientTest {
  protected:
    void SetUp() override {
        // The base goes first: the installer looks up services in the locator, which the base
        // fixture fills.
        SignedInClientTest::SetUp();
        CityServiceInstaller().InstallerService();
        service = ServiceLocator::FindService<ICityService>();
        ASSERT_TRUE(service);
    }

    std::shared_ptr<ICityService> service;
};

TEST_F(CityServiceTest, CitiesComeInTheServersOrderWithoutSignIn) {
    // The fixture signs in, so the token is dropped to show that the list needs none.
    handler->RemoveAccessToken();
    const auto cities = Await(service->GetCityAll());

    std::vector<std::string> names;
    for (const auto& city : cities) names.push_back(city.name);
    EXPECT_EQ(names, (std::vector<std::string>{"تهران", "مشهد", "اصفهان", "شیراز", "تبریز", "کرج"}));
    EXPECT_EQ(server().LastRequest()->target, "/corva-configs/city/all");
}

TEST_F(CityServiceTest, AnythingButAListFails) {
    // The first two fail while the body is parsed as a list; the closed connection gives a null
    // response and fails before that.
    const std::pair<const char*, ScriptedReply> failures[] = {
        {"an object", ScriptedReply::Json(500, {{"message", "down"}})},
        {"a page", ScriptedReply::Bytes(200, "<html></html>", "text/html")},
        {"no answer", ScriptedReply::Close()},
    };
    for (const auto& [what, reply] : failures) {
        SCOPED_TRACE(what);
        server().Script("GET", "/corva-configs/city/all", reply);
        EXPECT_TRUE(Fails(service->GetCityAll()));
        server().ClearScripts();
    }
}

}  // namespace
}  // namespace lab
