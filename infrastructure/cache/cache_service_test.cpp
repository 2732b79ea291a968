/*
 * Exercises the file cache against a temporary folder and checks what lands on disk as well as
 * what the calls return. The fixture builds the cache directly on that folder, so a key names a
 * file right inside it. The last test goes through the installer and the service registry instead,
 * and so depends on the process-wide default data folder. Read failures arrive inside the returned
 * task, while a refused key throws straight out of the other calls.
 */
#include "infrastructure/cache/cache_service.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/testing/test_support.h"
#include "infrastructure/cache/cache_service_installer.h"

namespace lab {
namespace {

// Copies the characters without a terminator, so Bytes("short") has five elements.
std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

class CacheServiceTest : public ::testing::Test {
  protected:
    // Declared before the cache because members are initialised in order and the cache needs this
    // path; it is also destroyed after the cache.
    engine::testing::TempDir folder;
    CacheServiceImp cache{engine::DataFolder(folder.Path())};
};

TEST_F(CacheServiceTest, KeysAreFileNamesDirectlyInTheDataFolder) {
    EXPECT_EQ(cache.cacheAddress(), folder.Path().string() + "/");
    EXPECT_FALSE(cache.IsExist("0cc175b9c0f1b6a831c399e269772661"));

    cache.Set("0cc175b9c0f1b6a831c399e269772661", Bytes("picture bytes"));

    EXPECT_TRUE(cache.IsExist("0cc175b9c0f1b6a831c399e269772661"));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "0cc175b9c0f1b6a831c399e269772661"));
    auto read = cache.Get("0cc175b9c0f1b6a831c399e269772661");
    ASSERT_TRUE(read.IsCompleted());
    EXPECT_EQ(read.Result(), Bytes("picture bytes"));
}

TEST_F(CacheServiceTest, SetReplacesTheWholeFile) {
    cache.Set("key", Bytes("a longer first value"));
    cache.Set("key", Bytes("short"));
    EXPECT_EQ(cache.Get("key").Result(), Bytes("short"));

    cache.Set("empty", {});
    // An empty value still makes a file, so presence has to be asked with IsExist and not judged
    // by the size of the content.
    EXPECT_TRUE(cache.IsExist("empty"));
    EXPECT_TRUE(cache.Get("empty").Result().empty());
}

TEST_F(CacheServiceTest, GetOfAMissingOrUnreadableFileFaults) {
    EXPECT_TRUE(cache.Get("missing").IsFaulted());
    std::filesystem::create_directory(folder / "folder");
    EXPECT_TRUE(cache.Get("folder").IsFaulted());
}

TEST_F(CacheServiceTest, RemoveDeletesAndIgnoresMissingKeys) {
    cache.Set("key", Bytes("x"));
    cache.Remove("key");
    EXPECT_FALSE(cache.IsExist("key"));
    EXPECT_NO_THROW(cache.Remove("key"));
    EXPECT_NO_THROW(cache.Remove("never-there"));
}

TEST_F(CacheServiceTest, KeysThatAreNotPlainFileNamesAreRefusedWithoutTouchingFiles) {
    // A file beside the cache folder that a path-like key could otherwise reach.
    const auto outside = folder.Path().parent_path() / (folder.Path().filename().string() + "-outside");
    { std::ofstream(outside) << "keep me"; }
    // For a cache folder named "t1" this is "../t1-outside", which would lead to the file made
    // above if it were joined to the folder unchecked.
    const std::string outsideKey = "../" + outside.filename().string();

    // The explicit length 3 keeps the embedded zero byte. Built from the bare literal, the string
    // would end after "a" and be an acceptable key.
    const std::vector<std::string> refused = {
        "", ".", "..", "a/b", "/etc/passwd", "..\\x", "a\\b", std::string("a\0b", 3), outsideKey, "sub/",
    };
    for (const std::string& key : refused) {
        SCOPED_TRACE(testing::PrintToString(key));
        EXPECT_THROW(cache.IsExist(key), CacheKeyError);
        EXPECT_THROW(cache.Set(key, Bytes("x")), CacheKeyError);
        EXPECT_THROW(cache.Remove(key), CacheKeyError);
        // Get itself must not throw here: the refusal is kept in the task and rethrown by Result.
        auto read = cache.Get(key);
        ASSERT_TRUE(read.IsFaulted());
        EXPECT_THROW(read.Result(), CacheKeyError);
    }
    EXPECT_TRUE(std::filesystem::exists(outside));
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
    std::filesystem::remove(outside);

    // Names that merely look unusual are plain file names.
    for (const std::string key : {"...", ".hidden", "a..b", "UPPER", "عکس"}) {
        SCOPED_TRACE(key);
        EXPECT_NO_THROW(cache.Set(key, Bytes("x")));
        EXPECT_TRUE(cache.IsExist(key));
    }
}

TEST(CacheServiceInstallerTest, RegistersTheCacheInItsOwnFolderBesideTheAppsStores) {
    engine::testing::TempDir folder;
    // Has to come before the installer, which creates the cache without naming a folder.
    engine::DataFolder::SetDefaultRoot(folder.Path());
    engine::DataFolder::Default().WriteAllBytes("tokens.key", std::string_view("the app's own key"));
    CacheServiceInstaller().InstallerService();

    auto cache = ServiceLocator::FindService<CacheService>();
    ASSERT_NE(cache, nullptr);
    cache->Set("key", Bytes("v"));
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "cache" / "key"));
    // A key spelled like one of the app's stores names a cache file, never the store.
    EXPECT_FALSE(cache->IsExist("tokens.key"));
    cache->Set("tokens.key", Bytes("overwritten?"));
    // Both files are called "tokens.key", one in the root and one in its "cache" subfolder, so the
    // write above leaves this one alone.
    EXPECT_EQ(engine::DataFolder::Default().ReadAllBytes("tokens.key"), Bytes("the app's own key"));
}

}  // namespace
}  // namespace lab
