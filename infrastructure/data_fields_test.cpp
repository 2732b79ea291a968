/*
 * Checks the registered data fields from first run to restart, mostly by looping over a table with
 * one row per field. A row hides its field's type behind std::function members, so fields of
 * different kinds fit in one vector and go through the same steps: show, set, look into storage,
 * show again. Start() builds a new DataManager over the fixture's folder, so a second call in a
 * test stands for a restart, and what it sees must have come through storage. The later tests
 * cover what one value per field can't show: text given to an integer field, a list changed in
 * place, and damaged stored values.
 */
#include "infrastructure/data_fields.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/log.h"
#include "engine/serial/json_model.h"
#include "engine/storage/preference_store.h"
#include "engine/testing/test_support.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/register_data_fields.h"

namespace lab {
namespace {

using engine::JsonModel;

// Nothing is escaped; the quotes are there so that empty text, shown as "", differs from null.
std::string Quote(const std::string& text) {
    return "\"" + text + "\"";
}

// Values as the table shows them: integers as numbers, text quoted, null as null, objects and lists
// as their JSON text.
std::string Render(int value) {
    return std::to_string(value);
}
// A plain std::string converts to the optional, so this overload serves both the value a text row
// sets and the value its field returns. SelectedExperiment needs the distinction: it reads null on
// a first run and "" after RemoveAll.
std::string Render(const std::optional<std::string>& value) {
    return value ? Quote(*value) : "null";
}
template <class T>
std::string Render(const std::shared_ptr<T>& value) {
    // T may be a model or a whole vector. A null pointer prints null while an empty list prints
    // [], so the table can tell a list field that lost its list from one that is merely empty.
    return value ? JsonModel::Write(*value) : "null";
}

// Builds the shared_ptr form that the class and list fields hold, going through the same JsonModel
// that Render writes with.
template <class T>
std::shared_ptr<T> One(std::string_view json) {
    return std::make_shared<T>(JsonModel::Parse<T>(json));
}
template <class T>
std::shared_ptr<std::vector<T>> Many(std::string_view json) {
    return One<std::vector<T>>(json);
}
std::shared_ptr<std::vector<std::string>> Texts(std::vector<std::string> texts) {
    return std::make_shared<std::vector<std::string>>(std::move(texts));
}

// In the stored and restored columns: the JSON text of the value the row sets.
const std::string kAsSet = "<as set>";
// In the stored column: the field's key is absent.
const std::string kNoKey = "-";

// The strings are expected readings, written the way Render or storedText would print them; the
// functions are the actions and readings that need the concrete field type.
struct Row {
    std::string field;
    bool persistent = false;
    std::string firstRun;
    std::function<void(IDataManager&)> set;
    std::string stored;
    std::string restored;
    std::string cleared;
    std::function<std::string(IDataManager&)> show;
    // Takes the storage instead of a manager, so it sees what was written and not what a field
    // holds in memory.
    std::function<std::string(const DataFieldStorage&)> storedText;
};

// F is named by the caller and V deduced from the value. This is the one place where both types
// are known, so the lambdas that need them are made here.
template <class F, class V>
Row Case(std::string field, bool persistent, std::string firstRun, V value, std::string stored,
         std::string restored, std::string cleared) {
    Row row;
    // Rendered now, before a test can touch the value: for lists and objects the row shares it
    // with the field, and RemoveAll empties such a list.
    const std::string asSet = Render(value);
    row.field = std::move(field);
    row.persistent = persistent;
    row.firstRun = std::move(firstRun);
    // The capture is a copy, but for a class or list row it copies a shared_ptr, so the field
    // receives the row's own object. Rows are therefore used up by a test, and each test calls
    // Table() for new ones.
    row.set = [value](IDataManager& store) { store.SetValue<F>(value); };
    // For OfflineExperiment, <as set> turns into the JSON text that Write gives for the parsed
    // list. That need not match the literal in the table character by character, since the model
    // decides which names are written.
    row.stored = stored == kAsSet ? asSet : std::move(stored);
    row.restored = restored == kAsSet ? asSet : std::move(restored);
    row.cleared = std::move(cleared);
    row.show = [](IDataManager& store) { return Render(store.GetValue<F>().Value); };
    // The key is copied from row.field because the parameter `field` was moved from above. Holding
    // its own copy also lets the lambda outlive this row when the vector copies it.
    row.storedText = [key = row.field](const DataFieldStorage& storage) -> std::string {
        if (!storage.HasKey(key)) return kNoKey;
        // Integers are stored as numbers and need GetInt. Text is quoted to match the column, so a
        // stored 6640aa00 compares as "6640aa00". Lists and objects are stored as JSON text
        // already and fall through to the last return unchanged.
        if constexpr (std::is_base_of_v<IntegerDataField, F>) return std::to_string(storage.GetInt(key));
        if constexpr (std::is_base_of_v<StringDataField, F>) return Quote(storage.GetString(key));
        return storage.GetString(key);
    };
    return row;
}

constexpr bool P = true;
constexpr bool M = false;  // in memory only

// The store's fields in registration order: what each reads on a first run, the value a run
// stores, what lands in storage, what the next start restores, and what RemoveAll leaves.
std::vector<Row> Table() {
    // Used twice: as the single object of CurrentExperiment and, wrapped in brackets, as the
    // one-item list of OfflineExperiment.
    const std::string experiment =
        R"({"_id":"6650a1f2c3b4d5e6f7a8b9c0","slug":"density-of-liquids","course":{"_id":"c1","name":"فیزیک"},)"
        R"("currentVersionData":{"title":"چگالی مایعات","images":["https://cdn.example.test/1.png"]},)"
        R"("rewards":{"missions":[{"type":"3d","coin":20,"time":300}],"report":{"coin":15}}})";
    // One mission object despite the plural name; CurrentMission takes it as it is and
    // OfflineMissions takes it in brackets.
    const std::string missions =
        R"({"id":"m1","experimentId":"6650a1f2c3b4d5e6f7a8b9c0","items":[{"type":"ar","coin":30,"completed":true}],)"
        R"("totalCoin":75,"createdAt":"2024-05-24T10:20:00.000Z"})";
    // First run and cleared are separate columns because they differ. A persistent integer starts
    // at 0 and a memory-only one at -1, yet both are -1 after RemoveAll; persistent text starts as
    // "" and memory-only text as null, yet both end as "". Lists read [] and objects null in
    // either case. The order of rows matters too, as the first test compares it with the
    // registration by position.
    return {
        // field                              P  first run  value                                   stored
        // restored  cleared
        Case<IsUserRegisterCompleted>("IsUserRegisterCompleted", P, "0", 1, "1", "1", "-1"),
        Case<CoinAmount>("CoinAmount", P, "0", 340, "340", "340", "-1"),
        Case<DownloadedExperiment>("DownloadedExperiment", P, "[]", Texts({"exp-1", "exp-2"}),
                                   R"(["exp-1","exp-2"])", R"(["exp-1","exp-2"])", "[]"),
        Case<PhoneNumber>("PhoneNumber", P, R"("")", std::string("09121234567"), R"("09121234567")",
                          R"("09121234567")", R"("")"),
        Case<UserId>("UserId", P, R"("")", std::string("664e99aa"), R"("664e99aa")", R"("664e99aa")",
                     R"("")"),
        Case<AccessToken>("AccessToken", P, R"("")", std::string("access-value-1"), R"("access-value-1")",
                          R"("access-value-1")", R"("")"),
        Case<RefreshToken>("RefreshToken", P, R"("")", std::string("refresh-value-1"), R"("refresh-value-1")",
                           R"("refresh-value-1")", R"("")"),
        Case<SelectedExperiment>("SelectedExperiment", M, "null", std::string("exp-1"), kNoKey, "null",
                                 R"("")"),
        Case<CurrentExperiment>("CurrentExperiment", M, "null", One<ExperimentModel>(experiment), kNoKey,
                                "null", "null"),
        Case<SelectedExperimentId>("SelectedExperimentId", M, "null", std::string("exp-1"), kNoKey, "null",
                                   R"("")"),
        Case<CanShowFeedBackPopup>("CanShowFeedBackPopup", M, "-1", 1, kNoKey, "-1", "-1"),
        Case<Degree>("Degree", P, R"("")", std::string("هفتم"), R"("هفتم")", R"("هفتم")", R"("")"),
        Case<CurrentMission>("CurrentMission", M, "null", One<RetrieveMissionModel>(missions), kNoKey, "null",
                             "null"),
        Case<IsExperimentStart>("IsExperimentStart", M, "-1", 1, kNoKey, "-1", "-1"),
        Case<UserLevel>("UserLevel", P, "0", 4, "4", "4", "-1"),
        Case<PermissionHave>("PermissionHave", P, "[]", Texts({"cameraApp", "notificationApp"}),
                             R"(["cameraApp","notificationApp"])", R"(["cameraApp","notificationApp"])",
                             "[]"),
        Case<OfflineExperiment>("OfflineExperiment", P, "[]", Many<ExperimentModel>("[" + experiment + "]"),
                                kAsSet, kAsSet, "[]"),
        Case<OfflineLesson>("OfflineLesson", P, "[]",
                            Many<ServerCourse>(R"([{"_id":"c1","name":"فیزیک","supportedDegrees":["هفتم"],)"
                                               R"("primaryColor":"1E88E5"}])"),
                            kAsSet, kAsSet, "[]"),
        Case<OfflineRoadMap>(
            "OfflineRoadMap", P, "[]",
            Many<RoadmapModel>(R"([{"id":"r1","title":"چگالی مایعات","lesson":["فیزیک"],)"
                               R"("CanDownloadRoadMap":true,"ExperimentId":"exp-1","progress":40}])"),
            kAsSet, kAsSet, "[]"),
        Case<OfflineStudyClosetItems>(
            "OfflineStudyClosetItems", P, "[]",
            Many<StudyClosetItemModel>(R"([{"id":"g1","name":"آتشفشان","cost":150,)"
                                       R"("filter":["زمین"],"isLock":true,"type":"video"}])"),
            kAsSet, kAsSet, "[]"),
        Case<OfflineMissions>("OfflineMissions", P, "[]", Many<RetrieveMissionModel>("[" + missions + "]"),
                              kAsSet, kAsSet, "[]"),
        Case<OfflineAllAchievement>(
            "OfflineAllAchievement", P, "null",
            One<FetchAchievementResponse>(
                R"({"badges":[{"displayName":"استاد","received":true,"id":"b1"}],"total":1})"),
            kAsSet, kAsSet, "null"),
        Case<OfflineUserAchievement>(
            "OfflineUserAchievement", P, "null",
            One<GetMyAchievementResponse>(R"({"badges":[{"id":"u1","badge":{"displayName":"استاد"}}]})"),
            kAsSet, kAsSet, "null"),
        Case<OfflineUserInfo>(
            "OfflineUserInfo", P, "null",
            One<UserProfileData>(R"({"Id":"664e99aa","name":"سارا","teachers":[{"name":"مریم"}],)"
                                 R"("WorldAccess":{"w1":true},"Schools":[{"_id":"s1"}]})"),
            kAsSet, kAsSet, "null"),
        Case<BoughtGanjeItems>("BoughtGanjeItems", P, "[]", Texts({"g1"}), R"(["g1"])", R"(["g1"])", "[]"),
        Case<QuestCompleteData>("QuestCompleteData", M, "null",
                                One<QuestResultModel>(R"({"IsCompleted":true,"CoinAmount":30})"), kNoKey,
                                "null", "null"),
        Case<RequestCache>(
            "RequestCache", P, "[]",
            Many<RequestCacheModel>(R"([{"url":"/experiments-v2/exp-1/1/mission/complete",)"
                                    R"("data":{"itemType":"3d"},"method":{"Method":"POST"}}])"),
            kAsSet, kAsSet, "[]"),
        Case<SentReportCache>("SentReportCache", P, "[]", Texts({"exp-1"}), R"(["exp-1"])", R"(["exp-1"])",
                              "[]"),
        Case<SentFeedBackCache>("SentFeedBackCache", P, "[]", Texts({"exp-2"}), R"(["exp-2"])",
                                R"(["exp-2"])", "[]"),
        Case<SchoolId>("SchoolId", P, R"("")", std::string("6640aa00"), R"("6640aa00")", R"("6640aa00")",
                       R"("")"),
        Case<City>("City", P, R"("")", std::string("اصفهان"), R"("اصفهان")", R"("اصفهان")", R"("")"),
        Case<AwardedBadgeData>(
            "AwardedBadgeData", M, "[]",
            Many<AwardedBadge>(R"([{"id":"a1","badge":{"id":"b1","displayName":"استاد"}}])"), kNoKey, "[]",
            "[]"),
        Case<Gender>("Gender", P, R"("")", std::string("female"), R"("female")", R"("female")", R"("")"),
        Case<WorldData>(
            "WorldData", M, "[]",
            Many<ExperienceItem>(R"([{"id":"w1","slug":"دنیای فیزیک","isSchool":true,)"
                                 R"("experimentsData":[{"id":"exp-1","unique_name":"Density"}]}])"),
            kNoKey, "[]", "[]"),
        Case<ActiveWorldIndex>("ActiveWorldIndex", M, "-1", 2, kNoKey, "-1", "-1"),
        Case<OpenApp>("OpenApp", M, "-1", 1, kNoKey, "-1", "-1"),
        Case<SelectedGanjehID>("SelectedGanjehID", M, "null", std::string("g1"), kNoKey, "null", R"("")"),
        Case<SelectedFilterGanjeh>("SelectedFilterGanjeh", M, "null", std::string("زمین"), kNoKey, "null",
                                   R"("")"),
    };
}

class DataFields : public ::testing::Test {
  protected:
    // What the next start of the app sees: a new store over the same data folder.
    std::unique_ptr<DataManager> Start() const {
        // The storage is opened anew on each call, so no storage object is shared between two
        // starts.
        return std::make_unique<DataManager>(
            RegisterDataFields(DataFieldStorage::InFolder(folder.Path())).GetData());
    }

    // GoogleTest builds a new fixture object for each test, so no test sees another's folder.
    // Stores created in a test body are destroyed before this member, so the folder outlasts them.
    engine::testing::TempDir folder;
};

TEST_F(DataFields, RegistrationFollowsTheTableWithEachKeyAndPersistence) {
    const auto rows = Table();
    // Fixes the size of the table itself: a new field needs a row at its registration position and
    // a higher count here.
    ASSERT_EQ(rows.size(), 38u);
    auto store = Start();
    // Has to be an ASSERT, because the loop below indexes both sequences with the same i.
    ASSERT_EQ(store->Fields().size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(store->Fields()[i]->GetKey(), rows[i].field) << "position " << i + 1;
        EXPECT_EQ(store->Fields()[i]->isPersistance, rows[i].persistent) << rows[i].field;
    }
}

TEST_F(DataFields, EveryFieldRestoresAcrossARestart) {
    const auto rows = Table();
    {
        // The inner block destroys this store before storage is examined, as closing the app
        // would.
        auto store = Start();
        // The whole table is read before the first set, so a first-run value can't be the effect
        // of setting another field.
        for (const Row& row : rows) EXPECT_EQ(row.show(*store), row.firstRun) << row.field << ": first run";
        for (const Row& row : rows) row.set(*store);
    }
    const auto storage = DataFieldStorage::InFolder(folder.Path());
    // Memory-only rows expect "-" here: their set must leave no key behind, not even an empty
    // value.
    for (const Row& row : rows) EXPECT_EQ(row.storedText(*storage), row.stored) << row.field << ": stored";

    // ActiveWorldIndex, set to 2 above, must be back at -1, while CoinAmount must still be 340.
    auto store = Start();
    for (const Row& row : rows) EXPECT_EQ(row.show(*store), row.restored) << row.field << ": restored";
}

TEST_F(DataFields, RemoveAllClearsEveryFieldAndTheNextStartReadsLikeAFirstRun) {
    const auto rows = Table();
    auto store = Start();
    for (const Row& row : rows) row.set(*store);
    // Copies the shared_ptr, not the list. RemoveAll must empty that list in place; if it gave the
    // field a new one, this holder would still have the old requests.
    auto queue = store->GetValue<RequestCache>().Value;  // as the offline queue keeps it

    store->RemoveAll();
    for (const Row& row : rows) EXPECT_EQ(row.show(*store), row.cleared) << row.field << ": after RemoveAll";
    EXPECT_TRUE(queue->empty()) << "a list taken before RemoveAll is emptied";
    const auto storage = DataFieldStorage::InFolder(folder.Path());
    // The keys must be gone, not overwritten with the cleared values.
    for (const Row& row : rows) EXPECT_FALSE(storage->HasKey(row.field)) << row.field << ": key left behind";

    // The new manager is built before the assignment frees the old one. CoinAmount shows the
    // difference between the two states: -1 right after RemoveAll, 0 on this start.
    store = Start();
    for (const Row& row : rows) EXPECT_EQ(row.show(*store), row.firstRun) << row.field << ": next start";
}

TEST_F(DataFields, TokensStayOutOfThePreferenceFileAndTheLog) {
    // Starts before the first store opens and stays active through the restart below, so writing
    // and reading the tokens are both covered by the log checks at the end.
    engine::LogCapture log;
    {
        auto store = Start();
        for (const Row& row : Table()) row.set(*store);
    }
    const std::string bytes = engine::testing::FolderBytes(folder.Path());
    EXPECT_EQ(bytes.find("access-value-1"), std::string::npos);
    EXPECT_EQ(bytes.find("refresh-value-1"), std::string::npos);
    // The control for the two searches above, which would also pass if nothing had been written.
    EXPECT_NE(bytes.find("09121234567"), std::string::npos) << "plain fields do reach the preference file";
    // Shows that the token was kept and not simply dropped; it comes back although its text is not
    // in the folder's bytes.
    EXPECT_EQ(Start()->GetValue<RefreshToken>().Text(), "refresh-value-1");
    EXPECT_FALSE(log.Contains("access-value-1"));
    EXPECT_FALSE(log.Contains("refresh-value-1"));
}

TEST_F(DataFields, TextIntoAnIntegerFieldIsStoredAsTheNumber) {
    // Hides the Case template inside this test.
    struct Case {
        std::string text;
        int expected;
    };
    // Each round opens the same folder, which still holds the number of the round before. Since
    // 12, -3 and 40 differ, a write that failed to replace the old number would show. The last
    // text also shows that surrounding spaces are accepted.
    for (const Case& c : {Case{"12", 12}, Case{"-3", -3}, Case{" 40 ", 40}}) {
        auto store = Start();
        store->SetValue<CoinAmount>(c.text);
        EXPECT_EQ(store->GetValue<CoinAmount>().Value, c.expected) << c.text;
        EXPECT_EQ(Start()->GetValue<CoinAmount>().Value, c.expected) << c.text << " after a restart";
    }
    auto store = Start();
    // The folder holds 40 from the loop, so 12 is set as a known starting point for the refused
    // texts.
    store->SetValue<CoinAmount>("12");
    for (const char* text : {"twelve", "12.5", ""}) {
        // The text must be an integer as a whole. With 12 already in the field, it is the
        // exception that tells a refused "12.5" from one cut down to 12.
        EXPECT_THROW(store->SetValue<CoinAmount>(std::string(text)), std::invalid_argument) << text;
        EXPECT_EQ(store->GetValue<CoinAmount>().Value, 12) << "a refused text changes nothing: " << text;
    }
    EXPECT_EQ(Start()->GetValue<CoinAmount>().Value, 12) << "and writes nothing";
}

TEST_F(DataFields, OfflineMissionsTakenChangedAndSetBackRestoreWithTheirWireNames) {
    auto store = Start();
    // On a first run this is an empty list and not null, so it can be appended to directly. The
    // pointer leads to the field's own list, not to a copy.
    auto missions = store->GetValue<OfflineMissions>().Value;
    missions->push_back(JsonModel::Parse<RetrieveMissionModel>(
        R"({"id":"m1","experimentId":"exp-1","version":2,"items":[{"type":"3d","coin":20,"diamond":1,"time":300}],)"
        R"("totalCoin":20,"totalDiamond":1,"totalTime":300,"commentCoin":5,"createdAt":"2024-05-24T10:20:00.000Z",)"
        R"("updatedAt":"2024-05-25T10:20:00.000Z"})"));
    store->SetValue<OfflineMissions>(missions);
    const auto storage = DataFieldStorage::InFolder(folder.Path());
    // Taken after the first SetValue, so it holds the mission without the change made next.
    const std::string before = storage->GetString("OfflineMissions");

    // Alters the field's value in memory through the shared list; storage follows at the next
    // SetValue.
    missions->front().Items.front().Completed = true;
    EXPECT_EQ(DataFieldStorage::InFolder(folder.Path())->GetString("OfflineMissions"), before)
        << "changing the list alone writes nothing";
    store->SetValue<OfflineMissions>(missions);
    // Compares the shared pointers, not the contents.
    EXPECT_EQ(store->GetValue<OfflineMissions>().Value, missions)
        << "the field keeps the very list it was given";

    const auto stored =
        JsonModel::ParseText(DataFieldStorage::InFolder(folder.Path())->GetString("OfflineMissions"));
    ASSERT_TRUE(stored.is_array());
    ASSERT_EQ(stored.size(), 1u);
    std::vector<std::string> names;
    for (const auto& [name, value] : stored[0].items()) names.push_back(name);
    // The vectors are compared in order, so a renamed, missing, extra or moved name fails.
    EXPECT_EQ(names,
              (std::vector<std::string>{"id", "experimentId", "version", "items", "totalCoin", "totalDiamond",
                                        "totalTime", "commentCoin", "createdAt", "updatedAt"}));
    std::vector<std::string> itemNames;
    for (const auto& [name, value] : stored[0]["items"][0].items()) itemNames.push_back(name);
    // The parsed item had no "completed"; the name comes from the model, and its value true is the
    // change that the second SetValue wrote.
    EXPECT_EQ(itemNames, (std::vector<std::string>{"type", "coin", "diamond", "time", "completed"}));
    EXPECT_EQ(stored[0]["items"][0]["completed"], true);

    auto restored = Start()->GetValue<OfflineMissions>().Value;
    ASSERT_EQ(restored->size(), 1u);
    // The restored list is another object, so the two are compared by their JSON text instead of
    // by pointer.
    EXPECT_EQ(JsonModel::Write(*restored), JsonModel::Write(*missions));
    EXPECT_TRUE(restored->front().Items.front().Completed);
    EXPECT_EQ(restored->front().UpdatedAt, "2024-05-25T10:20:00.000Z");
}

TEST_F(DataFields, AnUnreadableStoredValueStartsOnlyThatFieldCleared) {
    {
        auto store = Start();
        store->SetValue<CoinAmount>(340);
        // No SetValue follows, so the last check depends on the added item being saved without
        // one.
        store->GetValue<SentReportCache>().AddItem("exp-1");
    }
    {
        // Writes past the fields, straight into the preferences of the same folder. The blocks
        // keep the users of the folder apart: the first store is gone before this one opens, and
        // this one is gone before the restart.
        engine::PreferenceStore preferences(folder.Path());
        // Two kinds of damage: here the JSON is valid but is an object where the field needs a
        // list; the next value breaks off in the middle of an object and can't be parsed at all.
        preferences.SetString("OfflineRoadMap", R"({"id": "not a list"})");
        preferences.SetString("OfflineUserInfo", "{\"Id\":");
    }
    // Must exist before Start(), since the warnings counted below come from restoring the fields.
    engine::LogCapture log;
    auto store = Start();
    // Cleared means something different for each kind: a list field still has a list, now empty,
    // while an object field holds null.
    EXPECT_TRUE(store->GetValue<OfflineRoadMap>().Value->empty());
    EXPECT_EQ(store->GetValue<OfflineUserInfo>().Value, nullptr);
    // Exactly one warning naming the field is expected, so a silent reset fails as well as a
    // repeated message.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "OfflineRoadMap"), 1u);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "OfflineUserInfo"), 1u);
    EXPECT_EQ(store->GetValue<CoinAmount>().Value, 340) << "the other fields restore as usual";
    EXPECT_EQ(*store->GetValue<SentReportCache>().Value, std::vector<std::string>{"exp-1"});
}

}  // namespace
}  // namespace lab
