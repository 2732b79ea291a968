/*
 * Checks the token store through its public calls and through the raw bytes it leaves in a
 * temporary folder. Tests reopen the folder with a new store to prove that a change reached the
 * disk, and `folder` reads, replaces or deletes the files behind the store's back. Log lines are
 * captured as well, since they must not contain a token and must tell when stored tokens were
 * given up. A store loads its file only when it is built, so files have to be altered before the
 * store that should notice.
 */
#include "engine/storage/token_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/core/log.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/preference_store.h"
#include "engine/testing/test_support.h"

namespace engine {
namespace {

constexpr std::string_view Access = "eyJhbGciOiJIUzI1NiJ9.access-token-value-1234567890";
constexpr std::string_view Refresh = "refresh-token-value-abcdefghijklmnopqrstuvwxyz";

// Compares raw bytes, so zero bytes in a database or cipher text do not end the search early.
bool Contains(const std::vector<std::uint8_t>& haystack, std::string_view needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

class TokenStoreTest : public ::testing::Test {
  protected:
    // Must stay declared before `folder`, whose initializer uses its path.
    testing::TempDir temp;
    DataFolder folder{temp.Path()};
};

TEST_F(TokenStoreTest, TokensSurviveReopening) {
    {
        TokenStore store(temp.Path());
        EXPECT_FALSE(store.HasKey(TokenStore::AccessToken));
        EXPECT_EQ(store.GetString(TokenStore::AccessToken), "");
        EXPECT_TRUE(store.SetString(TokenStore::AccessToken, Access));
        EXPECT_TRUE(store.SetString(TokenStore::RefreshToken, Refresh));
        // Each set rewrites the whole file, so renewing one token must carry the other along; the
        // last check below looks for that.
        EXPECT_TRUE(store.SetString(TokenStore::AccessToken, "renewed"));
    }
    TokenStore store(temp.Path());
    EXPECT_EQ(store.GetString(TokenStore::AccessToken), "renewed");
    EXPECT_EQ(store.GetString(TokenStore::RefreshToken), Refresh);
}

TEST_F(TokenStoreTest, DeleteKeyAndDeleteAllLastAcrossReopening) {
    {
        TokenStore store(temp.Path());
        store.SetString(TokenStore::AccessToken, Access);
        store.SetString(TokenStore::RefreshToken, Refresh);
        // One token is left, so the file is rewritten here; DeleteAll below removes it instead.
        EXPECT_TRUE(store.DeleteKey(TokenStore::AccessToken));
    }
    {
        TokenStore store(temp.Path());
        EXPECT_FALSE(store.HasKey(TokenStore::AccessToken));
        EXPECT_EQ(store.GetString(TokenStore::RefreshToken), Refresh);
        EXPECT_TRUE(store.DeleteAll());
        EXPECT_FALSE(store.HasKey(TokenStore::RefreshToken));
    }
    TokenStore store(temp.Path());
    EXPECT_FALSE(store.HasKey(TokenStore::AccessToken));
    EXPECT_FALSE(store.HasKey(TokenStore::RefreshToken));
}

TEST_F(TokenStoreTest, ValuesAppearInNoFileAndNoLogLine) {
    LogCapture log;
    // Stays open to the end of the test, because closing the last connection makes SQLite fold the
    // write-ahead log into the database and delete it.
    PreferenceStore prefs(temp.Path());
    prefs.SetString("UserId", "user-1");
    {
        TokenStore store(temp.Path());
        store.SetString(TokenStore::AccessToken, Access);
        store.SetString(TokenStore::RefreshToken, Refresh);
    }
    TokenStore reopened(temp.Path());
    ASSERT_EQ(reopened.GetString(TokenStore::AccessToken), Access);
    prefs.SetString("UserName", "after the tokens");

    // The database, its write-ahead log and shared memory, the token file and the key file.
    auto names = folder.List();
    // Without this check the scan below could pass simply because the log file was not there.
    EXPECT_TRUE(std::count(names.begin(), names.end(), "preferences.db-wal") == 1)
        << "the WAL is scanned too";
    for (const auto& name : names) {
        auto bytes = folder.ReadAllBytes(name);
        ASSERT_TRUE(bytes) << name;
        EXPECT_FALSE(Contains(*bytes, Access)) << name;
        EXPECT_FALSE(Contains(*bytes, Refresh)) << name;
        // The first 19 characters of the refresh token, which also finds a copy that was cut
        // short.
        EXPECT_FALSE(Contains(*bytes, "refresh-token-value")) << name;
    }
    EXPECT_FALSE(prefs.HasKey("AccessToken"));
    EXPECT_FALSE(prefs.HasKey("RefreshToken"));
    for (const auto& line : log.Lines()) {
        EXPECT_EQ(line.text.find(Access), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find(Refresh), std::string::npos) << line.text;
    }
}

TEST_F(TokenStoreTest, TokenAndKeyFilesAreOwnerOnly) {
    // Even a umask that lets everyone read new files must not widen these two.
    mode_t oldMask = ::umask(0022);
    TokenStore store(temp.Path());
    store.SetString(TokenStore::AccessToken, Access);
    ::umask(oldMask);
    // The old umask is restored before this loop because it holds for the whole process and a
    // failed ASSERT leaves the test at once.
    for (auto name : {TokenStore::FileName, TokenStore::KeyFileName}) {
        struct stat info {};
        ASSERT_EQ(::stat((temp.Path() / name).c_str(), &info), 0) << name;
        // Under umask 0022 a file created with the common mode 0666 would end up 0644 and fail
        // here.
        EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
    }
}

TEST_F(TokenStoreTest, EveryWriteUsesAFreshNonce) {
    TokenStore store(temp.Path());
    store.SetString(TokenStore::AccessToken, Access);
    auto first = folder.ReadAllBytes(TokenStore::FileName);
    // Setting an equal value is not skipped: the store seals and writes the file again.
    store.SetString(TokenStore::AccessToken, Access);
    auto second = folder.ReadAllBytes(TokenStore::FileName);
    ASSERT_TRUE(first && second);
    // Equal plain texts give equal sizes, as the other parts have fixed lengths; what differs is
    // the nonce, and with it the cipher text and tag.
    EXPECT_EQ(first->size(), second->size());
    EXPECT_NE(*first, *second) << "the same value twice must not give the same cipher text";
}

TEST_F(TokenStoreTest, DamagedOrOrphanedFilesReadAsSignedOut) {
    {
        TokenStore store(temp.Path());
        store.SetString(TokenStore::AccessToken, Access);
    }
    auto original = *folder.ReadAllBytes(TokenStore::FileName);
    auto key = *folder.ReadAllBytes(TokenStore::KeyFileName);
    struct Case {
        const char* why;
        std::vector<std::uint8_t> file;
        std::optional<std::vector<std::uint8_t>> keyFile;  // none: the key file is gone
    };
    auto flipped = original;
    // The plain text is 4 + 11 + 4 + 50 = 69 bytes and the file 105, so this is byte 52. The
    // cipher text covers bytes 20 to 88, so the header still matches and it is the tag check that
    // must fail.
    flipped[flipped.size() / 2] ^= 0x01;
    auto truncated = original;
    // 104 bytes still pass the size check, but the tag is now taken one byte too early and does
    // not match.
    truncated.resize(truncated.size() - 1);
    const Case cases[] = {
        {"one bit changed", flipped, key},
        {"one byte short", truncated, key},
        {"the key file is gone", original, std::nullopt},
        {"the key file is damaged", original, std::vector<std::uint8_t>(5, 7)},
    };
    for (const auto& c : cases) {
        // Both files are put back for each case, since the sign-in at the end of the previous one
        // replaced the token file and may have made a new key.
        folder.WriteAllBytes(TokenStore::FileName, c.file);
        if (c.keyFile)
            folder.WriteAllBytes(TokenStore::KeyFileName, *c.keyFile);
        else
            folder.Delete(TokenStore::KeyFileName);
        // Has to exist before the store, which logs its warning while being built.
        LogCapture log;
        TokenStore store(temp.Path());
        EXPECT_FALSE(store.HasKey(TokenStore::AccessToken)) << c.why;
        // The damaged key logs a second warning from ReadKey, but without the words "signed out",
        // so the count is 1 in every case.
        EXPECT_EQ(log.Count(LogLevel::Warning, "signed out"), 1u) << c.why;
        // Signing in again works with whatever key is there now.
        EXPECT_TRUE(store.SetString(TokenStore::AccessToken, "new")) << c.why;
        EXPECT_EQ(TokenStore(temp.Path()).GetString(TokenStore::AccessToken), "new") << c.why;
    }
}

TEST_F(TokenStoreTest, OnlyTheTwoTokenKeysAreAccepted) {
    TokenStore store(temp.Path());
    EXPECT_THROW(store.SetString("UserId", "x"), std::invalid_argument);
    // Names are compared exactly, so a difference in case alone is refused.
    EXPECT_THROW((void)store.GetString("accesstoken"), std::invalid_argument);
    EXPECT_THROW((void)store.HasKey(""), std::invalid_argument);
    EXPECT_THROW(store.DeleteKey("Token"), std::invalid_argument);
    // The refused SetString threw before anything was written, so there is no token file.
    EXPECT_FALSE(folder.Exists(TokenStore::FileName));
}

TEST_F(TokenStoreTest, DefaultStoreLivesInTheDefaultDataFolder) {
    DataFolder::SetDefaultRoot(temp.Path());
    TokenStore::Default().SetString(TokenStore::RefreshToken, Refresh);
    EXPECT_EQ(&TokenStore::Default(), &TokenStore::Default());
    // A separate store reads the token back, so the default store did write it under the chosen
    // root.
    EXPECT_EQ(TokenStore(temp.Path()).GetString(TokenStore::RefreshToken), Refresh);
}

}  // namespace
}  // namespace engine
