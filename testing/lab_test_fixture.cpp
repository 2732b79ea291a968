// LabTest (lab_test.h); not named lab_test.cpp, which would make it a test file of this folder.
#include "testing/lab_test.h"

#include <filesystem>

#include "app/register_app_types.h"
#include "engine/content/content_catalog.h"
#include "engine/core/process_state.h"
#include "engine/core/scene.h"
#include "engine/net/network.h"
#include "engine/serial/asset_database.h"
#include "engine/serial/type_registry.h"
#include "engine/storage/data_folder.h"
#include "infrastructure/http/http_client_request_container.h"
#include "infrastructure/infrastructure_root.h"
#include "infrastructure/layer_infra_installer.h"
#include "standin/content_pack.h"
#include "standin/content_shelf.h"

namespace lab::testing {

void LabTest::SetUp() {
    EngineTest::SetUp();
    engine::DataFolder::SetDefaultRoot(_dataFolder.Path());
    engine::AssetDatabase::Get().SetRoot(engine::testing::SourceDir() / "assets");
    RegisterAppTypes(engine::TypeRegistry::Get());

    _server = std::make_unique<standin::StandInServer>(StandInOptions());
    standin::RegisterContentRoutes(*_server);
    _server->Start();
    HttpClientRequestContainer::UseBaseUrl(_server->BaseUrl());
    engine::ContentCatalog::SetBaseUrl(_server->BaseUrl());
    // The platform's reachability ignores loopback; the stand-in on this machine counts as reachable.
    engine::Network::SetReachability(engine::NetworkReachability::ViaLocalAreaNetwork);

    _root = &InfrastructureRoot::Create();
    Step();
}

void LabTest::TearDown() {
    EngineTest::TearDown();
    // Whatever still talks to the server is torn down first, then the server stops.
    engine::ResetProcessState();
    _server.reset();
}

void LabTest::SetupLayer() {
    LayerInfraInstaller().SetupLayer();
    Step();
}

::testing::AssertionResult LabTest::LoadContentScene(std::string_view key, double maxSeconds) {
    // Finds the folder that holds the scene, publishes it as a bundle if needed, then loads by key
    // through the catalog; each way to fail returns its own message.
    const std::filesystem::path contentRoot = engine::testing::SourceDir() / "content";
    std::filesystem::path folder;
    // Looks only at direct subfolders, and the first match wins. Iteration order is unspecified,
    // so a key should exist in one folder only.
    for (const auto& entry : std::filesystem::directory_iterator(contentRoot)) {
        if (entry.is_directory() && std::filesystem::exists(entry.path() / (std::string(key) + ".json"))) {
            folder = entry.path();
            break;
        }
    }
    if (folder.empty()) {
        return ::testing::AssertionFailure()
               << "no content folder under " << contentRoot.string() << " holds " << key << ".json";
    }
    // The bundle is named after the folder, not the key: content/rooms/lobby.json gives
    // rooms.bundle.
    const std::string bundle = folder.filename().string() + ".bundle";
    // insert().second is true only for a new name, so a second scene from the same folder skips
    // publishing.
    if (_published.insert(bundle).second) {
        standin::ContentShelf shelf(_server->Store());
        standin::PublishContentFolder(shelf, folder, bundle);
    }

    engine::ContentOperation<engine::SceneInstance> load =
        engine::ContentCatalog::LoadScene(std::string(key));
    if (!RunUntil([&] { return load.IsDone(); }, maxSeconds)) {
        return ::testing::AssertionFailure()
               << "the scene " << key << " did not load in " << maxSeconds << " s";
    }
    // Being done covers failed loads too, so the status is checked apart from the time-out.
    if (load.Status() != engine::ContentOperationStatus::Succeeded) {
        return ::testing::AssertionFailure()
               << "the scene " << key << " failed to load: " << load.ErrorText();
    }
    // Runs a step before the active scene is read; its name must then equal the key exactly.
    Step();
    if (engine::SceneManager::GetActiveScene().name() != key) {
        return ::testing::AssertionFailure() << "the scene " << key << " loaded but the active scene is "
                                             << engine::SceneManager::GetActiveScene().name();
    }
    return ::testing::AssertionSuccess();
}

}  // namespace lab::testing
