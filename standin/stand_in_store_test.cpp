/*
 * Exercises the string store behind the backend: values are found by table and key together,
 * listings keep first-write order, and a store given a path carries its rows and counters over to
 * the next one opened there. The tests without a path each build a store of their own, so none
 * sees another's entries. The two tests with a path work in a temporary folder.
 */
#include "standin/stand_in_store.h"

#include <gtest/gtest.h>

#include "engine/testing/test_support.h"

namespace standin {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

TEST(StandInStore, PutGetRemoveWithinTables) {
    StandInStore store;
    EXPECT_EQ(store.Get("users", "u1"), std::nullopt);
    store.Put("users", "u1", "one");
    store.Put("otps", "u1", "12345");
    EXPECT_EQ(store.Get("users", "u1"), "one");
    EXPECT_EQ(store.Get("otps", "u1"), "12345") << "tables are separate";
    EXPECT_TRUE(store.Has("users", "u1"));
    EXPECT_TRUE(store.Remove("users", "u1"));
    // Remove reports whether an entry was there, so repeating it yields false rather than an
    // error.
    EXPECT_FALSE(store.Remove("users", "u1"));
    EXPECT_FALSE(store.Has("users", "u1"));
    EXPECT_EQ(store.Get("otps", "u1"), "12345");
}

TEST(StandInStore, EntriesKeepFirstWriteOrderWhenValuesAreReplaced) {
    StandInStore store;
    store.Put("t", "b", "1");
    store.Put("t", "a", "2");
    store.Put("t", "c", "3");
    store.Put("t", "b", "4");
    // Replacing "b" changes its value but not its place: the order is neither sorted by key nor by
    // latest write.
    EXPECT_EQ(store.Entries("t"), (Entries{{"b", "4"}, {"a", "2"}, {"c", "3"}}));
    EXPECT_EQ(store.Count("t"), 3u);
    store.Clear("t");
    EXPECT_TRUE(store.Entries("t").empty());
}

TEST(StandInStore, KeysAndValuesAreDataNeverSql) {
    StandInStore store;
    const std::string hostile = "x'); DROP TABLE entries; --";
    // The explicit length 4 keeps the null byte; built from the literal alone, the string would
    // end after "a".
    const std::string bytes("a\0b\xff", 4);
    store.Put(hostile, hostile, bytes);
    store.Put("t", "", "");
    EXPECT_EQ(store.Get(hostile, hostile), bytes);
    // An empty value is still an entry and must not read as the nullopt of an absent key.
    EXPECT_EQ(store.Get("t", ""), "");
    EXPECT_EQ(store.Count(hostile), 1u);
}

TEST(StandInStore, JsonValues) {
    StandInStore store;
    store.PutJson("t", "k", {{"name", "تهران"}, {"n", 3}});
    EXPECT_EQ(store.GetJson("t", "k"), (nlohmann::json{{"name", "تهران"}, {"n", 3}}));
    store.Put("t", "bad", "{not json");
    EXPECT_EQ(store.GetJson("t", "bad"), std::nullopt);
    EXPECT_EQ(store.GetJson("t", "absent"), std::nullopt);
}

TEST(StandInStore, FileSurvivesReopeningWithCounters) {
    engine::testing::TempDir folder;
    {
        // The inner block destroys this store before the path is opened again, so the later reads
        // depend on what reached the file.
        StandInStore store(folder / "s.sqlite");
        store.Put("t", "k", "v");
        EXPECT_EQ(store.NextNumber("access"), 1);
        EXPECT_EQ(store.NextNumber("access"), 2);
        EXPECT_EQ(store.NextNumber("refresh"), 1);
    }
    StandInStore reopened(folder / "s.sqlite");
    EXPECT_EQ(reopened.Get("t", "k"), "v");
    // Two numbers were taken before the reopening, so 3 proves the counter was saved; a fresh one
    // would hand out 1 again.
    EXPECT_EQ(reopened.NextNumber("access"), 3);
    EXPECT_TRUE(reopened.Entries("t").size() == 1u) << "counters stay out of the caller's tables";
}

TEST(StandInStore, UnopenableFileThrows) {
    engine::testing::TempDir folder;
    EXPECT_THROW(StandInStore(folder / "missing" / "deeper" / "s.sqlite"), std::runtime_error);
}

}  // namespace
}  // namespace standin
