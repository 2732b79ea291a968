/*
 * Runs the infrastructure layer's installer against process-wide state: the service locator, the
 * asset database root and the default data folder. A fixture points both folders at known places,
 * then a snapshot of the locator and the captured log show which services were registered, in what
 * order and over which HTTP handler. Assets have to be in place before the installer runs, because
 * the base URL is taken from them and the run is aborted without one.
 */
#include "infrastructure/layer_infra_installer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/serial/asset_database.h"
#include "engine/storage/data_folder.h"
#include "engine/testing/test_support.h"
#include "infrastructure/cache/addressable_downloader.h"
#include "infrastructure/cache/cache_service.h"
#include "infrastructure/config/config_service_imp.h"
#include "infrastructure/config/permission_service_android.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/event_manager.h"
#include "infrastructure/http/check_internet_connection_service.h"
#include "infrastructure/http/http_client_request.h"
#include "infrastructure/http/http_client_request_container.h"
#include "infrastructure/http/http_client_request_service_installer.h"
#include "infrastructure/popups/i_popup_manager.h"

namespace lab {
namespace {

using engine::LogLevel;

// Names as the installer's log lines spell them, in the order of the steps and of the positions in
// Registered::Present().
const std::vector<std::string> kSevenInOrder = {"CacheService",     "IHttpRequestHandler",    "IDataManager",
                                                "IEventManager",    "IAddressableDownloader", "ConfigService",
                                                "PermissionService"};

// Snapshot of the locator: the member initializers do the lookups, so each new object shows the
// state at the moment it is built. Its shared pointers keep the services alive, so a later
// instance cannot reuse an old address.
struct Registered {
    std::shared_ptr<CacheService> cache = ServiceLocator::FindService<CacheService>();
    std::shared_ptr<IHttpRequestHandler> http = ServiceLocator::FindService<IHttpRequestHandler>();
    std::shared_ptr<IDataManager> data = ServiceLocator::FindService<IDataManager>();
    std::shared_ptr<IEventManager> events = ServiceLocator::FindService<IEventManager>();
    std::shared_ptr<IAddressableDownloader> content = ServiceLocator::FindService<IAddressableDownloader>();
    std::shared_ptr<ConfigService> config = ServiceLocator::FindService<ConfigService>();
    std::shared_ptr<PermissionService> permission = ServiceLocator::FindService<PermissionService>();

    std::vector<bool> Present() const {
        return {cache != nullptr,   http != nullptr,   data != nullptr,      events != nullptr,
                content != nullptr, config != nullptr, permission != nullptr};
    }
    // Compares the pointers, so two snapshots are equal only when they hold the same instances,
    // not merely the same kinds of service.
    bool operator==(const Registered&) const = default;
};

class LayerInfraInstallerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::DataFolder::SetDefaultRoot(data.Path());
        engine::AssetDatabase::Get().SetRoot(engine::testing::SourceDir() / "assets");
    }

    // Replaces the asset root set by SetUp with the temporary folder. Empty text leaves that
    // folder without a container file, which is how the missing-asset case is made.
    void UseAssets(const std::string& containerText) {
        std::filesystem::create_directories(assets.Path());
        if (!containerText.empty())
            std::ofstream(assets / "HttpClientRequestContainer.json") << containerText;
        engine::AssetDatabase::Get().SetRoot(assets.Path());
    }

    engine::testing::TempDir data;
    engine::testing::TempDir assets;
};

TEST_F(LayerInfraInstallerTest, InstallsTheSevenServicesInOrderOverOneHandler) {
    engine::LogCapture log;
    LayerInfraInstaller().SetupLayer();

    Registered registered;
    EXPECT_EQ(registered.Present(), std::vector<bool>(7, true));
    EXPECT_FALSE(ServiceLocator::IsServiceExist<IPopupManager>()) << "scene components register themselves";
    EXPECT_FALSE(ServiceLocator::IsServiceExist<CheckInternetConnectionService>());

    auto http = std::dynamic_pointer_cast<HttpClientRequest>(registered.http);
    ASSERT_TRUE(http);
    EXPECT_EQ(http->baseUrl(), "https://api.example.org") << "the active entry of the built-in asset";
    auto config = std::dynamic_pointer_cast<ConfigServiceImp>(registered.config);
    auto permission = std::dynamic_pointer_cast<PermissionServiceAndroid>(registered.permission);
    ASSERT_TRUE(config && permission);
    EXPECT_EQ(config->httpRequestHandler(), registered.http);
    EXPECT_EQ(permission->httpRequestHandler(), registered.http);

    std::vector<std::string> installed;
    for (const std::string& line : log.Texts(LogLevel::Info)) {
        const std::string prefix = "[serviceInstaller] service with ";
        const std::string suffix = " installed successfully";
        if (line.starts_with(prefix) && line.ends_with(suffix)) {
            // For "[serviceInstaller] service with CacheService installed successfully" the length
            // is 67 - 32 - 23 = 12, which leaves "CacheService".
            installed.push_back(line.substr(prefix.size(), line.size() - prefix.size() - suffix.size()));
        }
    }
    EXPECT_EQ(installed, kSevenInOrder);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

TEST_F(LayerInfraInstallerTest, ASecondRunWarnsSevenTimesAndKeepsTheFirstServices) {
    LayerInfraInstaller().SetupLayer();
    Registered first;

    // Capture starts after the first run, so the counts below belong to the second run alone.
    engine::LogCapture log;
    LayerInfraInstaller().SetupLayer();

    std::vector<std::string> expected;
    for (const std::string& name : kSevenInOrder)
        expected.push_back("[serviceInstaller] service with " + name + " is exist");
    EXPECT_EQ(log.Texts(LogLevel::Warning), expected);
    // The success line is logged even for a service that was already there, so it does not prove a
    // new registration; the pointer comparison below settles that.
    EXPECT_EQ(log.Count(LogLevel::Info, " installed successfully"), 7u);
    EXPECT_TRUE(Registered() == first);
}

TEST_F(LayerInfraInstallerTest, WithoutABaseUrlTheInstallationStopsAtStepTwo) {
    const std::pair<const char*, const char*> cases[] = {
        {"no asset", ""},
        {"no active entry", R"({"type":"HttpClientRequestContainer","fields":{"configs":[
            {"isActivate":false,"baseUrl":"https://api.example.org","addressableUrlFolder":""}]}})"},
    };
    for (const auto& [why, text] : cases) {
        SCOPED_TRACE(why);
        // The locator and the asset database are shared by both passes, so what the previous case
        // left behind has to go first.
        ServiceLocator::Clear();
        engine::AssetDatabase::Get().Clear();
        std::filesystem::remove_all(assets.Path());
        UseAssets(text);

        EXPECT_THROW(LayerInfraInstaller().SetupLayer(), BaseUrlNotConfigured);
        // Nothing is rolled back: the cache service from step one stays registered, while the HTTP
        // handler and the five services after it are absent.
        EXPECT_EQ(Registered().Present(),
                  (std::vector<bool>{true, false, false, false, false, false, false}));
    }
}

TEST_F(LayerInfraInstallerTest, TheAppPointsThePipelineAtAnotherServerBeforeInstalling) {
    // Has to come before SetupLayer, which needs the base URL when it installs the HTTP handler.
    auto container = HttpClientRequestContainer::UseBaseUrl("http://127.0.0.1:4321/");
    LayerInfraInstaller().SetupLayer();
    auto http = std::dynamic_pointer_cast<HttpClientRequest>(
        std::shared_ptr<IHttpRequestHandler>(ServiceLocator::FindService<IHttpRequestHandler>()));
    ASSERT_TRUE(http);
    // The trailing slash of the address passed in is gone from the handler's base URL.
    EXPECT_EQ(http->baseUrl(), "http://127.0.0.1:4321");
    EXPECT_EQ(HttpClientRequestContainer::Load(), container) << "every reader sees the same asset object";
}

}  // namespace
}  // namespace lab
