/*
 * Exercises the store on real files in a temporary folder. Each Open() builds a new store on that
 * same folder, so a value written in one scope and read in the next has come from disk and not
 * from memory. Later tests put several connections, and then several forked processes, on one
 * file; the children report through a pipe or their exit status, because a failed expectation
 * inside a child would not reach the parent's results.
 */
#include "engine/storage/preference_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/storage/data_folder.h"
#include "engine/storage/token_store.h"
#include "engine/testing/test_support.h"

namespace engine {
namespace {

class PreferenceStoreTest : public ::testing::Test {
  protected:
    std::unique_ptr<PreferenceStore> Open() { return std::make_unique<PreferenceStore>(temp.Path()); }
    testing::TempDir temp;
};

TEST_F(PreferenceStoreTest, ValuesOfEveryKindSurviveReopening) {
    // 307200 bytes is more than SQLite's largest page of 65536, so this value must spread over
    // several pages.
    const std::string big(300 * 1024, 'j');
    {
        auto store = Open();
        EXPECT_TRUE(store->SetInt("IsEndedTut", 1));
        EXPECT_TRUE(store->SetInt("Negative", std::numeric_limits<int>::min()));
        EXPECT_TRUE(store->SetFloat("Volume", 0.1f));
        EXPECT_TRUE(store->SetString("CityName", "تهران"));
        EXPECT_TRUE(store->SetString("EmptyText", ""));
        EXPECT_TRUE(store->SetString("OfflineExperiment", big));
        // The explicit length 3 keeps the zero byte and the 'b'; the store has to bind and read by
        // length for them to return.
        EXPECT_TRUE(store->SetString("Binary", std::string("a\0b", 3)));
    }
    auto store = Open();
    EXPECT_EQ(store->GetInt("IsEndedTut"), 1);
    EXPECT_EQ(store->GetInt("Negative"), std::numeric_limits<int>::min());
    EXPECT_EQ(store->GetFloat("Volume"), 0.1f) << "a float comes back bit for bit";
    EXPECT_EQ(store->GetString("CityName"), "تهران");
    EXPECT_TRUE(store->HasKey("EmptyText"));
    EXPECT_EQ(store->GetString("EmptyText", "default"), "") << "an empty text is a value, not a missing key";
    EXPECT_EQ(store->GetString("OfflineExperiment"), big);
    EXPECT_EQ(store->GetString("Binary"), std::string("a\0b", 3));
}

TEST_F(PreferenceStoreTest, MissingKeysAndOtherKindsGiveTheDefault) {
    auto store = Open();
    EXPECT_EQ(store->GetInt("absent"), 0);
    EXPECT_EQ(store->GetInt("absent", 7), 7);
    EXPECT_EQ(store->GetFloat("absent", 2.5f), 2.5f);
    EXPECT_EQ(store->GetString("absent", "x"), "x");
    EXPECT_FALSE(store->HasKey("absent"));

    store->SetString("key", "text");
    // The row exists but holds text. SQLite itself would convert "text" to 0, so getting -1 shows
    // that the kind is checked before the column is read.
    EXPECT_EQ(store->GetInt("key", -1), -1);
    EXPECT_EQ(store->GetFloat("key", -1.0f), -1.0f);
    // A Set of another kind replaces the value: one value per key.
    store->SetInt("key", 5);
    EXPECT_EQ(store->GetInt("key"), 5);
    EXPECT_EQ(store->GetString("key", "gone"), "gone");
    store->SetFloat("key", 1.5f);
    EXPECT_EQ(store->GetFloat("key"), 1.5f);
    EXPECT_EQ(store->GetInt("key", -1), -1);
}

TEST_F(PreferenceStoreTest, DeleteKeyAndDeleteAllLastAcrossReopening) {
    {
        auto store = Open();
        store->SetInt("a", 1);
        store->SetInt("b", 2);
        store->SetInt("c", 3);
        EXPECT_TRUE(store->DeleteKey("a"));
        EXPECT_TRUE(store->DeleteKey("never there"));
    }
    {
        // A fresh store shows that the single delete reached the file; the store after this scope
        // does the same for DeleteAll.
        auto store = Open();
        EXPECT_FALSE(store->HasKey("a"));
        EXPECT_TRUE(store->HasKey("b"));
        EXPECT_TRUE(store->DeleteAll());
    }
    auto store = Open();
    EXPECT_FALSE(store->HasKey("b"));
    EXPECT_FALSE(store->HasKey("c"));
}

TEST_F(PreferenceStoreTest, KeysAreDataNotSql) {
    auto store = Open();
    // Pasted into the SQL text, this key would end the string literal and run the DELETE. The
    // victim's 42 below shows that it stayed a plain value.
    const std::string hostile = "x'); DELETE FROM prefs; --";
    store->SetInt("victim", 42);
    EXPECT_TRUE(store->SetString(hostile, "v"));
    EXPECT_EQ(store->GetString(hostile), "v");
    EXPECT_TRUE(store->DeleteKey(hostile));
    EXPECT_EQ(store->GetInt("victim"), 42);
    EXPECT_TRUE(store->SetInt("", 9)) << "the empty key is a key like any other";
    EXPECT_EQ(store->GetInt(""), 9);
}

TEST_F(PreferenceStoreTest, TwoObjectsOnOneFileSeeEachOthersWrites) {
    auto first = Open();
    auto second = Open();
    first->SetInt("shared", 1);
    // Works because each read resets its statement, which ends the read transaction; the next read
    // then sees what the other connection has committed since.
    EXPECT_EQ(second->GetInt("shared"), 1);
    second->SetInt("shared", 2);
    EXPECT_EQ(first->GetInt("shared"), 2);
}

TEST_F(PreferenceStoreTest, OpeningAFileThatIsNotADatabaseThrows) {
    DataFolder(temp.Path())
        .WriteAllBytes(PreferenceStore::FileName, std::string_view("this is not SQLite at all, "
                                                                   "just some text bytes"));
    // SQLite does not look at the content while opening, so the failure comes from the first
    // set-up statement. Its code is neither busy nor locked, so SetUp throws without retrying.
    EXPECT_THROW(Open(), std::runtime_error);
}

// A set that returned is on disk: the child sets and reports, then dies without any clean-up.
TEST_F(PreferenceStoreTest, ASetSurvivesAKilledProcess) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        PreferenceStore store(temp.Path());
        TokenStore tokens(temp.Path());
        bool ok = store.SetString("OfflineMissions", "[1,2,3]") && store.SetInt("CoinAmount", 250) &&
                  tokens.SetString(TokenStore::RefreshToken, "refresh-from-the-child");
        // Sent only after the sets have returned, so when the parent kills the child the stores
        // have already claimed success.
        char byte = ok ? 1 : 0;
        (void)!::write(ready[1], &byte, 1);
        // Never leaves this block, so neither store's destructor runs and SQLite gets no chance to
        // tidy its write-ahead log on closing.
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    // The parent has closed its own write end, so a child that dies early makes this read return 0
    // and fail instead of waiting for ever.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Confirms that the signal ended the child and that it had not exited by itself, which could
    // have run clean-up.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_EQ(byte, 1) << "the child could not store its values";

    auto store = Open();
    EXPECT_EQ(store->GetString("OfflineMissions"), "[1,2,3]");
    EXPECT_EQ(store->GetInt("CoinAmount"), 250);
    EXPECT_EQ(TokenStore(temp.Path()).GetString(TokenStore::RefreshToken), "refresh-from-the-child");
}

TEST_F(PreferenceStoreTest, ProcessesOpeningOneNewDatabaseAtOnceAllSucceed) {
    constexpr int kRounds = 8;
    constexpr int kProcesses = 4;
    for (int round = 0; round < kRounds; ++round) {
        // Each round needs a new folder, since the contest is over a file that nobody has set up
        // yet.
        const std::filesystem::path folder = temp / ("round" + std::to_string(round));
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        std::vector<pid_t> children;
        for (int i = 0; i < kProcesses; ++i) {
            pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::close(go[1]);
                // Nothing is ever written to this pipe: the read returns at end of file, once
                // every write end is closed. That is why the child first closes the copy it
                // inherited.
                char byte = 0;
                (void)!::read(go[0], &byte, 1);
                bool ok = false;
                try {
                    // The temporary store is closed at the end of this statement. An exception
                    // leaves `ok` false and turns into exit status 1.
                    ok = PreferenceStore(folder).SetInt("Opener" + std::to_string(i), i);
                } catch (const std::exception&) {
                }
                ::_exit(ok ? 0 : 1);
            }
            children.push_back(child);
        }
        ::close(go[0]);
        ::close(go[1]);  // every child's read returns at once: all open together
        for (pid_t child : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
        }
        PreferenceStore store(folder);
        // The default -1 tells a lost row from Opener0, whose stored value is 0.
        for (int i = 0; i < kProcesses; ++i) EXPECT_EQ(store.GetInt("Opener" + std::to_string(i), -1), i);
    }
}

TEST_F(PreferenceStoreTest, DefaultStoreLivesInTheDefaultDataFolder) {
    // Must come before the first Default() call, which opens the store under the root set at that
    // moment and keeps it.
    DataFolder::SetDefaultRoot(temp / "app");
    PreferenceStore::Default().SetInt("IsEndedTutCube", 1);
    EXPECT_EQ(&PreferenceStore::Default(), &PreferenceStore::Default());
    EXPECT_EQ(PreferenceStore::Default().Path(), temp / "app" / "preferences.db");
    // A second store built from the path reads the same file, so the value did not merely sit in
    // the default object.
    EXPECT_EQ(PreferenceStore(temp / "app").GetInt("IsEndedTutCube"), 1);
}

}  // namespace
}  // namespace engine
