/*
 * Tests the catalogue through its public calls, with small JSON texts put together by Catalog and
 * read by Parse. They cover the defaults, the order and uniqueness of the bundles BundlesFor
 * gives, the member named when a text is refused, and a chain of 30000 keys. Names turns the
 * returned pointers into bundle names, so the expected order can be written as plain text.
 */
#include "engine/content/catalog_document.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace engine {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Both pass IsSha256Hex: 64 characters, and 'a' and 'b' are lower-case hex digits.
const std::string kSha(64, 'a');
const std::string kOtherSha(64, 'b');

// Pastes its arguments in as raw JSON, so a test can pass a faulty fragment as easily as a good
// one.
std::string Catalog(const std::string& keys, const std::string& bundles) {
    return R"({"version": 1, "keys": )" + keys + R"(, "bundles": )" + bundles + "}";
}

std::vector<std::string> Names(const std::vector<const CatalogBundle*>& bundles) {
    std::vector<std::string> names;
    for (const auto* bundle : bundles) names.push_back(bundle->name);
    return names;
}

// Kidney leaves out its type and scene name and its bundle leaves out the provider, while Organs
// and its bundle set theirs, so defaults and given values are both seen.
TEST(CatalogDocumentTest, ReadsKeysAndBundlesWithTheirDefaults) {
    auto catalog = CatalogDocument::Parse(Catalog(
        R"({"Kidney": {"bundle": "kidney.bundle", "deps": ["Organs"]},
            "Organs": {"type": "asset", "bundle": "organs.bundle", "path": "models/Organs"}})",
        R"({"kidney.bundle": {"size": 5767168, "sha256": ")" + kSha + R"("},
            "organs.bundle": {"size": 10, "sha256": ")" +
            kOtherSha + R"(", "provider": "cus"}})"));

    const CatalogKey* kidney = catalog.FindKey("Kidney");
    ASSERT_NE(kidney, nullptr);
    EXPECT_EQ(kidney->type, ContentKeyType::Scene);
    EXPECT_EQ(kidney->address, "Kidney") << "a scene key names its own scene unless told otherwise";
    EXPECT_THAT(kidney->deps, ElementsAre("Organs"));
    const CatalogKey* organs = catalog.FindKey("Organs");
    ASSERT_NE(organs, nullptr);
    EXPECT_EQ(organs->type, ContentKeyType::Asset);
    EXPECT_EQ(organs->address, "models/Organs");

    EXPECT_EQ(catalog.FindBundle("kidney.bundle")->size, 5767168);
    EXPECT_EQ(catalog.FindBundle("kidney.bundle")->provider, "bundle");
    EXPECT_EQ(catalog.FindBundle("organs.bundle")->provider, "cus");
    EXPECT_THAT(Names(catalog.BundlesFor("Kidney")), ElementsAre("kidney.bundle", "organs.bundle"));
    // A key that is not listed gives an empty list, not an exception.
    EXPECT_TRUE(catalog.BundlesFor("Liver").empty());
    EXPECT_EQ(catalog.textDigest().size(), 64u);
}

// A and C share a.bundle, and A and B depend on each other. From A the walk takes a.bundle, then
// b.bundle for B; C brings a.bundle again, which is dropped, and the second visit to A stops the
// cycle. From B, C comes first and brings a.bundle, so A adds nothing.
TEST(CatalogDocumentTest, SharedAndCyclicDependenciesGiveEachBundleOnce) {
    auto catalog = CatalogDocument::Parse(Catalog(
        R"({"A": {"bundle": "a.bundle", "deps": ["B", "C"]},
            "B": {"bundle": "b.bundle", "deps": ["C", "A"]},
            "C": {"bundle": "a.bundle"}})",
        R"({"a.bundle": {"size": 1, "sha256": ")" + kSha + R"("},
            "b.bundle": {"size": 1, "sha256": ")" +
            kOtherSha + R"("}})"));
    EXPECT_THAT(Names(catalog.BundlesFor("A")), ElementsAre("a.bundle", "b.bundle"));
    EXPECT_THAT(Names(catalog.BundlesFor("B")), ElementsAre("b.bundle", "a.bundle"));
}

TEST(CatalogDocumentTest, AFaultyCatalogueIsRefusedNamingTheMember) {
    // A valid bundle list for the cases whose fault lies in the keys; the cases about bundles pass
    // "{}" as keys, so nothing else can be refused first.
    const std::string bundle = R"({"a.bundle": {"size": 1, "sha256": ")" + kSha + R"("}})";
    struct Case {
        const char* why;
        std::string text;
        const char* names;
    };
    const std::vector<Case> cases = {
        {"not JSON", "{", "not JSON"},
        {"no keys", R"({"bundles": {}})", "keys"},
        {"no bundles", R"({"keys": {}})", "bundles"},
        {"unlisted bundle", Catalog(R"({"A": {"bundle": "b.bundle"}})", bundle), "keys.A.bundle"},
        {"unknown dependency", Catalog(R"({"A": {"bundle": "a.bundle", "deps": ["Z"]}})", bundle),
         "keys.A.deps"},
        {"unknown type", Catalog(R"({"A": {"type": "video", "bundle": "a.bundle"}})", bundle), "keys.A.type"},
        {"digest too short", Catalog("{}", R"({"a.bundle": {"size": 1, "sha256": "abc"}})"),
         "bundles.a.bundle.sha256"},
        {"digest in capitals",
         Catalog("{}", R"({"a.bundle": {"size": 1, "sha256": ")" + std::string(64, 'A') + R"("}})"),
         "bundles.a.bundle.sha256"},
        {"negative size", Catalog("{}", R"({"a.bundle": {"size": -1, "sha256": ")" + kSha + R"("}})"),
         "bundles.a.bundle.size"},
        {"bundle name with a folder",
         Catalog("{}", R"({"../a.bundle": {"size": 1, "sha256": ")" + kSha + R"("}})"),
         "bundles.../a.bundle"},
        {"bundle name with a slash",
         Catalog("{}", R"({"x/a.bundle": {"size": 1, "sha256": ")" + kSha + R"("}})"), "plain file name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        try {
            // Only CatalogError is caught here: an exception of another kind leaves the loop and
            // fails the test.
            CatalogDocument::Parse(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const CatalogError& error) {
            EXPECT_THAT(error.what(), HasSubstr(c.names));
        }
    }
}

// A catalogue from outside may chain keys far deeper than any walk may recurse, and list many of them.
TEST(CatalogDocumentTest, ALongDependencyChainParsesAndResolvesInOrder) {
    // Key k0 uses even.bundle, k1 odd.bundle and so on by turns. Keys up to k29998 depend on the
    // next key and on k0, so each link also leads back to the start; a walk from k0 leaves 29999
    // copies of k0 waiting on the stack, which `visited` discards.
    constexpr int kLength = 30000;
    std::string keys = "{";
    for (int i = 0; i < kLength; ++i) {
        keys += "\"k" + std::to_string(i) + "\": {\"bundle\": \"" + (i % 2 ? "odd" : "even") + ".bundle\"";
        if (i + 1 < kLength) keys += ", \"deps\": [\"k" + std::to_string(i + 1) + "\", \"k0\"]";
        keys += "},";
    }
    // Closes the list after the loop's trailing comma. No key depends on "last" and it has no
    // deps, so it gives its own bundle alone.
    keys += "\"last\": {\"bundle\": \"odd.bundle\"}}";
    auto catalog = CatalogDocument::Parse(Catalog(keys, R"({"even.bundle": {"size": 1, "sha256": ")" + kSha +
                                                            R"("}, "odd.bundle": {"size": 2, "sha256": ")" +
                                                            kOtherSha + R"("}})"));
    EXPECT_THAT(Names(catalog.BundlesFor("k0")), ElementsAre("even.bundle", "odd.bundle"));
    // 29997 is odd, so odd.bundle leads, and k29998 then brings even.bundle.
    EXPECT_THAT(Names(catalog.BundlesFor("k29997")), ElementsAre("odd.bundle", "even.bundle"));
    EXPECT_THAT(Names(catalog.BundlesFor("last")), ElementsAre("odd.bundle"));
}

}  // namespace
}  // namespace engine
