/*
 * Runs DataFolder against real files in temporary folders: which names it accepts, what a write,
 * read, list and delete leave on disk, which modes result and how the default location is chosen.
 * The fixture tests share a folder that is missing until a first write makes it. Other tests
 * change process-wide state: the umask, environment variables and the default root. The mode test
 * calls SetDefaultRoot, so in one process it must run before the last test, which opens the
 * default preference store and thereby fixes the root.
 */
#include "engine/storage/data_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/storage/preference_store.h"
#include "engine/storage/token_store.h"
#include "engine/testing/test_support.h"

namespace engine {
namespace {

using ::testing::ElementsAre;

// Copies the whole range, NUL bytes included, so stored bytes can be compared with a string
// literal.
std::string Text(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

TEST(DataFolderNames, OnlyPlainFileNamesPass) {
    struct Case {
        std::string name;
        bool plain;
        const char* why;
    };
    // The NUL case passes the length 3 explicitly; built from the bare literal, the string would
    // stop at the NUL and test the plain name "a" instead.
    const Case cases[] = {
        {"900150983cd24fb0d6963f7d28e17f72", true, "a digest cache key"},
        {"video_1a2b.mp4", true, "a name with an extension"},
        {".hidden", true, "a leading dot is still one file"},
        {"...", true, "three dots name a file, not a parent"},
        {"تصویر", true, "non-ASCII text"},
        {"", false, "empty"},
        {".", false, "this folder"},
        {"..", false, "the parent folder"},
        {"../escape", false, "climbs out"},
        {"a/b", false, "a sub-folder"},
        {"/etc/passwd", false, "an absolute path"},
        {"a\\b", false, "a Windows separator"},
        {std::string("a\0b", 3), false, "an embedded NUL would cut the name short"},
    };
    for (const auto& c : cases) EXPECT_EQ(IsPlainFileName(c.name), c.plain) << c.why;
}

class DataFolderTest : public ::testing::Test {
  protected:
    // Members are constructed in declaration order, so temp must stay above folder, whose root is
    // derived from it.
    testing::TempDir temp;
    DataFolder folder{temp / "data"};
};

TEST_F(DataFolderTest, WriteReadExistsDeleteRoundTrip) {
    EXPECT_FALSE(folder.Exists("key"));
    EXPECT_EQ(folder.ReadAllBytes("key"), std::nullopt);

    // The folder is made on the first write.
    ASSERT_TRUE(folder.WriteAllBytes("key", std::string_view("first")));
    EXPECT_TRUE(folder.Exists("key"));
    EXPECT_EQ(Text(*folder.ReadAllBytes("key")), "first");

    // Writing an existing name replaces the content: the read must give the new text alone, with
    // nothing of "first" left.
    ASSERT_TRUE(folder.WriteAllBytes("key", std::string_view("second, longer")));
    EXPECT_EQ(Text(*folder.ReadAllBytes("key")), "second, longer");

    // An empty file is not a missing one: the read gives a vector without elements, not nullopt.
    ASSERT_TRUE(folder.WriteAllBytes("empty", std::string_view()));
    EXPECT_TRUE(folder.ReadAllBytes("empty")->empty());

    EXPECT_TRUE(folder.Delete("key"));
    EXPECT_FALSE(folder.Exists("key"));
    EXPECT_TRUE(folder.Delete("key")) << "deleting what is not there leaves the wanted state";
}

TEST_F(DataFolderTest, BinaryBytesSurviveUnchanged) {
    std::vector<std::uint8_t> bytes(70000);
    // 31 is odd, so the pattern runs through all 256 byte values before it repeats, NUL and line
    // ends among them. For example i = 1 gives 38, and i = 9 gives 286, stored as 30.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + 7);
    ASSERT_TRUE(folder.WriteAllBytes("blob", bytes));
    EXPECT_EQ(*folder.ReadAllBytes("blob"), bytes);
}

TEST_F(DataFolderTest, RefusedNamesTouchNothingOutsideTheFolder) {
    // A valid write first makes the folder, so the refusals below come from the names and not from
    // a missing folder.
    ASSERT_TRUE(folder.WriteAllBytes("inside", std::string_view("x")));
    for (const std::string& name :
         std::vector<std::string>{"../outside", "", "..", "sub/file", std::string("a\0b", 3)}) {
        EXPECT_FALSE(folder.WriteAllBytes(name, std::string_view("y"))) << name;
        EXPECT_FALSE(folder.ReadAllBytes(name).has_value()) << name;
        EXPECT_FALSE(folder.Exists(name)) << name;
        // A refused name gives false here, while a plain name that is merely missing gives true.
        EXPECT_FALSE(folder.Delete(name)) << name;
    }
    // "../outside" seen from the data folder would land here, next to it.
    EXPECT_FALSE(std::filesystem::exists(temp / "outside"));
    EXPECT_THAT(folder.List(), ElementsAre("inside"));
}

TEST_F(DataFolderTest, ListShowsFilesOnlyAndNoTemporaryFileRemains) {
    ASSERT_TRUE(folder.WriteAllBytes("b", std::string_view("2")));
    ASSERT_TRUE(folder.WriteAllBytes("a", std::string_view("1")));
    ASSERT_TRUE(folder.WriteAllBytes("a", std::string_view("1 again")));
    std::filesystem::create_directory(folder.Root() / "folder");
    EXPECT_THAT(folder.List(), ElementsAre("a", "b"));

    // Counts the raw directory entries, because a leftover that List() filtered out would not show
    // in its result.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Root())) ++entries;
    EXPECT_EQ(entries, 3u) << "a, b and the folder; a write leaves no temporary file behind";
    EXPECT_FALSE(folder.Exists("folder")) << "a folder is not a file";
    EXPECT_FALSE(folder.ReadAllBytes("folder").has_value());
}

TEST_F(DataFolderTest, AFailedWriteLeavesNoTemporaryFile) {
    ASSERT_TRUE(folder.WriteAllBytes("kept", std::string_view("old")));
    // A folder in the way makes the rename fail after the temporary file was written.
    std::filesystem::create_directory(folder.Root() / "blocked");
    // The inner folder makes "blocked" non-empty, so a plain remove could not clear it out of the
    // way either.
    std::filesystem::create_directory(folder.Root() / "blocked" / "inner");
    EXPECT_FALSE(folder.WriteAllBytes("blocked", std::string_view("new")));
    EXPECT_EQ(Text(*folder.ReadAllBytes("kept")), "old");
    EXPECT_THAT(folder.List(), ElementsAre("kept"));
}

TEST_F(DataFolderTest, MadeFolderIsOwnerOnly) {
    ASSERT_TRUE(folder.WriteAllBytes("x", std::string_view("1")));
    struct stat info {};
    ASSERT_EQ(::stat(folder.Root().c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// Whichever store makes the data folder first, and whatever mode it had: the folder ends 0700 and every
// file the app made in it 0600. umask 0 stands for a careless environment, so nothing rests on it.
TEST(DataFolderModes, EveryCreatorLeavesAPrivateFolderAndPrivateFiles) {
    namespace fs = std::filesystem;
    struct Creator {
        const char* who;
        // Returns what must stay open while the modes are read (a database keeps its journals then).
        std::function<std::shared_ptr<void>(const fs::path& data)> create;
    };
    // The file cache keeps nothing open and returns null. It also writes one level down, in data /
    // "cache", so its case checks that the parent data folder is made private as well.
    const std::vector<Creator> creators = {
        {"the file cache",
         [](const fs::path& data) {
             EXPECT_TRUE(DataFolder(data / "cache").WriteAllBytes("0cc175b9c0f1b6a8", std::string_view("x")));
             return std::shared_ptr<void>();
         }},
        {"the token store",
         [](const fs::path& data) {
             auto tokens = std::make_shared<TokenStore>(data);
             EXPECT_TRUE(tokens->SetString(TokenStore::RefreshToken, "r"));
             return std::shared_ptr<void>(tokens);
         }},
        {"the preference store",
         [](const fs::path& data) {
             auto store = std::make_shared<PreferenceStore>(data);
             EXPECT_TRUE(store->SetString("PhoneNumber", "09120000000"));
             return std::shared_ptr<void>(store);
         }},
    };
    // With umask 0 the kernel takes no bits away from a requested mode, so a file created as 0666
    // would really end up 0666 and fail the check.
    const mode_t saved = ::umask(0);
    for (const Creator& creator : creators) {
        for (bool openBefore : {false, true}) {
            SCOPED_TRACE(std::string(creator.who) + (openBefore ? ", folder was 0777" : ", no folder yet"));
            testing::TempDir temp;
            const fs::path data = temp / "virtual-lab";
            // DataFolder narrows the process's data folder only when its own root lies inside it,
            // so the default root must point at this round's folder before the cache case writes
            // to data / "cache".
            DataFolder::SetDefaultRoot(data);
            if (openBefore) {
                fs::create_directory(data);
                ::chmod(data.c_str(), 0777);
            }
            // Declared after temp, so the store is released before the temporary folder object is
            // destroyed.
            auto held = creator.create(data);
            // The recursive iterator does not report the folder it starts from, so that one is put
            // in by hand.
            std::vector<fs::path> seen{data};
            for (const auto& entry : fs::recursive_directory_iterator(data)) seen.push_back(entry.path());
            for (const fs::path& path : seen) {
                struct stat info {};
                ASSERT_EQ(::stat(path.c_str(), &info), 0);
                // 07777 also covers the setuid, setgid and sticky bits, so none of those may be
                // set either.
                EXPECT_EQ(info.st_mode & 07777, S_ISDIR(info.st_mode) ? 0700u : 0600u) << path;
            }
            // The data folder itself is one entry; more than one proves that the creator left
            // something whose mode was checked.
            EXPECT_GT(seen.size(), 1u);
        }
    }
    ::umask(saved);
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
  public:
    // The old value is copied before the change, since the pointer from getenv may not survive
    // setenv. A null value removes the variable, which is not the same as setting it to "".
    ScopedEnv(const char* name, const char* value) : _name(name) {
        if (const char* old = std::getenv(name)) _old = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // An empty _old means the variable was not set before, so it is removed rather than left as an
    // empty string.
    ~ScopedEnv() {
        if (_old)
            ::setenv(_name, _old->c_str(), 1);
        else
            ::unsetenv(_name);
    }

  private:
    // Only the pointer is kept, so the name must outlive the object; string literals do.
    const char* _name;
    std::optional<std::string> _old;
};

TEST(DataFolderDefault, FollowsTheXdgDataHomeRules) {
    struct Case {
        const char* xdg;
        const char* home;
        std::string expected;
        const char* why;
    };
    const Case cases[] = {
        {"/xdg/data", "/home/u", "/xdg/data/app", "XDG_DATA_HOME wins"},
        {nullptr, "/home/u", "/home/u/.local/share/app", "unset falls back to the home folder"},
        {"", "/home/u", "/home/u/.local/share/app", "empty counts as unset"},
        {"relative/dir", "/home/u", "/home/u/.local/share/app", "a relative value is ignored"},
        {nullptr, nullptr, "", "no HOME: the account's home from the user database"},
    };
    for (const auto& c : cases) {
        // Both guards end with each round, so every case starts from the real environment.
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        // Without HOME the result depends on the account running the test, so the expected path is
        // built here and the table's empty one is not used.
        auto expected = c.home ? std::filesystem::path(c.expected)
                               : std::filesystem::path(::getpwuid(::getuid())->pw_dir) / ".local/share/app";
        EXPECT_EQ(DefaultDataFolderPath("app"), expected) << c.why;
    }
}

TEST(DataFolderDefault, RootCanBeSetUntilTheDefaultStoresOpen) {
    testing::TempDir temp;
    DataFolder::SetDefaultRoot(temp / "first");
    EXPECT_EQ(DataFolder::Default().Root(), temp / "first");
    // Until a default store opens, the root may be replaced any number of times; the last one set
    // counts.
    DataFolder::SetDefaultRoot(temp.Path());
    // Using the default preference store opens it in the current root, and from here on the root
    // is fixed.
    PreferenceStore::Default().SetInt("k", 1);
    EXPECT_TRUE(std::filesystem::exists(temp / "preferences.db"));
    EXPECT_THROW(DataFolder::SetDefaultRoot(temp / "other"), std::logic_error)
        << "the open store would keep writing to the old folder";
    // Setting the same root again changes nothing for the open store, so it is accepted.
    EXPECT_NO_THROW(DataFolder::SetDefaultRoot(temp.Path()));
}

}  // namespace
}  // namespace engine
