/*
 * Runs the downloader against a local server and a temporary cache folder, and judges it by three
 * things: the texture returned, the requests the server saw and the files on disk. The fixture
 * registers a cache and one component, and its Download helper drives the frame loop until the
 * task ends. Request counts tell a cache hit from a download, since both return a texture. The
 * last two tests do without the fixture because they need control over when components or the
 * cache are registered.
 */
#include "infrastructure/cache/download_image_service.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/net/network.h"
#include "engine/testing/test_support.h"
#include "standin/picture_routes.h"
#include "standin/stand_in_server.h"

namespace lab {
namespace {

using Picture = std::shared_ptr<engine::Texture2D>;

using engine::testing::ReadFile;

// The digests are written out because they are also the names of files on disk: a changed key rule
// would leave pictures cached earlier unfound.
TEST(PictureCacheKeyTest, IsTheLowerCaseHexMd5OfTheUrl) {
    EXPECT_EQ(PictureCacheKey("http://example.com/badge.png"), "2b27f82e00be54fedcc118a54bb78f3f");
    EXPECT_EQ(PictureCacheKey("http://example.com/Badge.png"), "d6de3aa85204583c4546a4378e25f561");
    EXPECT_EQ(PictureCacheKey("http://example.com/نشان.png"), "a3e5ae9a61547269ab853a2864e5140f");
}

// The downloader on its own object, the cache over a temporary data folder, and the stand-in
// serving pictures on loopback (real sockets, so frames may wait on them).
class DownloadImageServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Set before the cache is created below, because that cache is given no folder of its own.
        engine::DataFolder::SetDefaultRoot(folder.Path());
        engine::Network::SetReachability(engine::NetworkReachability::ViaLocalAreaNetwork);
        // Must run before a test asks for a URL, as the addresses are built from the server's base
        // URL.
        server.Start();
        ServiceLocator::RegisterService<CacheService>(std::make_shared<CacheServiceImp>());
        engine::GameObject::Create("InfrastructureRoot").AddComponent<DownloadImageServiceImp>();
        engine::Runtime::Get().Step();
        service = ServiceLocator::FindService<DownloadImageService>();
        // A fatal failure in SetUp skips the test body, so no test goes on to use an empty handle.
        ASSERT_NE(service, nullptr);
    }

    // Steps the runtime until the task completes or the limit of 20.0 is reached. The check is an
    // EXPECT because ASSERT needs a function returning void, so Result is called even after a
    // timeout.
    Picture Download(const std::string& url) {
        auto task = service->DownloadImage(url);
        EXPECT_TRUE(engine::Runtime::Get().RunUntil([&] { return task.IsCompleted(); }, 20.0));
        return task.Result();
    }

    std::string Url(const std::string& path) const { return server.BaseUrl() + path; }
    // Counts what reached the server, so a picture served from the cache leaves the number
    // unchanged.
    std::size_t Fetches(const std::string& path) const { return server.RequestsTo(path).size(); }
    // Builds the path from the root, the cache's folder name and the digest without asking the
    // cache, so a file stored elsewhere would be noticed.
    std::filesystem::path CacheFile(const std::string& url) const {
        return folder.Path() / CacheServiceImp::kFolderName / PictureCacheKey(url);
    }

    engine::testing::TempDir folder;
    standin::StandInServer server;
    // Does not keep the component alive: once that is destroyed, the handle tests as false.
    ServiceHandle<DownloadImageService> service;
};

TEST_F(DownloadImageServiceTest, APictureIsFetchedOnceThenReadFromItsDigestFile) {
    const std::string url = Url("/pictures/badge.png");

    Picture first = Download(url);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->width(), 3);
    EXPECT_EQ(first->height(), 2);
    EXPECT_EQ(Fetches("/pictures/badge.png"), 1u);
    EXPECT_EQ(ReadFile(CacheFile(url)), standin::PicturePng());
    const auto request = server.RequestsTo("/pictures/badge.png").front();
    EXPECT_FALSE(request.HasHeader("Authorization"));
    EXPECT_FALSE(request.HasHeader("content_type"));

    // With the server stopped, the second picture can only come from the file.
    server.Stop();
    Picture second = Download(url);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->width(), 3);
    // Pixels are compared and not pointers, because each call decodes a new texture.
    EXPECT_EQ(second->imageData().pixels, first->imageData().pixels);
}

TEST_F(DownloadImageServiceTest, UrlsDifferingInCaseAreTwoEntries) {
    Download(Url("/pictures/badge.png"));
    // Scripts an answer for the upper-case path, so that both downloads succeed and both can be
    // cached.
    server.Script("GET", "/pictures/BADGE.png",
                  standin::ScriptedReply::Bytes(200, std::string(standin::PicturePng()), "image/png"));
    ASSERT_NE(Download(Url("/pictures/BADGE.png")), nullptr);

    EXPECT_TRUE(std::filesystem::exists(CacheFile(Url("/pictures/badge.png"))));
    EXPECT_TRUE(std::filesystem::exists(CacheFile(Url("/pictures/BADGE.png"))));
    // Two requests show that the second URL was not answered from the first one's entry.
    EXPECT_EQ(server.RequestCount(), 2u);
}

TEST_F(DownloadImageServiceTest, AFailedDownloadLogsOneLineReturnsNullAndIsTriedAgain) {
    const std::string url = Url("/pictures/unknown.png");
    // In place before the download, so that its error line is captured.
    engine::LogCapture log;

    EXPECT_EQ(Download(url), nullptr);

    // Comparing the whole list also fails on a second error line, not just on wrong text. The two
    // spaces and the line break belong to the message.
    EXPECT_EQ(
        log.Texts(engine::LogLevel::Error),
        std::vector<std::string>{"Image download failed: HTTP/1.1 404 Not Found  \n image url : " + url});
    EXPECT_FALSE(std::filesystem::exists(CacheFile(url)));

    EXPECT_EQ(Download(url), nullptr);
    // The failure is not remembered anywhere: each of the two calls sent its own request.
    EXPECT_EQ(Fetches("/pictures/unknown.png"), 2u);
}

TEST_F(DownloadImageServiceTest, OfflineNothingIsSentAndNullComesBack) {
    engine::Network::SetReachability(engine::NetworkReachability::NotReachable);
    engine::LogCapture log;

    EXPECT_EQ(Download(Url("/pictures/badge.png")), nullptr);

    EXPECT_EQ(server.RequestCount(), 0u);
    ASSERT_EQ(log.Count(engine::LogLevel::Error), 1u);
    // Only the part with the URL is matched, which leaves the wording of the offline reason open.
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "  \n image url : " + Url("/pictures/badge.png")), 1u);
}

TEST_F(DownloadImageServiceTest, AnAnswerThatIsNotAPictureIsNotCached) {
    const std::string url = Url("/pictures/badge.png");
    // Status 200 makes the request itself a success, so decoding is the only step left that can
    // reject this answer.
    server.Script("GET", "/pictures/badge.png",
                  standin::ScriptedReply::Bytes(200, "<html>maintenance</html>", "text/html").Times(1));
    engine::LogCapture log;

    EXPECT_EQ(Download(url), nullptr);
    EXPECT_FALSE(std::filesystem::exists(CacheFile(url)));
    EXPECT_EQ(log.Texts(engine::LogLevel::Error),
              std::vector<std::string>{"Image download failed: the answer is not a picture  \n image url : " +
                                       url});

    // The script is used up: the real picture comes next and is cached.
    ASSERT_NE(Download(url), nullptr);
    EXPECT_EQ(ReadFile(CacheFile(url)), standin::PicturePng());
    EXPECT_EQ(Fetches("/pictures/badge.png"), 2u);
}

TEST_F(DownloadImageServiceTest, ACachedFileThatIsNoPictureIsReplacedByADownload) {
    const std::string url = Url("/pictures/avatar.png");
    { std::ofstream(CacheFile(url), std::ios::binary) << "torn"; }

    // The four bytes can be read but not decoded, so this takes the path where the texture is
    // null, not the one where the read throws.
    ASSERT_NE(Download(url), nullptr);

    EXPECT_EQ(Fetches("/pictures/avatar.png"), 1u);
    EXPECT_EQ(ReadFile(CacheFile(url)), standin::PicturePng());
}

TEST_F(DownloadImageServiceTest, ACachedEntryThatCannotBeReadIsReplacedByADownload) {
    const std::string url = Url("/pictures/avatar.png");
    // A folder where the file should be: it exists for the cache but cannot be read as a file.
    std::filesystem::create_directories(CacheFile(url));

    // Here the read throws and the download path catches it. Removing the entry happens outside
    // that catch, so this also shows that Remove copes with an empty folder: an exception from it
    // would end the task without a picture.
    ASSERT_NE(Download(url), nullptr);

    EXPECT_EQ(Fetches("/pictures/avatar.png"), 1u);
}

TEST_F(DownloadImageServiceTest, DestroyingTheComponentDuringADownloadIsSafe) {
    // The coroutine took the URL and the cache pointer by value, so it has no need of the
    // component after this call.
    auto task = service->DownloadImage(Url("/pictures/world.png"));
    engine::Object::Destroy(engine::FindObjectOfType<DownloadImageServiceImp>());
    // After this step OnDestroy has withdrawn the registration, while the download may still be
    // running.
    engine::Runtime::Get().Step();
    EXPECT_FALSE(ServiceLocator::IsServiceExist<DownloadImageService>());
    EXPECT_FALSE(service) << "the handle taken before reads as absent";

    // The runtime, not the component, carries the task on, so stepping it is enough to finish the
    // download.
    ASSERT_TRUE(engine::Runtime::Get().RunUntil([&] { return task.IsCompleted(); }, 20.0));
    EXPECT_NE(task.Result(), nullptr);
}

TEST(DownloadImageServiceRegistrationTest, TheFirstAwokenComponentIsRegisteredUntilItIsDestroyed) {
    auto& first = engine::GameObject::Create("first").AddComponent<DownloadImageServiceImp>();
    // Checked before any step, so the registration must already have happened inside AddComponent.
    EXPECT_TRUE(ServiceLocator::IsServiceExist<DownloadImageService>()) << "from its Awake";
    engine::Runtime::Get().Step();
    ASSERT_EQ(ServiceLocator::FindService<DownloadImageService>().get(),
              static_cast<DownloadImageService*>(&first));

    // The second component's Awake registers too, but the first entry stays. On destruction the
    // second finds another pointer in the registry and leaves it; an unconditional withdrawal
    // would make the next check fail.
    auto& second = engine::GameObject::Create("second").AddComponent<DownloadImageServiceImp>();
    engine::Runtime::Get().Step();
    engine::Object::Destroy(second.gameObject());
    engine::Runtime::Get().Step();
    EXPECT_EQ(ServiceLocator::FindService<DownloadImageService>().get(),
              static_cast<DownloadImageService*>(&first));

    // Destroying the object takes its component along, and this time the registered pointer is its
    // own, so the entry goes.
    engine::Object::Destroy(first.gameObject());
    engine::Runtime::Get().Step();
    EXPECT_FALSE(ServiceLocator::IsServiceExist<DownloadImageService>());
}

TEST(DownloadImageServiceCacheLookupTest, TheCacheIsTakenWhenFirstNeededEvenIfRegisteredLate) {
    engine::testing::TempDir folder;
    engine::Network::SetReachability(engine::NetworkReachability::ViaLocalAreaNetwork);
    standin::StandInServer server;
    server.Start();
    // Called directly and not through the registry, since the test also looks at the component's
    // cache pointer.
    auto& component = engine::GameObject::Create("root").AddComponent<DownloadImageServiceImp>();
    engine::Runtime::Get().Step();
    // Does the work of the fixture's Download, which cannot be used here because SetUp there
    // registers a cache beforehand.
    auto download = [&](const std::string& url) {
        auto task = component.DownloadImage(url);
        EXPECT_TRUE(engine::Runtime::Get().RunUntil([&] { return task.IsCompleted(); }, 20.0));
        return task.Result();
    };
    const std::string url = server.BaseUrl() + "/pictures/closet.png";

    // No cache registered yet: the picture still comes, uncached.
    EXPECT_NE(download(url), nullptr);
    // The failed lookup stored nothing, which is what lets the next call look again.
    EXPECT_EQ(component._cacheService, nullptr);

    // Registered within the first frame after start: the next call uses it at once.
    ServiceLocator::RegisterService<CacheService>(
        std::make_shared<CacheServiceImp>(engine::DataFolder(folder.Path())));
    EXPECT_NE(download(url), nullptr);
    EXPECT_NE(component._cacheService, nullptr);
    // This cache was handed its folder directly, so the file lies right in it, without the "cache"
    // subfolder the fixture's paths have.
    EXPECT_TRUE(std::filesystem::exists(folder / PictureCacheKey(url)));
    // The first download left no file, so the second call had to fetch again; only then was the
    // picture stored.
    EXPECT_EQ(server.RequestsTo("/pictures/closet.png").size(), 2u);
}

}  // namespace
}  // namespace lab
