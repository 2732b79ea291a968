/*
 * Checks the bundle format from both ends: what ContentBundleWriter builds must load again, and
 * bytes that break the layout must be refused with a fitting reason. Valid bundles come from the
 * writer; most broken ones come from RawBundle, which takes any manifest text. The tests of
 * folders and unpacking work on real files in temporary directories.
 */
#include "engine/content/content_bundle.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/testing/test_support.h"

namespace engine {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

using testing::ReadFile;
using testing::WriteFile;

// The raw layout with a hand-made manifest, to reach faults the writer never produces.
std::string RawBundle(const std::string& manifest, const std::string& payload) {
    std::string out(ContentBundle::kMagic);
    // The length is the true one, stored low byte first as LoadFromMemory reads it, so a refusal
    // comes from the manifest's content and not from the header.
    const auto size = static_cast<std::uint32_t>(manifest.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((size >> (8 * i)) & 0xff));
    return out + manifest + payload;
}

TEST(ContentBundleTest, WhatTheWriterPacksReadsBackWithPaddingIgnored) {
    ContentBundleWriter writer("kidney.bundle");
    writer.AddScene("Kidney", R"({"objects": []})");
    writer.AddFile("quests/Quest1.json", R"({"type": "Quest"})");
    // The content is far shorter than 4096 bytes, so the rest is zero padding after the last
    // entry, which loading must accept.
    const std::string bytes = writer.Build(4096);
    ASSERT_EQ(bytes.size(), 4096u);

    auto bundle = ContentBundle::LoadFromMemory(bytes);
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->name(), "kidney.bundle");
    EXPECT_THAT(bundle->sceneNames(), ElementsAre("Kidney"));
    EXPECT_TRUE(bundle->HasScene("Kidney"));
    EXPECT_FALSE(bundle->HasScene("Liver"));
    // The scene is compared as parsed JSON, so spacing does not matter; the asset on the next line
    // must match byte for byte.
    EXPECT_EQ(bundle->SceneDocument("Kidney"), Json::parse(R"({"objects": []})"));
    EXPECT_EQ(bundle->EntryBytes("quests/Quest1.json"), R"({"type": "Quest"})");
    EXPECT_TRUE(bundle->HasAssets());
    EXPECT_EQ(bundle->bytes(), bytes) << "the bytes are kept for the digest and the cache";
    EXPECT_THROW(bundle->SceneDocument("Liver"), std::out_of_range);
}

TEST(ContentBundleTest, BytesThatAreNotABundleAreRefusedWithAReason) {
    // Ten bytes long: the entry at offset 4 with size 7 would need an eleventh.
    const std::string payload = "0123456789";
    struct Case {
        const char* why;
        std::string bytes;
        const char* reason;
    };
    // The second case is 15 bytes long, enough for a header, so it is the magic that fails. In the
    // third, the length bytes say 255 while only the two of "{}" follow; the count of 6 is needed
    // because the text holds zero bytes, at which a plain C string would end.
    const std::vector<Case> cases = {
        {"empty", "", "do not start like a content bundle"},
        {"other magic", "PK\x03\x04 a zip file", "do not start like a content bundle"},
        {"manifest past the end", std::string(ContentBundle::kMagic) + std::string("\xff\x00\x00\x00{}", 6),
         "manifest runs past its end"},
        {"manifest not JSON", RawBundle("{name", payload), "not JSON"},
        {"no entries", RawBundle(R"({"name": "a.bundle"})", payload), "lacks its name or entries"},
        {"entry past the end",
         RawBundle(R"({"name": "a.bundle", "entries": [{"path": "scenes/A.json", "offset": 4, "size": 7}]})",
                   payload),
         "runs past the bundle's end"},
        {"path climbing out",
         RawBundle(
             R"({"name": "a.bundle", "entries": [{"path": "../../etc/passwd", "offset": 0, "size": 1}]})",
             payload),
         "not a plain path"},
        {"absolute path",
         RawBundle(R"({"name": "a.bundle", "entries": [{"path": "/tmp/x", "offset": 0, "size": 1}]})",
                   payload),
         "not a plain path"},
        {"negative size",
         RawBundle(R"({"name": "a.bundle", "entries": [{"path": "a.json", "offset": 0, "size": -1}]})",
                   payload),
         "lacks its path, offset or size"},
        {"the same path twice",
         RawBundle(R"({"name": "a.bundle", "entries": [{"path": "a.json", "offset": 0, "size": 1},
                                                       {"path": "a.json", "offset": 1, "size": 1}]})",
                   payload),
         "twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Fresh for each case, so a reason left from the case before cannot pass for this one.
        std::string whyNot;
        EXPECT_EQ(ContentBundle::LoadFromMemory(c.bytes, &whyNot), nullptr);
        EXPECT_THAT(whyNot, HasSubstr(c.reason));
    }
}

TEST(ContentBundleTest, AFolderGivesScenesFromItsTopAndAssetsFromItsSubfolders) {
    testing::TempDir dir;
    WriteFile(dir / "Kidney.json", R"({"objects": []})");
    WriteFile(dir / "Tutorial3D.json", R"({"objects": []})");
    WriteFile(dir / "quests/Quest1.json", R"({"type": "Quest", "fields": {}})");
    // Directly in the folder but not ".json", so it becomes neither a scene nor an asset.
    WriteFile(dir / "notes.txt", "left out");

    ContentBundleWriter writer("lab.bundle");
    writer.AddFolder(dir.Path());
    auto bundle = ContentBundle::LoadFromMemory(writer.Build());
    ASSERT_TRUE(bundle);
    // This order follows from AddFolder sorting the paths, not from the order of writing.
    EXPECT_THAT(bundle->sceneNames(), ElementsAre("Kidney", "Tutorial3D"));
    EXPECT_TRUE(bundle->EntryBytes("quests/Quest1.json"));
    EXPECT_FALSE(bundle->EntryBytes("notes.txt"));
}

TEST(ContentBundleTest, AFolderWithoutScenesOrWithBrokenJsonIsRefused) {
    testing::TempDir empty;
    // Valid JSON, but in a subfolder, so it is an asset and the count of scenes stays at zero.
    WriteFile(empty / "quests/Quest1.json", "{}");
    ContentBundleWriter writer("a.bundle");
    EXPECT_THROW(writer.AddFolder(empty.Path()), std::runtime_error);

    testing::TempDir broken;
    WriteFile(broken / "Kidney.json", "{\"objects\": [");
    try {
        ContentBundleWriter(("b.bundle")).AddFolder(broken.Path());
        FAIL() << "broken JSON was packed";
    } catch (const JsonParseError& error) {
        // The parser sees only text, so the file name must come from AddFolder, which adds it when
        // it throws the error on.
        EXPECT_THAT(error.what(), HasSubstr("Kidney.json"));
    }
}

TEST(ContentBundleTest, UnpackWritesTheAssetsOnlyAndReplacesWhatWasThere) {
    ContentBundleWriter writer("a.bundle");
    writer.AddScene("Kidney", "{}");
    writer.AddFile("quests/Quest1.json", "quest");
    auto bundle = ContentBundle::LoadFromMemory(writer.Build());
    ASSERT_TRUE(bundle);

    testing::TempDir dir;
    // Not part of the bundle; it is gone afterwards only if unpacking clears the folder first.
    WriteFile(dir / "unpacked/stale.json", "old");
    ASSERT_TRUE(bundle->UnpackAssets(dir / "unpacked"));
    EXPECT_EQ(ReadFile(dir / "unpacked/quests/Quest1.json"), "quest");
    // Folders are made for assets as they are written, so a skipped scene leaves not even its
    // folder behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "unpacked/scenes"));
    EXPECT_FALSE(std::filesystem::exists(dir / "unpacked/stale.json"));
}

TEST(ContentBundleTest, TheWriterRefusesPathsThatAreNotPlain) {
    ContentBundleWriter writer("a.bundle");
    EXPECT_THROW(writer.AddFile("../x.json", ""), std::invalid_argument);
    EXPECT_THROW(writer.AddScene("a/b", ""), std::invalid_argument);
    // Empty content is allowed, and this call succeeds, so the next one fails for the repeated
    // path alone.
    writer.AddFile("x.json", "");
    EXPECT_THROW(writer.AddFile("x.json", ""), std::invalid_argument);
}

}  // namespace
}  // namespace engine
