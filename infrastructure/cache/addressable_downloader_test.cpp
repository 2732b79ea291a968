#include "infrastructure/cache/addressable_downloader.h"

#include <gtest/gtest.h>

#include "engine/core/runtime.h"
#include "engine/net/network.h"
#include "engine/storage/data_folder.h"
#include "engine/testing/test_support.h"
#include "infrastructure/cache/addressable_downloader_installer.h"
#include "standin/stand_in_server.h"

namespace lab {
namespace {

class AddressableDownloaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::DataFolder::SetDefaultRoot(folder.Path());
        server.Start();
        engine::ContentCatalog::SetBaseUrl(server.BaseUrl());
        AddressableDownloaderInstaller().InstallerService();
        downloader = ServiceLocator::FindService<IAddressableDownloader>();
        ASSERT_NE(downloader, nullptr);
    }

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
    // This server publishes no catalogue, so the download fails, and says so.
    EXPECT_EQ(handle.Status(), engine::ContentOperationStatus::Failed);
    EXPECT_NE(handle.ErrorText(), "");
    EXPECT_GE(server.RequestCount(), 1u);
    handle.Release();
}

TEST_F(AddressableDownloaderTest, GetAssetFaultsWhenTheContentCannotBeHad) {
    engine::Network::SetReachability(engine::NetworkReachability::ViaLocalAreaNetwork);

    auto asset = downloader->GetAsset<engine::TextAsset>("Kidney/notes");

    ASSERT_TRUE(engine::Runtime::Get().RunUntil([&] { return asset.IsCompleted(); }, 20.0));
    EXPECT_TRUE(asset.IsFaulted());
}

}  // namespace
}  // namespace lab
