#include "infrastructure/cache/addressable_downloader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/runtime.h"
#include "engine/net/network.h"
#include "engine/storage/data_folder.h"
#include "engine/testing/test_support.h"
#include "infrastructure/cache/addressable_downloader_installer.h"
#include "standin/content_pack.h"
#include "standin/content_shelf.h"
#include "standin/stand_in_server.h"

namespace lab {
namespace {

class AddressableDownloaderTest : public ::testing::Test {
  protected:
    // The order matters: the content routes are added before the server starts, its base URL is
    // read once it is running, and the service is looked up only after the installer has
    // registered it.
    void SetUp() override {
        engine::DataFolder::SetDefaultRoot(folder.Path());
        standin::RegisterContentRoutes(server);
        server.Start();
        engine::ContentCatalog::SetBaseUrl(server.BaseUrl());
        AddressableDownloaderInstaller().InstallerService();
        downloader = ServiceLocator::FindService<IAddressableDownloader>();
        ASSERT_NE(downloader, nullptr);
    }

    // Static, because it is called to initialise the server member while the fixture is still
    // being constructed.
    static standin::StandInServer::Options Bare() {
        standin::StandInServer::Options options;
        options.appRoutes = false;
        return options;
    }

    engine::testing::TempDir folder;
    standin::StandInServer server{Bare()};
    std::shared_ptr<IAddressableDownloader> downloader;
};

TEST_F(AddressableDownloaderTest, OfflineDownloadAssetGivesAnEmptyHandleThatIsSafeToRead) {
    engine::Network::SetReachability(engine::NetworkReachability::NotReachable);

    engine::ContentOperation<void> handle = downloader->DownloadAsset("Kidney");

    EXPECT_FALSE(handle.IsValid());
    EXPECT_EQ(handle.Status(), engine::ContentOperationStatus::None);
    EXPECT_TRUE(handle.IsDone());
    EXPECT_EQ(handle.PercentComplete(), 0.0f);
    EXPECT_EQ(handle.OperationException(), nullptr);
    EXPECT_EQ(handle.ErrorText(), "");
    bool completed = false;
    handle.AddCompleted([&](const engine::ContentOperation<void>&) { completed = true; });
    EXPECT_TRUE(handle.Wait().IsCompleted());
    // The frames give a completion handler that was queued by mistake the chance to run before the
    // flag is checked.
    engine::Runtime::Get().RunFrames(5);
    EXPECT_FALSE(completed);
    handle.Release();
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(AddressableDownloaderTest, OnlineDownloadAssetStartsARealOperation) {
    engine::Network::SetReachability(engine::NetworkReachability::ViaLocalAreaNetwork);

    engine::ContentOperation<void> handle = downloader->DownloadAsset("Kidney");

    EXPECT_TRUE(handle.IsValid());
    ASSERT_TRUE(engine::Runtime::Get().RunUntil([&] { return handle.IsDone(); }, 20.0));
    // Nothing is published, so the key is unknown: the download fails, and says so.
    EXPECT_EQ(handle.Status(), engine::ContentOperationStatus::Failed);
    EXPECT_NE(handle.ErrorText(), "");
    EXPECT_GE(server.RequestCount(), 1u);
    handle.Release();
}

// Follows one bundle through its life. The full size is reported before the download and again
// after the clearing, so the second size check shows that the cached copy is really gone. Keys are
// paths inside the published folder without the extension: notes/Guide.txt is loaded as
// notes/Guide.
TEST_F(AddressableDownloaderTest, PublishedContentIsSizedDownloadedLoadedAndCleared) {
    engine::Network::SetReachability(engine::NetworkReachability::ViaLocalAreaNetwork);
    const auto content = folder / "published";
    std::filesystem::create_directories(content / "notes");
    std::ofstream(content / "Kidney.json") << R"({"objects": [{"name": "Lab"}]})";
    std::ofstream(content / "notes" / "Guide.txt") << "راهنمای آزمایش";
    standin::ContentShelf shelf(server.Store());
    const auto published = standin::PublishContentFolder(shelf, content, "kidney.bundle");
    // Generic, so that the same wait serves the catalogue's operations and the task returned by
    // GetAsset.
    auto finish = [](const auto& operation) {
        return engine::Runtime::Get().RunUntil([&] { return operation.IsCompleted(); }, 20.0);
    };

    auto size = downloader->GetDownloadSize("Kidney");
    ASSERT_TRUE(finish(size));
    EXPECT_EQ(size.Result(), static_cast<std::int64_t>(published.size));

    auto download = downloader->DownloadAsset("Kidney");
    ASSERT_TRUE(finish(download));
    EXPECT_EQ(download.Status(), engine::ContentOperationStatus::Succeeded) << download.ErrorText();
    download.Release();

    auto guide = downloader->GetAsset<engine::TextAsset>("notes/Guide");
    ASSERT_TRUE(finish(guide));
    ASSERT_NE(guide.Result(), nullptr);
    EXPECT_EQ(guide.Result()->text, "راهنمای آزمایش");

    downloader->ClearAssetCache("Kidney");
    // ClearAssetCache only starts the removal, so some frames have to pass before the size is
    // asked for again.
    engine::Runtime::Get().RunFrames(20);
    auto left = downloader->GetDownloadSize("Kidney");
    ASSERT_TRUE(finish(left));
    EXPECT_EQ(left.Result(), static_cast<std::int64_t>(published.size));
}

// Nothing is published here, so the load fails inside GetAssetOfType, and the error must travel
// through the co_await in GetAsset to fault the outer task.
TEST_F(AddressableDownloaderTest, GetAssetFaultsWhenTheContentCannotBeHad) {
    engine::Network::SetReachability(engine::NetworkReachability::ViaLocalAreaNetwork);

    auto asset = downloader->GetAsset<engine::TextAsset>("Kidney/notes");

    ASSERT_TRUE(engine::Runtime::Get().RunUntil([&] { return asset.IsCompleted(); }, 20.0));
    EXPECT_TRUE(asset.IsFaulted());
}

}  // namespace
}  // namespace lab
