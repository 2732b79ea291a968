// The bearer hook on the catalogue's requests, the address transform, and the provider "cus" with
// its bundle resources, against the stand-in's content server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app_shell/content_delivery/addressable_boot_strap.h"
#include "app_shell/content_delivery/bundle_resource.h"
#include "app_shell/content_delivery/content_delivery_test_fixture.h"
#include "app_shell/content_delivery/custome_resource_providers.h"
#include "engine/content/content_bundle.h"
#include "engine/content/content_catalog.h"
#include "engine/net/web_request.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/data_manager.h"

namespace lab {
namespace {

using ::testing::HasSubstr;

constexpr const char* kKey = testing::kSampleKey;
constexpr const char* kBundle = testing::kSampleBundle;
const std::string kBundlePath = std::string("/storage/addressables/") + kBundle;
const std::string kCatalogPath = "/storage/addressables/catalog.json";

class ContentRequestHookTest : public testing::LabTest {
  protected:
    // Installs the hooks but not the infrastructure layer, so each test decides with SetupLayer
    // when the data store appears.
    void SetUp() override {
        LabTest::SetUp();
        AddressableBootStrap::Init();
    }

    // The provider id written into the published catalogue chooses who fetches the bundle: with
    // the default it is the catalogue's own request, which passes the bearer hook; with "cus" it
    // is CustomeResourceProviders, whose request does not.
    void Publish(const std::string& provider = "bundle") {
        standin::PublishOptions options;
        options.provider = provider;
        testing::PublishSampleExperiment(server(), options);
    }

    // Call SetupLayer first, because the data store found here is used directly.
    void SetToken(const std::string& token) {
        ServiceLocator::FindService<IDataManager>()->SetValue<AccessToken>(token);
    }

    // Done covers failure as well as success, so callers check Status() afterwards.
    template <class T>
    static bool Finish(const engine::ContentOperation<T>& operation) {
        return RunUntil([&] { return operation.IsDone(); }, 30);
    }

    // The Authorization header of each request to `path`, "-" where there was none.
    std::vector<std::string> AuthorizationTo(const std::string& path) {
        // One entry per request, so comparing with a one-element vector also proves that the path
        // was requested exactly once.
        std::vector<std::string> values;
        for (const auto& request : server().RequestsTo(path))
            values.push_back(request.HasHeader("Authorization") ? request.Header("Authorization") : "-");
        return values;
    }
};

// Covers two early returns of AddAuthHeader in turn: the size query fetches the catalogue while no
// data store exists, then the download fetches the bundle with a data store but no token.
TEST_F(ContentRequestHookTest, NoHeaderGoesOutBeforeTheDataStoreExistsOrWithoutAToken) {
    Publish();
    // Before the infrastructure layer: the request goes out all the same, bare.
    auto size = engine::ContentCatalog::GetDownloadSize(kKey);
    ASSERT_TRUE(Finish(size));
    EXPECT_EQ(size.Status(), engine::ContentOperationStatus::Succeeded) << size.ErrorText();

    SetupLayer();
    auto download = engine::ContentCatalog::DownloadDependencies(kKey);
    ASSERT_TRUE(Finish(download));
    EXPECT_EQ(download.Status(), engine::ContentOperationStatus::Succeeded) << download.ErrorText();

    EXPECT_EQ(AuthorizationTo(kCatalogPath), std::vector<std::string>{"-"});
    EXPECT_EQ(AuthorizationTo(kBundlePath), std::vector<std::string>{"-"});
    // The hook logs before its early returns, so two entries show that it ran for both requests
    // and added nothing, rather than not being called.
    EXPECT_EQ(log().Count(engine::LogLevel::Info, "AddAuthHeader"), 2u);
}

// The size query needs only the catalogue and the download then needs only the bundle, which
// leaves a point between the two requests where the token can change.
TEST_F(ContentRequestHookTest, EachRequestCarriesTheTokenStoredWhenItIsSent) {
    Publish();
    SetupLayer();
    SetToken("AT-first");
    auto size = engine::ContentCatalog::GetDownloadSize(kKey);
    ASSERT_TRUE(Finish(size));
    // A renewal between the catalogue and the bundle: the bundle goes with the new token.
    SetToken("AT-renewed");
    auto download = engine::ContentCatalog::DownloadDependencies(kKey);
    ASSERT_TRUE(Finish(download));
    ASSERT_EQ(download.Status(), engine::ContentOperationStatus::Succeeded) << download.ErrorText();

    EXPECT_EQ(AuthorizationTo(kCatalogPath), std::vector<std::string>{"Bearer AT-first"});
    EXPECT_EQ(AuthorizationTo(kBundlePath), std::vector<std::string>{"Bearer AT-renewed"});
    // Neither token may show up in the log, although the hook writes an entry for each request.
    EXPECT_FALSE(log().Contains("AT-first"));
    EXPECT_FALSE(log().Contains("AT-renewed"));
}

// Runs a second server on its own port, so that the API and the content server can be set to the
// same origin or to different ones. The hook is called directly and the requests are never sent.
TEST_F(ContentRequestHookTest, TheTokenGoesOnlyToTheApiAndContentOrigins) {
    standin::StandInServer::Options bare;
    bare.appRoutes = false;
    standin::StandInServer other(bare);
    other.Start();
    SetupLayer();
    SetToken("AT-1");
    struct Case {
        std::string contentBase;
        std::string url;
        bool carries;
        const char* why;
    };
    const std::string api = server().BaseUrl();
    // The API address stays the first server's throughout, while contentBase moves. The second and
    // third rows show the effect: the same URL on the other server is refused while the content
    // base is the API, and gets the header once the content base points to that server.
    const Case cases[] = {
        {api, api + "/storage/addressables/catalog.json", true, "the API server is the content server"},
        {api, other.BaseUrl() + "/storage/addressables/x.bundle", false, "another port is another origin"},
        {other.BaseUrl(), other.BaseUrl() + "/storage/addressables/x.bundle", true, "the content server"},
        {other.BaseUrl(), api + "/user-profile", true, "the API server"},
        {api, "http://localhost:" + std::to_string(other.port()) + "/x", false, "another host name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The hook reads the catalogue's base address when it is called, so this must be set
        // before AddAuthHeader.
        engine::ContentCatalog::SetBaseUrl(c.contentBase);
        engine::WebRequest request = engine::WebRequest::Get(c.url);
        AddressableBootStrap::AddAuthHeader(request);
        const auto header = request.GetRequestHeader("Authorization");
        EXPECT_EQ(header.has_value(), c.carries);
        if (c.carries) {
            EXPECT_EQ(*header, "Bearer AT-1");
        }
    }
}

TEST_F(ContentRequestHookTest, TheAddressTransformLogsAndKeepsTheAddress) {
    engine::ResourceLocation location;
    // The address has no query, so its logged form is expected to equal the address itself.
    location.InternalId = "http://127.0.0.1:9/storage/addressables/kidney.bundle";
    EXPECT_EQ(AddressableBootStrap::LogAddress(location), location.InternalId);
    EXPECT_TRUE(log().Contains(AddressableBootStrap::kLogAddressPrefix + location.InternalId));
}

// The catalogue file still goes through the hook and carries the token, while the bundle request,
// built inside Provide, goes out bare. Both go to the same server, so the difference comes from
// who sends the request and not from the origin check.
TEST_F(ContentRequestHookTest, TheProviderFetchesItsBundleItselfWithoutTheToken) {
    Publish(CustomeResourceProviders::kProviderId);
    SetupLayer();
    SetToken("AT-1");
    auto download = engine::ContentCatalog::DownloadDependencies(kKey);
    ASSERT_TRUE(Finish(download));
    ASSERT_EQ(download.Status(), engine::ContentOperationStatus::Succeeded) << download.ErrorText();

    EXPECT_EQ(AuthorizationTo(kCatalogPath), std::vector<std::string>{"Bearer AT-1"});
    EXPECT_EQ(AuthorizationTo(kBundlePath), std::vector<std::string>{"-"});
    EXPECT_TRUE(log().Contains(CustomeResourceProviders::kProvideMarker));
    // The bundle it provided passed the catalogue's check and opens.
    auto load = engine::ContentCatalog::LoadScene(kKey);
    ASSERT_TRUE(Finish(load));
    EXPECT_EQ(load.Status(), engine::ContentOperationStatus::Succeeded) << load.ErrorText();
}

// Only the bundle's path is scripted to fail, so the catalogue loads normally and the error arises
// in the provider. It travels from request.error() through the exception given to the handle into
// the operation's ErrorText().
TEST_F(ContentRequestHookTest, AFailedProvideCarriesTheRequestsError) {
    Publish(CustomeResourceProviders::kProviderId);
    SetupLayer();
    server().Script("GET", kBundlePath, standin::ScriptedReply::Json(500, {{"message", "down"}}));
    auto download = engine::ContentCatalog::DownloadDependencies(kKey);
    ASSERT_TRUE(Finish(download));
    EXPECT_EQ(download.Status(), engine::ContentOperationStatus::Failed);
    EXPECT_THAT(download.ErrorText(), HasSubstr("failed to download: HTTP/1.1 500"));
}

// The transfer itself succeeds with status 200, so OnDownloadComplete passes its result check. The
// transfer handler then finds no bundle, the raw load of the same bytes throws, and that exception
// becomes the operation's error, naming the bundle by its primary key.
TEST_F(ContentRequestHookTest, BytesThatAreNoBundleFailTheProvide) {
    Publish(CustomeResourceProviders::kProviderId);
    SetupLayer();
    server().Script("GET", kBundlePath,
                    standin::ScriptedReply::Bytes(200, "not a bundle", "application/octet-stream"));
    auto download = engine::ContentCatalog::DownloadDependencies(kKey);
    ASSERT_TRUE(Finish(download));
    EXPECT_EQ(download.Status(), engine::ContentOperationStatus::Failed);
    EXPECT_THAT(download.ErrorText(),
                HasSubstr(std::string("loading the bundle from data failed: ") + kBundle));
}

// A slash inside the key becomes %2F and a key of just two dots becomes %2E%2E, since a plain ".."
// segment would be resolved as the parent folder. Each key is tried against a base with and
// without a trailing slash, and both must give the same URL.
TEST(CustomeResourceProvidersUrl, TheKeyIsOnePercentEncodedSegment) {
    const std::pair<const char*, const char*> cases[] = {
        {"kidney.bundle", "http://h:1/storage/addressables/kidney.bundle"},
        {"Kidney", "http://h:1/storage/addressables/Kidney"},
        {"../catalog.json", "http://h:1/storage/addressables/..%2Fcatalog.json"},
        {"..", "http://h:1/storage/addressables/%2E%2E"},
        {"a b?c=1#d", "http://h:1/storage/addressables/a%20b%3Fc%3D1%23d"},
    };
    for (const auto& [key, url] : cases) {
        EXPECT_EQ(CustomeResourceProviders::BundleUrl("http://h:1", key), url) << key;
        EXPECT_EQ(CustomeResourceProviders::BundleUrl("http://h:1/", key), url) << key;
    }
}

class CustomeResourceLocatorTest : public ::engine::testing::EngineTest {};

TEST_F(CustomeResourceLocatorTest, AnyKeyGetsOneLocationOfTheProvider) {
    CustomeResourceLocator locator;
    EXPECT_EQ(locator.LocatorId(), "");
    EXPECT_TRUE(locator.Keys().empty());
    // The list starts with two entries and must end with one, which shows that Locate replaces the
    // contents instead of appending. The empty and the non-ASCII key must pass through unchanged.
    for (const std::string key : {"Kidney", "", "آزمایش"}) {
        std::vector<engine::ResourceLocation> locations{engine::ResourceLocation{},
                                                        engine::ResourceLocation{}};
        ASSERT_TRUE(locator.Locate(key, locations));
        ASSERT_EQ(locations.size(), 1u);
        EXPECT_EQ(locations[0].InternalId, key);
        EXPECT_EQ(locations[0].PrimaryKey, key);
        EXPECT_EQ(locations[0].ProviderId, "cus");
        EXPECT_TRUE(locations[0].Dependencies.empty());
        EXPECT_TRUE(log().Contains("log test" + key));
    }
    // The quotes come from the JSON dump of the type name, which the two-argument Locate passes
    // on.
    EXPECT_TRUE(log().Contains("\"IBundleResource\""));
}

class BundleResourceTest : public ::engine::testing::EngineTest {
  protected:
    // A small bundle that loads, built in memory with one scene "S" that has no objects, so these
    // tests need no server.
    static std::string BundleBytes() {
        engine::ContentBundleWriter writer("b.bundle");
        writer.AddScene("S", R"({"objects": []})");
        return writer.Build();
    }
};

TEST_F(BundleResourceTest, ResourcesRefuseWhatIsNoBundle) {
    EXPECT_THROW(DownloadedBundleResource(nullptr, "b.bundle", {}), std::invalid_argument);
    // Written as try and catch because the message is checked as well as the type.
    try {
        RawBundleResource("junk", "b.bundle", {});
        ADD_FAILURE() << "junk loaded";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), HasSubstr("loading the bundle from data failed: b.bundle"));
    }
    // Junk does not make the handler's constructor throw; it leaves the bundle null, and the
    // factory is what refuses it.
    BundleDownloadHandler empty("junk");
    EXPECT_THROW(BundleResourceFactory::CreateFromBundleHandler(empty, "b.bundle", {}), std::runtime_error);
}

// The first half disposes a raw resource twice, where the second call must do nothing. The second
// half follows the lifetime of a resource once HandOver has taken it.
TEST_F(BundleResourceTest, DisposingUnloadsOnceAndTheCatalogueHoldsTheResource) {
    auto raw = BundleResourceFactory::CreateFromDownloadedData(BundleBytes(), "b.bundle", {});
    ASSERT_NE(raw->GetAssetBundle(), nullptr);
    EXPECT_EQ(raw->transferHandler(), nullptr);
    raw->Dispose();
    EXPECT_EQ(raw->GetAssetBundle(), nullptr);
    raw->Dispose();

    BundleDownloadHandler handler(BundleBytes());
    auto downloaded = BundleResourceFactory::CreateFromBundleHandler(handler, "b.bundle", {});
    std::weak_ptr<DownloadedBundleResource> watch = downloaded;
    // Moving the pointer in leaves `held` as the resource's sole owner, so `watch` tells whether
    // holding the bundle pointer keeps the resource alive.
    std::shared_ptr<engine::ContentBundle> held = HandOver(std::move(downloaded));
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(held->HasScene("S"));
    EXPECT_FALSE(watch.expired());
    // The handler still shares the bundle at this point, so what expires is the resource and not
    // necessarily the bundle.
    held.reset();
    EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace lab
