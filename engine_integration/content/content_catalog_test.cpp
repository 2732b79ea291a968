/*
 * Exercises the content catalogue against a content server running in the same process. Each
 * fixture test starts in a small "Menu" scene with its own cache folder, publishes folders as
 * bundles on the shelf, starts catalogue operations and steps the runtime until they are done.
 * Results are then read from several sides: the operation's status and error text, the files in
 * the cache, the requests the server saw, and the journal that the probe component writes.
 * Operations move forward only while frames run, so a test must step the runtime before it reads a
 * result.
 */
#include "engine/content/content_catalog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <set>

#include "engine/content/content_bundle.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/net/network.h"
#include "engine/net/web_request.h"
#include "engine/serial/type_registry.h"
#include "engine/testing/journal.h"
#include "engine/testing/test_support.h"
#include "standin/content_pack.h"
#include "standin/content_shelf.h"
#include "standin/silent_listener.h"
#include "standin/stand_in_server.h"
#include "testing/net_test.h"

namespace engine {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

using testing::Journal;

// The asset that the lab scene refers to. Its title tells where it was read from, since the
// bundled file and the built-in one carry different texts.
struct ProbeSettings : DataAsset {
    std::string title;
    static void Describe(Fields<ProbeSettings>& f) { f.Field("title", &ProbeSettings::title); }
};

// Notes its lifecycle, so a test sees which scene ran and in what order.
class LabProbe : public Component {
  public:
    // Put before each note, so the notes of the "menu" and "lab" scenes can be told apart in one
    // journal.
    std::string tag = "probe";
    // Written in the scene document as the key "quests/Probe", so it is filled only if that asset
    // can be found while the scene loads.
    std::shared_ptr<ProbeSettings> settings;
    static void Describe(Fields<LabProbe>& f) {
        f.Field("tag", &LabProbe::tag);
        f.Field("settings", &LabProbe::settings);
    }
    void Awake() override { Note("Awake"); }
    void Start() override { Note("Start"); }
    void Update() override {
        // Only the first update is noted; otherwise the journal's length would depend on how many
        // frames a test happens to run.
        if (!_updated) Note("Update");
        _updated = true;
    }
    void OnDestroy() override { Note("OnDestroy"); }

  private:
    // The journal is shared by all probes and outlives their scenes, which is why a test clears it
    // before the part it wants to compare.
    void Note(const char* what) { Journal().push_back(tag + "." + what); }
    bool _updated = false;
};

using testing::WriteFile;

// 262144 bytes, large enough that a paced download arrives in many pieces and can be watched or
// stopped midway.
constexpr std::size_t kBundleBytes = 256 * 1024;

// The content server in-process with the lab's content on its shelf, and the catalogue pointed at it.
class ContentTest : public lab::testing::NetTest {
  protected:
    // The shelf works on the server's own store, so what is published here is what the server
    // hands out. The server belongs to the base class and is therefore built before this member.
    ContentTest() : shelf(server.Store()) {}

    // The content routes are added before the base set-up runs, and the server's address is read
    // after it. The types are registered before any document that names them is loaded.
    void SetUp() override {
        standin::RegisterContentRoutes(server);
        NetTest::SetUp();
        ContentCatalog::SetBaseUrl(server.BaseUrl());
        // A folder inside the test's temporary directory, so no test finds bundles cached by
        // another.
        ContentCatalog::SetCacheFolder(dir / "cache");
        TypeRegistry::Get().RegisterComponent<LabProbe>("LabProbe");
        TypeRegistry::Get().RegisterAsset<ProbeSettings>("ProbeSettings");

        // The file's path without its extension becomes its key: this scene is loaded as "Kidney",
        // the asset below as "quests/Probe".
        WriteFile(dir / "lab/Kidney.json", R"({"objects": [{"name": "Lab", "components": [
            {"type": "LabProbe", "fields": {"tag": "lab", "settings": "quests/Probe"}}]}]})");
        WriteFile(dir / "lab/quests/Probe.json",
                  R"({"type": "ProbeSettings", "fields": {"title": "from the bundle"}})");
        // Built by code and not from content, so there is a scene to return to that needs no
        // download. Failed loads are expected to leave it active.
        SceneManager::RegisterScene(
            "Menu", [](Scene& scene) { scene.CreateObject("Menu").AddComponent<LabProbe>().tag = "menu"; });
        SceneManager::LoadScene("Menu");
        // The requested scene takes over during a step, so without this one the test would begin
        // before "Menu" is active.
        runtime.Step();
    }

    // Packs the lab folder as "kidney.bundle" and lists it in the shelf's catalogue. The returned
    // size and SHA-256 are those the catalogue gives, which the tests use to predict cache names
    // and error texts. The provider name decides who fetches the bundle: "bundle" is the
    // catalogue's own way, while "cus" needs a provider registered by the test.
    standin::PublishedBundle PublishLab(std::uint64_t padToBytes = kBundleBytes,
                                        std::string provider = "bundle") {
        standin::PublishOptions options;
        options.padToBytes = padToBytes;
        options.provider = std::move(provider);
        return standin::PublishContentFolder(shelf, dir / "lab", "kidney.bundle", options);
    }

    template <class Op>
    bool Finish(const Op& op, double maxSeconds = 30) {
        // Steps frames until the operation is done or the time runs out, and returns false in the
        // second case. A failed operation is done as well, so callers still have to check its
        // status.
        return runtime.RunUntil([&] { return op.IsDone(); }, maxSeconds);
    }

    // Lists plain files at the top of the cache, both bundles and partial downloads, but not what
    // lies under "unpacked". With the error code passed in, a cache folder that does not exist yet
    // gives an empty list instead of an exception.
    std::vector<std::string> CacheFiles() const {
        std::vector<std::string> files;
        std::error_code error;
        for (const auto& item : std::filesystem::directory_iterator(dir / "cache", error))
            if (item.is_regular_file()) files.push_back(item.path().filename().string());
        return files;
    }

    // Counts requests for anything under the content path except the catalogue, so a test can tell
    // a download from a cache hit.
    std::size_t BundleRequests() const {
        std::size_t count = 0;
        for (const auto& request : server.Requests())
            if (request.path.starts_with("/storage/addressables/") &&
                request.path != "/storage/addressables/catalog.json")
                ++count;
        return count;
    }

    testing::TempDir dir;
    Runtime& runtime = Runtime::Get();
    standin::ContentShelf shelf;
};

TEST_F(ContentTest, ADownloadWithProgressThenALoadByKeyReplacesTheSceneAndRunsItsLifecycle) {
    PublishLab();
    // 256 KiB in pieces of 16 KiB makes 16 pieces, 15 ms apart, so the download is spread over
    // many frames.
    shelf.SetPacing({16 * 1024, 15ms});

    auto size = ContentCatalog::GetDownloadSize("Kidney");
    ASSERT_TRUE(Finish(size));
    EXPECT_EQ(size.Status(), ContentOperationStatus::Succeeded) << size.ErrorText();
    // With nothing cached yet, the size to download is the whole bundle.
    EXPECT_EQ(size.Result(), static_cast<std::int64_t>(kBundleBytes));

    auto download = ContentCatalog::DownloadDependencies("Kidney");
    // Holds distinct values strictly between 0 and 1, so neither the start nor the finish can pass
    // for progress.
    std::set<float> between;
    ASSERT_TRUE(runtime.RunUntil(
        [&] {
            const float p = download.PercentComplete();
            if (p > 0.0f && p < 1.0f) between.insert(p);
            return download.IsDone();
        },
        30));
    ASSERT_EQ(download.Status(), ContentOperationStatus::Succeeded) << download.ErrorText();
    EXPECT_GE(between.size(), 2u) << "progress is seen while the bytes arrive";
    EXPECT_EQ(download.PercentComplete(), 1.0f);

    auto after = ContentCatalog::GetDownloadSize("Kidney");
    ASSERT_TRUE(Finish(after));
    EXPECT_EQ(after.Result(), 0) << "nothing is left to download";

    // Drops the notes from the menu's own start, so that only the change of scene is compared.
    Journal().clear();
    auto load = ContentCatalog::LoadScene("Kidney");
    ASSERT_TRUE(Finish(load));
    ASSERT_EQ(load.Status(), ContentOperationStatus::Succeeded) << load.ErrorText();
    EXPECT_EQ(load.Result().name, "Kidney");
    EXPECT_EQ(SceneManager::activeSceneName(), "Kidney");
    // The old scene is torn down before the new one wakes, and the operation is not done until the
    // new scene has had its first update.
    EXPECT_THAT(Journal(), ElementsAre("menu.OnDestroy", "lab.Awake", "lab.Start", "lab.Update"));
    auto* probe = FindObjectOfType<LabProbe>();
    ASSERT_NE(probe, nullptr);
    ASSERT_TRUE(probe->settings);
    EXPECT_EQ(probe->settings->title, "from the bundle") << "the scene's asset came out of its bundle";
    // One request covers the size query, the download and the load together.
    EXPECT_EQ(BundleRequests(), 1u) << "the load used the cached bundle";
    // Walks the folders too, the unpacked content included: folders must be open to their owner
    // only (0700), files readable and writable by the owner only (0600). The mask 07777 removes
    // the file type bits from the mode and keeps the permission bits.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir / "cache")) {
        struct stat info {};
        ASSERT_EQ(::stat(entry.path().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, S_ISDIR(info.st_mode) ? 0700u : 0600u) << entry.path();
    }

    // The lab scene is still loaded at this point; clearing its cached bundle succeeds all the
    // same, and the full size is due again afterwards.
    auto clear = ContentCatalog::ClearDependencyCache("Kidney");
    ASSERT_TRUE(Finish(clear));
    EXPECT_TRUE(clear.Result());
    auto cleared = ContentCatalog::GetDownloadSize("Kidney");
    ASSERT_TRUE(Finish(cleared));
    EXPECT_EQ(cleared.Result(), static_cast<std::int64_t>(kBundleBytes));
}

TEST_F(ContentTest, ClearingAllTheCacheRemovesEveryBundleButWhatIsInUse) {
    auto published = PublishLab(0);
    WriteFile(dir / "second/Second.json", R"({"objects": []})");
    standin::PublishContentFolder(shelf, dir / "second", "second.bundle");
    // The two operations run side by side. Only "Kidney" is loaded as a scene; "Second" is merely
    // downloaded, so nothing holds on to it.
    auto load = ContentCatalog::LoadScene("Kidney");
    auto other = ContentCatalog::DownloadDependencies("Second");
    ASSERT_TRUE(Finish(load));
    ASSERT_TRUE(Finish(other));
    // One bundle file for each key. The unpacked lab content lies in a subfolder and is not
    // counted.
    ASSERT_EQ(CacheFiles().size(), 2u);
    // Plants the two kinds of leftovers an interrupted run could leave: an unpacked folder that no
    // scene uses, and a partial download.
    WriteFile(dir / "cache/unpacked/left-from-an-earlier-run/quests/Old.json", "{}");
    WriteFile(dir / "cache" / (published.sha256 + ".7.part"), "half");

    EXPECT_TRUE(ContentCatalog::ClearAllCache());
    EXPECT_THAT(CacheFiles(), IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(dir / "cache/unpacked/left-from-an-earlier-run"));
    // Unpacked content lies in a folder named after the bundle's SHA-256.
    EXPECT_TRUE(std::filesystem::exists(dir / "cache/unpacked" / published.sha256))
        << "the loaded scene still uses its assets";
    auto size = ContentCatalog::GetDownloadSize("Second");
    ASSERT_TRUE(Finish(size));
    // Its bundle file is gone, so it has to be downloaded again.
    EXPECT_GT(size.Result(), 0);
}

TEST_F(ContentTest, TheShelfServesBundlesByNameOrByKeyWithTheirExactLength) {
    auto published = PublishLab(64 * 1024);
    // The 64 KiB go out in eight pieces, yet the length header must still give the full size.
    shelf.SetPacing({8 * 1024, 1ms});
    for (const char* name : {"kidney.bundle", "Kidney"}) {
        SCOPED_TRACE(name);
        // Goes to the server directly and not through the catalogue, so it tests the shelf that
        // the other tests build on.
        WebRequest request = WebRequest::Get(server.BaseUrl() + "/storage/addressables/" + name);
        Task<void> sent = request.SendWebRequest();
        ASSERT_TRUE(runtime.RunUntil([&] { return request.isDone(); }, 20));
        ASSERT_EQ(request.result(), WebRequestResult::Success) << request.error();
        EXPECT_EQ(request.GetResponseHeader("Content-Length"), std::to_string(published.size));
        // The shelf keeps the bundle under its file name; asking by key must give the same bytes.
        EXPECT_EQ(request.data(), *shelf.BundleBytes("kidney.bundle"));
    }
    WebRequest missing = WebRequest::Get(server.BaseUrl() + "/storage/addressables/liver.bundle");
    Task<void> sent = missing.SendWebRequest();
    ASSERT_TRUE(runtime.RunUntil([&] { return missing.isDone(); }, 20));
    EXPECT_EQ(missing.responseCode(), 404);
}

TEST_F(ContentTest, ATamperedBundleFailsClearlyAndLeavesNothingInTheCache) {
    auto published = PublishLab();
    std::string bytes = *shelf.BundleBytes("kidney.bundle");
    // Flipping one bit keeps the length unchanged, so only the hash can show the difference.
    bytes[bytes.size() / 2] ^= 0x01;
    // Replaces the bytes but not the catalogue entry, which still lists the original hash; the
    // error text below quotes that hash.
    shelf.PutBundle("kidney.bundle", bytes);

    LogCapture log;
    auto download = ContentCatalog::DownloadDependencies("Kidney");
    ASSERT_TRUE(Finish(download));
    EXPECT_EQ(download.Status(), ContentOperationStatus::Failed);
    EXPECT_THAT(download.ErrorText(), HasSubstr("content bundle 'kidney.bundle' failed its check"));
    EXPECT_THAT(download.ErrorText(), HasSubstr("SHA-256"));
    EXPECT_THAT(download.ErrorText(), HasSubstr(published.sha256));
    EXPECT_TRUE(download.OperationException());
    EXPECT_THAT(CacheFiles(), IsEmpty());
    // Exactly one warning: a failure must show in the log, but not be repeated there.
    EXPECT_EQ(log.Count(LogLevel::Warning, "kidney.bundle"), 1u);

    // The refused bundle was not kept, so the load has to fetch it once more and meets the same
    // damage. The menu must stay active.
    auto load = ContentCatalog::LoadScene("Kidney");
    ASSERT_TRUE(Finish(load));
    EXPECT_EQ(load.Status(), ContentOperationStatus::Failed);
    EXPECT_EQ(SceneManager::activeSceneName(), "Menu");
    EXPECT_THAT(CacheFiles(), IsEmpty());
}

TEST_F(ContentTest, ReleasingARunningDownloadStopsItAndRemovesItsPartialFile) {
    PublishLab();
    // 64 pieces at 25 ms each take about 1.6 s, which leaves time to release the operation midway.
    shelf.SetPacing({4096, 25ms});
    bool completed = false;
    auto download = ContentCatalog::DownloadDependencies("Kidney");
    download.AddCompleted([&](const auto&) { completed = true; });

    // Bytes still arriving are kept in a file ending in ".part".
    auto hasPart = [&] {
        for (const auto& file : CacheFiles())
            if (file.ends_with(".part")) return true;
        return false;
    };
    // Two percent of 262144 bytes is about 5243, more than one piece of 4096, so the transfer is
    // well under way. The file is checked too, because its removal is what the test is about.
    ASSERT_TRUE(runtime.RunUntil([&] { return download.PercentComplete() > 0.02f && hasPart(); }, 20));

    // Taken before the release, to show that the release reaches the other handles as well.
    auto copy = download;
    download.Release();
    EXPECT_FALSE(download.IsValid());
    EXPECT_FALSE(copy.IsValid()) << "copies share the operation";
    EXPECT_EQ(copy.Status(), ContentOperationStatus::None);
    EXPECT_EQ(copy.PercentComplete(), 0.0f);
    // A released handle counts as done, so a loop that polls it comes to an end.
    EXPECT_TRUE(copy.IsDone());

    // Gives the stopped transfer frames in which to finish and remove its file, and gives the
    // handler a chance to run if it wrongly still could.
    runtime.RunFrames(10);
    EXPECT_THAT(CacheFiles(), IsEmpty());
    EXPECT_FALSE(completed) << "a released operation reports nothing";
    // Releasing a second time must do nothing.
    download.Release();
}

TEST_F(ContentTest, TheRequestHookAndTheAddressTransformSeeEveryCatalogueRequest) {
    PublishLab(0);
    // The shelf now asks for a token that only the hook below supplies, so the load can succeed
    // only if the hook runs before each request is sent.
    server.AddToken("AT-1", "U1");
    shelf.SetRequireAuth(true);
    std::vector<std::string> hooked;
    std::vector<std::string> transformed;
    ContentCatalog::SetWebRequestOverride([&](WebRequest& request) {
        hooked.push_back(request.url());
        request.SetRequestHeader("Authorization", "Bearer AT-1");
    });
    // Gets the location and returns the address to use. It is returned unchanged here, as only the
    // calls are of interest.
    ContentCatalog::SetInternalIdTransform([&](const ResourceLocation& location) {
        transformed.push_back(location.PrimaryKey);
        return location.InternalId;
    });

    auto load = ContentCatalog::LoadScene("Kidney");
    ASSERT_TRUE(Finish(load));
    ASSERT_EQ(load.Status(), ContentOperationStatus::Succeeded) << load.ErrorText();

    const auto requests = server.Requests();
    // One request for the catalogue and one for the bundle, in that order, which the indexes below
    // rely on.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(hooked.size(), requests.size());
    for (const auto& request : requests) EXPECT_EQ(request.Header("Authorization"), "Bearer AT-1");
    EXPECT_EQ(hooked[0], server.BaseUrl() + "/storage/addressables/catalog.json");
    EXPECT_EQ(hooked[1], server.BaseUrl() + "/storage/addressables/kidney.bundle");
    // The catalogue itself passes through the transform too, under its file name as key.
    EXPECT_THAT(transformed, ElementsAre("catalog.json", "kidney.bundle"));
}

TEST_F(ContentTest, FailuresSayWhatWentWrong) {
    PublishLab(0);
    auto unknown = ContentCatalog::GetDownloadSize("Liver");
    ASSERT_TRUE(Finish(unknown));
    EXPECT_EQ(unknown.Status(), ContentOperationStatus::Failed);
    // A failed query gives 0, the same as a fully cached key, so callers have to look at the
    // status before the size.
    EXPECT_EQ(unknown.Result(), 0);
    EXPECT_THAT(unknown.ErrorText(), HasSubstr("no content is listed for the key 'Liver'"));

    // This key is listed, but as an asset, so the error must differ from the one for an unknown
    // key.
    auto asset = ContentCatalog::LoadScene("quests/Probe");
    ASSERT_TRUE(Finish(asset));
    EXPECT_THAT(asset.ErrorText(), HasSubstr("is not a scene"));
}

// A locator that registers further locators while it is asked must not pull the list away from
// under the walk.
TEST_F(ContentTest, ALocatorMayRegisterOthersWhileItIsAsked) {
    struct Locator : ResourceLocator {
        int asked = 0;
        std::string LocatorId() const override { return "growing"; }
        bool Locate(const std::string&, std::vector<ResourceLocation>&) override {
            ++asked;
            // If the list is a vector, sixteen more entries would probably make it move its
            // storage, which leaves an iterator held by the walk pointing at freed memory.
            for (int i = 0; i < 16; ++i) ContentCatalog::RegisterLocator(std::make_shared<Locator>());
            // Finding nothing passes the question on to the next locator, so both get asked and
            // the lookup ends with the usual error for an unknown key.
            return false;
        }
    };
    PublishLab(0);
    auto first = std::make_shared<Locator>();
    auto second = std::make_shared<Locator>();
    ContentCatalog::RegisterLocator(first);
    ContentCatalog::RegisterLocator(second);

    auto unknown = ContentCatalog::GetDownloadSize("Liver");
    ASSERT_TRUE(Finish(unknown));
    EXPECT_EQ(unknown.Status(), ContentOperationStatus::Failed);
    EXPECT_THAT(unknown.ErrorText(), HasSubstr("no content is listed for the key 'Liver'"));
    // Each locator asked adds sixteen more, so a walk over the growing list would not come to an
    // end. It has to cover just those present when it began.
    EXPECT_EQ(first->asked, 1);
    EXPECT_EQ(second->asked, 1) << "the ones registered meanwhile wait for the next lookup";
}

TEST_F(ContentTest, AnUnreachableCatalogueFailsAndIsFetchedAgainLater) {
    PublishLab(0);
    Network::SetReachability(NetworkReachability::NotReachable);
    auto offline = ContentCatalog::GetDownloadSize("Kidney");
    ASSERT_TRUE(Finish(offline));
    EXPECT_EQ(offline.Status(), ContentOperationStatus::Failed);
    EXPECT_THAT(offline.ErrorText(), HasSubstr("the content catalogue could not be fetched"));
    // The operation fails without any request reaching the server.
    EXPECT_EQ(server.RequestCount(), 0u);

    Network::SetReachability(NetworkReachability::ViaLocalAreaNetwork);
    // The earlier failure must not be remembered as the catalogue's state: this query fetches it
    // anew.
    auto online = ContentCatalog::GetDownloadSize("Kidney");
    ASSERT_TRUE(Finish(online));
    EXPECT_EQ(online.Status(), ContentOperationStatus::Succeeded) << online.ErrorText();
}

// A content server that never answers, or crawls: the operation ends at its limit, and the next one
// asks again instead of waiting on what the first was given.
TEST_F(ContentTest, ASilentOrCrawlingContentServerEndsTheOperationAndTheNextAsksAgain) {
    PublishLab();
    // The catalogue gets half a second in all. A bundle gets 30 s in all, but is also given up
    // when it stays below 4096 bytes per second for one second.
    ContentTransferLimits limits;
    limits.catalogTimeoutSeconds = 0.5;
    limits.bundleTimeoutSeconds = 30;
    limits.lowSpeedBytesPerSecond = 4096;
    limits.lowSpeedSeconds = 1;
    ContentCatalog::SetTransferLimits(limits);

    standin::SilentListener silent;
    ContentCatalog::SetBaseUrl(silent.BaseUrl());
    // The second round shows that a query does not join or reuse the first one's failed fetch: the
    // listener must have accepted one more connection each time.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        auto size = ContentCatalog::GetDownloadSize("Kidney");
        // Ten seconds is far beyond the 0.5 s limit, so running out here would mean that the limit
        // does not work.
        ASSERT_TRUE(Finish(size, 10));
        EXPECT_EQ(size.Status(), ContentOperationStatus::Failed);
        EXPECT_THAT(size.ErrorText(), HasSubstr("the content catalogue could not be fetched"));
        EXPECT_EQ(silent.AcceptedCount(), static_cast<std::size_t>(attempt)) << "each operation asks again";
    }

    ContentCatalog::SetBaseUrl(server.BaseUrl());
    shelf.SetPacing({256, 250ms});  // about 1 KB/s, below the limit
    auto crawling = ContentCatalog::DownloadDependencies("Kidney");
    // At about 1 KB/s the whole bundle would need over four minutes. The wait of 20 s is shorter
    // than the 30 s total limit, so only the low speed limit can end the operation in time.
    ASSERT_TRUE(Finish(crawling, 20));
    EXPECT_EQ(crawling.Status(), ContentOperationStatus::Failed);
    EXPECT_THAT(crawling.ErrorText(), HasSubstr("could not be downloaded"));
    EXPECT_THAT(CacheFiles(), IsEmpty());

    // Back to the default pacing, under the same limits, to show that the crawl left nothing
    // behind that blocks a new download.
    shelf.SetPacing({});
    auto download = ContentCatalog::DownloadDependencies("Kidney");
    ASSERT_TRUE(Finish(download));
    EXPECT_EQ(download.Status(), ContentOperationStatus::Succeeded) << download.ErrorText();
}

// Catalogues built to crash or stall their reader, fetched as the app fetches them: one nested past the
// limit fails clearly, and one whose keys chain twenty thousand deep resolves without recursing.
TEST_F(ContentTest, AHostileCatalogueFailsClearlyOrResolvesWithoutRecursion) {
    auto published = PublishLab(0);
    // A good copy to start from, so that the second catalogue does not carry the nesting of the
    // first.
    const nlohmann::json lab = shelf.Catalog();

    nlohmann::json deep = lab;
    nlohmann::json nested = 1;
    // Each pass wraps the value in one more array, giving 1000 levels where the reader allows 64.
    for (int i = 0; i < 1000; ++i) nested = nlohmann::json::array({nested});
    // The nesting sits in an extra field of an otherwise valid key, and the whole catalogue is
    // still refused.
    deep["keys"]["Kidney"]["extra"] = nested;
    shelf.PutCatalog(deep);
    auto refused = ContentCatalog::GetDownloadSize("Kidney");
    ASSERT_TRUE(Finish(refused));
    EXPECT_EQ(refused.Status(), ContentOperationStatus::Failed);
    EXPECT_THAT(refused.ErrorText(), HasSubstr("nesting deeper than 64 levels"));

    constexpr int kChain = 20000;
    nlohmann::json chained = lab;
    // Chain0 depends on Chain1 and so on up to Chain19999, which has no dependency. Resolving the
    // first key therefore has to visit all of them, and one call per link could exhaust the stack.
    for (int i = 0; i < kChain; ++i) {
        nlohmann::json key = {{"bundle", "kidney.bundle"}};
        if (i + 1 < kChain) key["deps"] = {"Chain" + std::to_string(i + 1)};
        chained["keys"]["Chain" + std::to_string(i)] = std::move(key);
    }
    shelf.PutCatalog(chained);
    // No update call is needed: the refused catalogue was not kept, so this query fetches the new
    // one.
    auto size = ContentCatalog::GetDownloadSize("Chain0");
    ASSERT_TRUE(Finish(size));
    EXPECT_EQ(size.Status(), ContentOperationStatus::Succeeded) << size.ErrorText();
    // All 20000 keys name the same bundle, so it must be counted once and not once per key.
    EXPECT_EQ(size.Result(), static_cast<std::int64_t>(published.size));
}

TEST_F(ContentTest, ABundleLongerThanItsListedSizeIsStoppedAtThatSize) {
    auto published = PublishLab();
    // The server now hands out far more than the catalogue lists, announced or not.
    shelf.PutBundle("kidney.bundle", *shelf.BundleBytes("kidney.bundle") + std::string(8u << 20, '\0'));
    // The listing still says 262144 bytes, while the server now has 8 MiB more to send.
    auto download = ContentCatalog::DownloadDependencies("Kidney");
    ASSERT_TRUE(Finish(download));
    EXPECT_EQ(download.Status(), ContentOperationStatus::Failed);
    // The text names the limit and not the hash, so the transfer was ended for its length and not
    // checked after being read in full.
    EXPECT_THAT(download.ErrorText(),
                HasSubstr("longer than the " + std::to_string(published.size) + " bytes expected"));
    EXPECT_THAT(CacheFiles(), IsEmpty());
}

TEST_F(ContentTest, WithoutABaseUrlNothingIsSent) {
    ContentCatalog::SetBaseUrl("");
    auto size = ContentCatalog::GetDownloadSize("Kidney");
    // The problem is reported through the operation, like other failures, so callers need no
    // separate check before the call.
    ASSERT_TRUE(Finish(size));
    EXPECT_THAT(size.ErrorText(), HasSubstr("content base URL is empty"));
}

// Fetches bundles itself, by the location's primary key, as the app's "cus" provider does.
class FetchingProvider : public ResourceProvider {
  public:
    // With damage set, the provider alters the bytes it fetched, to see whether the catalogue
    // notices.
    explicit FetchingProvider(std::string base, bool damage = false)
        : _base(std::move(base)), _damage(damage) {}
    std::string ProviderId() const override { return "cus"; }
    // Notes the key, starts the fetch and returns at once. The result comes later through the
    // handle, whose copy the coroutine keeps.
    void Provide(ProvideHandle handle) override {
        asked.push_back(handle.Location().PrimaryKey);
        Fetch(handle, _base + "/storage/addressables/" + handle.Location().PrimaryKey, _damage).Forget();
    }
    std::vector<std::string> asked;

  private:
    // Static, with its parameters taken by value: the coroutine owns all it uses while it waits
    // and does not depend on the provider still being there.
    static Task<void> Fetch(ProvideHandle handle, std::string url, bool damage) {
        WebRequest request = WebRequest::Get(url);
        co_await request.SendWebRequest();
        if (request.result() != WebRequestResult::Success) {
            // A failed request must complete the handle too, or the operation waiting on it would
            // not learn of the failure.
            handle.Complete(nullptr, false, std::make_exception_ptr(std::runtime_error(request.error())));
            co_return;
        }
        std::string bytes = request.data();
        // Flips one bit of the last byte, so the length stays right. This needs a body that is not
        // empty.
        if (damage) bytes.back() ^= 0x01;
        auto bundle = ContentBundle::LoadFromMemory(std::move(bytes));
        // If the bytes cannot be read as a bundle, the null result is passed on as a failure
        // without an exception.
        handle.Complete(bundle, bundle != nullptr, nullptr);
    }
    std::string _base;
    bool _damage;
};

TEST_F(ContentTest, ACustomProviderFetchesItsBundlesWhichAreCheckedAndCached) {
    // The catalogue now lists the bundle under provider "cus", so the download depends on the
    // registration below.
    PublishLab(4096, "cus");
    auto provider = std::make_shared<FetchingProvider>(server.BaseUrl());
    ContentCatalog::RegisterProvider(provider);
    int hooked = 0;
    ContentCatalog::SetWebRequestOverride([&](WebRequest&) { ++hooked; });

    auto download = ContentCatalog::DownloadDependencies("Kidney");
    ASSERT_TRUE(Finish(download));
    ASSERT_EQ(download.Status(), ContentOperationStatus::Succeeded) << download.ErrorText();
    EXPECT_THAT(provider->asked, ElementsAre("kidney.bundle"));
    // Only the catalogue's own fetch is counted.
    EXPECT_EQ(hooked, 1) << "the provider's own request does not pass the catalogue's hook";
    auto size = ContentCatalog::GetDownloadSize("Kidney");
    ASSERT_TRUE(Finish(size));
    // The bundle handed over by the provider was stored in the cache, so nothing remains to be
    // fetched.
    EXPECT_EQ(size.Result(), 0);

    auto load = ContentCatalog::LoadScene("Kidney");
    ASSERT_TRUE(Finish(load));
    EXPECT_EQ(load.Status(), ContentOperationStatus::Succeeded) << load.ErrorText();
    EXPECT_EQ(provider->asked.size(), 1u) << "cached content is not provided again";
}

TEST_F(ContentTest, WhatAProviderHandsOverIsCheckedLikeADownload) {
    PublishLab(4096, "cus");
    // No provider has been registered under this name here, so the download has to fail with a
    // text that names it.
    auto none = ContentCatalog::DownloadDependencies("Kidney");
    ASSERT_TRUE(Finish(none));
    EXPECT_THAT(none.ErrorText(), HasSubstr("no content provider 'cus'"));

    // The same key can be tried again after the failure; this time the provider exists but flips a
    // bit.
    ContentCatalog::RegisterProvider(std::make_shared<FetchingProvider>(server.BaseUrl(), true));
    auto damaged = ContentCatalog::DownloadDependencies("Kidney");
    ASSERT_TRUE(Finish(damaged));
    EXPECT_EQ(damaged.Status(), ContentOperationStatus::Failed);
    EXPECT_THAT(damaged.ErrorText(), HasSubstr("from provider 'cus' failed its check"));
    EXPECT_THAT(CacheFiles(), IsEmpty());
}

TEST_F(ContentTest, ADamagedCachedCopyIsFetchedAgainBeforeTheLoad) {
    auto published = PublishLab(8192);
    auto download = ContentCatalog::DownloadDependencies("Kidney");
    ASSERT_TRUE(Finish(download));
    ASSERT_EQ(download.Status(), ContentOperationStatus::Succeeded);
    // Overwrites the cached file with text of the same length, 8192 bytes, so comparing sizes
    // would not reveal the damage.
    WriteFile(dir / "cache" / (published.sha256 + ".bundle"), std::string(8192, 'x'));

    LogCapture log;
    auto load = ContentCatalog::LoadScene("Kidney");
    ASSERT_TRUE(Finish(load));
    EXPECT_EQ(load.Status(), ContentOperationStatus::Succeeded) << load.ErrorText();
    // One request for the first download and one for the replacement.
    EXPECT_EQ(BundleRequests(), 2u);
    // The load succeeds, so this warning is the only sign that the cached copy was bad.
    EXPECT_EQ(log.Count(LogLevel::Warning, "damaged"), 1u);
}

TEST_F(ContentTest, AFaultySceneDocumentFailsTheLoadAndLeavesTheCurrentScene) {
    // "Nope" is not a registered type. The bundle itself is intact, so it passes its check and the
    // load fails only when the scene document is read.
    WriteFile(dir / "broken/Broken.json",
              R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})");
    standin::PublishContentFolder(shelf, dir / "broken", "broken.bundle");
    auto load = ContentCatalog::LoadScene("Broken");
    ASSERT_TRUE(Finish(load));
    EXPECT_EQ(load.Status(), ContentOperationStatus::Failed);
    EXPECT_THAT(load.ErrorText(), HasSubstr("Nope"));
    // Extra frames, in case a change of scene was still waiting to take effect.
    runtime.RunFrames(2);
    EXPECT_EQ(SceneManager::activeSceneName(), "Menu");
}

TEST_F(ContentTest, TheContentIsReleasedWhenItsSceneIsUnloaded) {
    auto published = PublishLab(0);
    auto load = ContentCatalog::LoadScene("Kidney");
    ASSERT_TRUE(Finish(load));
    ASSERT_EQ(load.Status(), ContentOperationStatus::Succeeded) << load.ErrorText();
    // Scenes and assets are read from this folder, named after the bundle's hash, while the
    // content is in use.
    const auto unpacked = dir / "cache" / "unpacked" / published.sha256;
    EXPECT_TRUE(std::filesystem::exists(unpacked / "quests/Probe.json"));

    // Reloading the same scene keeps its content.
    auto again = ContentCatalog::LoadScene("Kidney");
    // The old and the new scene share one unpacked folder, so unloading the old one must not
    // delete what the new one has just taken up.
    ASSERT_TRUE(Finish(again));
    ASSERT_EQ(again.Status(), ContentOperationStatus::Succeeded) << again.ErrorText();
    EXPECT_TRUE(std::filesystem::exists(unpacked / "quests/Probe.json"));

    SceneManager::LoadScene("Menu");
    // The change of scene, and with it the release of the content, takes place in this step.
    runtime.Step();
    EXPECT_FALSE(std::filesystem::exists(unpacked));
    // The asset's key must stop resolving along with its folder, or a later lookup would lead to a
    // deleted file.
    EXPECT_FALSE(AssetDatabase::Get().Locate("quests/Probe", {".json"}));
}

TEST_F(ContentTest, ABundleThatWouldReplaceABuiltInAssetIsRefused) {
    // Gives the built-in assets a file with the same relative path as one in the bundle, so both
    // would answer to the key "quests/Probe".
    AssetDatabase::Get().SetRoot(dir / "assets");
    WriteFile(dir / "assets/quests/Probe.json",
              R"({"type": "ProbeSettings", "fields": {"title": "built in"}})");
    PublishLab(0);
    auto load = ContentCatalog::LoadScene("Kidney");
    ASSERT_TRUE(Finish(load));
    // The bundle is intact and its scene is valid; the clash of paths alone makes the load fail.
    EXPECT_EQ(load.Status(), ContentOperationStatus::Failed);
    EXPECT_THAT(load.ErrorText(),
                HasSubstr("holds \"quests/Probe.json\", which would replace a built-in asset"));
    EXPECT_EQ(SceneManager::activeSceneName(), "Menu");
}

TEST_F(ContentTest, AnAssetLoadsByKeyAndItsContentGoesWithTheHandle) {
    auto published = PublishLab(0);
    auto asset = ContentCatalog::LoadAsset<ProbeSettings>("quests/Probe");
    ASSERT_TRUE(Finish(asset));
    ASSERT_EQ(asset.Status(), ContentOperationStatus::Succeeded) << asset.ErrorText();
    ASSERT_TRUE(asset.Result());
    EXPECT_EQ(asset.Result()->title, "from the bundle");
    const auto unpacked = dir / "cache" / "unpacked" / published.sha256;
    EXPECT_TRUE(std::filesystem::exists(unpacked));
    // No frame runs between this and the next check, so the folder has to be gone by the time
    // Release returns.
    asset.Release();
    EXPECT_FALSE(std::filesystem::exists(unpacked));

    // The reverse of loading an asset as a scene: the key is listed, but for the wrong kind of
    // content.
    auto scene = ContentCatalog::LoadAsset<ProbeSettings>("Kidney");
    ASSERT_TRUE(Finish(scene));
    EXPECT_THAT(scene.ErrorText(), HasSubstr("is not an asset"));
}

TEST_F(ContentTest, ACatalogueChangeOnTheServerIsSeenAndTaken) {
    PublishLab(0);
    // There is no earlier catalogue to compare with, so the first check reports no change.
    auto first = ContentCatalog::CheckForCatalogUpdates();
    ASSERT_TRUE(Finish(first));
    EXPECT_THAT(first.Result(), IsEmpty()) << "the first check loads the catalogue";
    auto unchanged = ContentCatalog::CheckForCatalogUpdates();
    ASSERT_TRUE(Finish(unchanged));
    EXPECT_THAT(unchanged.Result(), IsEmpty());

    WriteFile(dir / "second/Second.json", R"({"objects": []})");
    // Publishing a second bundle changes the catalogue on the server, while the client still holds
    // the one it loaded.
    standin::PublishContentFolder(shelf, dir / "second", "second.bundle");
    auto changed = ContentCatalog::CheckForCatalogUpdates();
    ASSERT_TRUE(Finish(changed));
    // The result names the catalogue that changed, not the keys or bundles in it.
    EXPECT_THAT(changed.Result(), ElementsAre("catalog"));
    // A check only reports; until the update, keys are looked up in the old catalogue, which does
    // not list "Second".
    auto before = ContentCatalog::GetDownloadSize("Second");
    ASSERT_TRUE(Finish(before));
    EXPECT_EQ(before.Status(), ContentOperationStatus::Failed)
        << "the loaded catalogue is kept until updated";

    // Takes the names that the check returned and replaces the loaded catalogue with the server's.
    auto update = ContentCatalog::UpdateCatalogs(changed.Result());
    ASSERT_TRUE(Finish(update));
    EXPECT_TRUE(update.Result());
    auto after = ContentCatalog::GetDownloadSize("Second");
    ASSERT_TRUE(Finish(after));
    EXPECT_EQ(after.Status(), ContentOperationStatus::Succeeded) << after.ErrorText();
}

TEST_F(ContentTest, CompletionHandlersRunOnceAtAPumpAndNeverInsideTheCall) {
    PublishLab(0);
    auto size = ContentCatalog::GetDownloadSize("Kidney");
    int early = 0;
    // Added before any frame has run, so the operation cannot be done yet.
    size.AddCompleted([&](const ContentOperation<std::int64_t>& op) {
        ++early;
        EXPECT_EQ(op.Status(), ContentOperationStatus::Succeeded);
    });
    ASSERT_TRUE(Finish(size));
    // Finish returns as soon as the operation is done. The further frames let the handler run if
    // it has not yet, and would show up a second call.
    runtime.RunFrames(2);
    EXPECT_EQ(early, 1);

    int late = 0;
    // The operation is already done here. The handler must still not run inside AddCompleted, so
    // callers can finish their own set-up first.
    size.AddCompleted([&](const auto&) { ++late; });
    EXPECT_EQ(late, 0) << "a handler added after completion waits for the next pump";
    runtime.Step();
    EXPECT_EQ(late, 1);
}

// A routine waits on an operation as on any other pollable work.
class SizeReader : public Component {
  public:
    // Stays empty until the routine has its answer, so a size of 0 could still be told from no
    // answer yet.
    std::optional<std::int64_t> size;
    void Start() override { StartRoutine(Read()); }

  private:
    // Awaiting the operation suspends the routine until it is done and then yields its result.
    Routine Read() { size = co_await ContentCatalog::GetDownloadSize("Kidney"); }
};

TEST_F(ContentTest, ARoutineWaitsForAnOperation) {
    PublishLab(0);
    // Nothing is asked for yet: Start runs once frames do, and it starts the routine.
    auto& reader = GameObject::Create("Reader").AddComponent<SizeReader>();
    ASSERT_TRUE(runtime.RunUntil([&] { return reader.size.has_value(); }, 20));
    EXPECT_GT(*reader.size, 0);
}

// Uses no fixture, as a default-constructed handle has no operation behind it and needs no server.
// Reading it gives the same neutral values as a released handle.
TEST(ContentOperationTest, TheEmptyHandleIsSafeToReadAndWaitOn) {
    ContentOperation<std::int64_t> empty;
    EXPECT_FALSE(empty.IsValid());
    EXPECT_EQ(empty.Status(), ContentOperationStatus::None);
    // Counts as done, so code that polls an empty handle does not wait without end.
    EXPECT_TRUE(empty.IsDone());
    EXPECT_EQ(empty.PercentComplete(), 0.0f);
    EXPECT_EQ(empty.Result(), 0);
    EXPECT_FALSE(empty.OperationException());
    EXPECT_EQ(empty.ErrorText(), "");
    bool ran = false;
    // The return value of false tells the caller that the handler was not taken.
    EXPECT_FALSE(empty.AddCompleted([&](const auto&) { ran = true; }));
    // Awaiting an empty handle must not suspend for good, so the task it returns is complete from
    // the start.
    EXPECT_TRUE(empty.Wait().IsCompleted());
    empty.Release();
    // A handler would run at a pump, so frames have to pass before its absence means anything.
    Runtime::Get().RunFrames(2);
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace engine
