/*
 * Checks how assets are loaded by path, shared, looked up and reported when broken, using JSON and
 * text files written into a temporary folder. The fixture registers three asset types, makes that
 * folder the database root and writes two objectives and a quest that refers to them; the tests
 * add further files before loading. The database and the type registry are shared by the whole
 * process, so a test that needs a clean start calls ResetProcessState and then SetUp, in that
 * order, to register the types and set the root again.
 */
#include "engine/serial/asset_database.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/process_state.h"
#include "engine/serial/type_registry.h"
#include "engine/testing/test_support.h"

namespace engine {
namespace {

// Registered under "ObjectiveID", which is the spelling documents must use in "type" and the one
// error messages show, not the C++ name.
struct ObjectiveId : DataAsset {
    std::string ID;
    static void Describe(Fields<ObjectiveId>& f) { f.Field("ID", &ObjectiveId::ID); }
};

struct Quest : DataAsset {
    std::string title;
    // In a document each entry is a path string. Loading turns it into a pointer to the shared
    // asset, so two mentions of one path compare equal as pointers.
    std::vector<std::shared_ptr<ObjectiveId>> objectives;
    std::shared_ptr<ObjectiveId> first;
    static void Describe(Fields<Quest>& f) {
        f.Field("title", &Quest::title);
        f.Field("objectives", &Quest::objectives);
        f.Field("first", &Quest::first);
    }
};

struct Lesson : DataAsset {
    std::shared_ptr<TextAsset> notes;
    static void Describe(Fields<Lesson>& f) { f.Field("notes", &Lesson::notes); }
};

// A model read from a server body may also name an asset.
struct QuestPick {
    std::shared_ptr<Quest> quest;
    static void Describe(Fields<QuestPick>& f) { f.Field("quest", &QuestPick::quest); }
};

class AssetDatabaseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto& registry = TypeRegistry::Get();
        // Types have to be registered before the first load, since a document's "type" is looked
        // up by its registered name.
        RegisterSerialTypes(registry);
        registry.RegisterAsset<ObjectiveId>("ObjectiveID");
        registry.RegisterAsset<Quest>("QuestSO");
        registry.RegisterAsset<Lesson>("Lesson");
        AssetDatabase::Get().SetRoot(dir.Path());
        Write("objectives/A", R"({"type":"ObjectiveID","fields":{"ID":"a"}})");
        // The key here is "id" while the field is described as "ID". OnePathIsOneObjectEverywhere
        // expects "b" from it, so field names must match in any case.
        Write("objectives/B", R"({"type":"ObjectiveID","fields":{"id":"b"}})");
        Write("quests/Quest 1", R"({"type":"QuestSO","fields":{"title":"q","objectives":["objectives/A",
              "objectives/B"],"first":"objectives/A"}})");
    }

    void Write(const std::string& path, const std::string& text, const std::string& extension = ".json") {
        auto file = dir / (path + extension);
        // An ofstream does not create folders, so the parents of a path such as "quests/Quest 1"
        // are made first.
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the caller goes on to load it.
        std::ofstream(file) << text;
    }

    testing::TempDir dir;
};

TEST_F(AssetDatabaseTest, OnePathIsOneObjectEverywhere) {
    auto& database = AssetDatabase::Get();
    auto quest = database.Load<Quest>("quests/Quest 1");
    ASSERT_EQ(quest->objectives.size(), 2u);
    // Compares pointers, not contents: both mentions of "objectives/A" must give the same object.
    EXPECT_EQ(quest->objectives[0], quest->first);
    EXPECT_EQ(quest->objectives[0], database.Load<ObjectiveId>("objectives/A"));
    EXPECT_EQ(quest->objectives[1]->ID, "b");
    EXPECT_EQ(quest->name(), "Quest 1");
    EXPECT_EQ(quest->path(), "quests/Quest 1");

    // Changes the object in memory while the file still says "q". The next load must return this
    // same object rather than read the file again.
    quest->title = "changed at run time";
    EXPECT_EQ(database.Load<Quest>("quests/Quest 1")->title, "changed at run time");
    EXPECT_EQ(JsonModel::Parse<QuestPick>(R"({"quest":"quests/Quest 1"})").quest, quest);
    // Writing a model gives back the asset's path, not its contents, so parse and write
    // round-trip.
    EXPECT_EQ(JsonModel::Write(QuestPick{quest}), R"({"quest":"quests/Quest 1"})");
}

TEST_F(AssetDatabaseTest, CodeBuiltAssetsAreFoundByPath) {
    auto made = std::make_shared<ObjectiveId>();
    // No file exists for this path; the database has to answer from what was added. The name comes
    // from the last part of the path, here "Made".
    AssetDatabase::Get().Add("objectives/Made", made);
    Write("quests/Uses", R"({"type":"QuestSO","fields":{"first":"objectives/Made"}})");
    EXPECT_EQ(AssetDatabase::Get().Load<Quest>("quests/Uses")->first, made);
    EXPECT_EQ(made->name(), "Made");
}

// One broken document and the error it must give. An empty field means the error belongs to the
// document as a whole, and a null message leaves the reason unchecked.
struct AssetErrorCase {
    const char* reason;
    const char* text;  // written as quests/Bad
    const char* field;
    const char* message;
};

TEST_F(AssetDatabaseTest, ErrorsNameDocumentAndFieldAndLeaveNothingLoaded) {
    const std::vector<AssetErrorCase> cases = {
        {"unknown type", R"({"type":"Nope"})", "type", "unknown type \"Nope\""},
        {"unknown field", R"({"type":"QuestSO","fields":{"titel":"x"}})", "titel", "unknown field"},
        {"structural mismatch", R"({"type":"QuestSO","fields":{"objectives":{}}})", "objectives",
         "expected a list, got an object"},
        {"missing asset after a good one",
         R"({"type":"QuestSO","fields":{"objectives":["objectives/A","objectives/Z"]}})", "objectives[1]",
         "unknown asset \"objectives/Z\""},
        {"asset of another type", R"({"type":"QuestSO","fields":{"first":"quests/Quest 1"}})", "first",
         "asset \"quests/Quest 1\" is of type QuestSO, not ObjectiveID"},
        {"path that leaves the folder", R"({"type":"QuestSO","fields":{"first":"../outside"}})", "first",
         "\"../outside\" is not a plain asset path"},
        {"unknown top-level member", R"({"type":"QuestSO","feilds":{}})", "feilds", "unknown member"},
        {"not JSON", R"({"type":)", "", nullptr},
    };
    for (const AssetErrorCase& c : cases) {
        SCOPED_TRACE(c.reason);
        // Starts each case with nothing loaded, so that the Find checks below can't be upset by an
        // earlier case. SetUp then rewrites the same files.
        ResetProcessState();
        SetUp();
        Write("quests/Bad", c.text);
        try {
            AssetDatabase::Get().Load("quests/Bad");
            // Records the failure and carries on with the next case, where FAIL would leave the
            // test.
            ADD_FAILURE() << "loaded";
        } catch (const DocumentError& e) {
            EXPECT_EQ(e.document(), "quests/Bad");
            EXPECT_EQ(e.field(), c.field);
            if (c.message != nullptr) {
                EXPECT_EQ(e.reason(), c.message);
            }
        }
        EXPECT_EQ(AssetDatabase::Get().Find("quests/Bad"), nullptr);
        // This asset has a valid file, so null shows that Find reports loaded assets without
        // loading them. In the "missing asset after a good one" case, objectives[0] resolves
        // before objectives[1] fails, and that first asset must be dropped as well.
        EXPECT_EQ(AssetDatabase::Get().Find("objectives/A"), nullptr)
            << "loaded on behalf of the failed asset";
    }
}

TEST_F(AssetDatabaseTest, NestedFailureNamesBothDocuments) {
    Write("objectives/Broken", R"({"type":"ObjectiveID","fields":{"ID":[]}})");
    Write("quests/Q", R"({"type":"QuestSO","fields":{"first":"objectives/Broken"}})");
    try {
        AssetDatabase::Get().Load("quests/Q");
        FAIL();
    } catch (const DocumentError& e) {
        EXPECT_EQ(e.document(), "quests/Q");
        EXPECT_EQ(e.field(), "first");
        // The outer error keeps its own document and field; the inner document and field survive
        // only inside the reason text.
        EXPECT_NE(e.reason().find("document \"objectives/Broken\", field \"ID\": expected text, got a list"),
                  std::string::npos)
            << e.reason();
    }
}

TEST_F(AssetDatabaseTest, ResourcesLoadByNameFromTheBuiltInFolder) {
    Write("color setting/color container", R"({"type":"ObjectiveID","fields":{"ID":"c"}})");
    Write("typeFilters", R"({"types":[{"Id":1,"Name":"کلی"}]})");
    EXPECT_EQ(Resources::Load<ObjectiveId>("color setting/color container")->ID, "c");
    // Asked for as a TextAsset, a .json file gives its raw text, so it needs no "type" member.
    EXPECT_EQ(Resources::Load<TextAsset>("typeFilters")->text, R"({"types":[{"Id":1,"Name":"کلی"}]})");
    // A missing file, an asset of another type and a path outside the folder all give null. A
    // document that exists but can't be read throws instead, as "broken" shows below.
    EXPECT_EQ(Resources::Load<ObjectiveId>("missing"), nullptr);
    EXPECT_EQ(Resources::Load<Quest>("objectives/A"), nullptr) << "another type";
    EXPECT_EQ(Resources::Load<ObjectiveId>("../objectives/A"), nullptr);
    EXPECT_EQ(Resources::Load<ObjectiveId>("/etc/passwd"), nullptr);
    Write("broken", R"({"type":"ObjectiveID","fields":{"ID":{}}})");
    EXPECT_THROW(Resources::Load<ObjectiveId>("broken"), DocumentError);
}

TEST_F(AssetDatabaseTest, TextAssetsAreNamedLikeAnyOther) {
    Write("lessons/notes", "plain text, not JSON", ".txt");
    // The reference leaves out the extension, so "lessons/notes" has to find the .txt file.
    Write("lessons/L1", R"({"type":"Lesson","fields":{"notes":"lessons/notes"}})");
    auto lesson = AssetDatabase::Get().Load<Lesson>("lessons/L1");
    ASSERT_NE(lesson->notes, nullptr);
    EXPECT_EQ(lesson->notes->text, "plain text, not JSON");
    EXPECT_EQ(lesson->notes, Resources::Load<TextAsset>("lessons/notes"));
    EXPECT_EQ(Resources::Load<ObjectiveId>("lessons/notes"), nullptr) << "a text file is no asset document";
}

TEST_F(AssetDatabaseTest, ContentFoldersComeBeforeTheBuiltInOne) {
    testing::TempDir content;
    std::filesystem::create_directories(content / "objectives");
    std::ofstream(content / "objectives/A.json")
        << R"({"type":"ObjectiveID","fields":{"ID":"from content"}})";
    std::ofstream(content / "objectives/C.json") << R"({"type":"ObjectiveID","fields":{"ID":"c"}})";
    AssetDatabase::Get().AddSearchRoot(content.Path());
    EXPECT_EQ(AssetDatabase::Get().Load<ObjectiveId>("objectives/A")->ID, "from content");
    // The content folder has no "objectives/B", so the search falls through to the built-in
    // folder.
    EXPECT_EQ(AssetDatabase::Get().Load<ObjectiveId>("objectives/B")->ID, "b");
    AssetDatabase::Get().RemoveSearchRoot(content.Path());
    // "objectives/C" was not loaded while its folder was searched; otherwise the loaded asset
    // could answer here and hide the removal.
    EXPECT_THROW(AssetDatabase::Get().Load("objectives/C"), DocumentError);
}

TEST_F(AssetDatabaseTest, PlainPaths) {
    // Spaces and dots within a name are allowed; what is refused below is empty, "." and ".."
    // segments, a leading or trailing slash, and backslashes.
    for (const char* good : {"a", "a/b", "color setting/color container", "x.y/z"}) {
        EXPECT_TRUE(AssetDatabase::IsPlainPath(good)) << good;
    }
    for (const char* bad : {"", "/a", "a/", "a//b", "./a", "a/../b", "..", "a\\b"}) {
        EXPECT_FALSE(AssetDatabase::IsPlainPath(bad)) << bad;
    }
}

TEST_F(AssetDatabaseTest, ResetGivesFreshAssets) {
    // Holding this pointer across the reset keeps the old asset's memory in use, so the new asset
    // can't land on the same address and make the comparison fail by chance.
    auto before = AssetDatabase::Get().Load("objectives/A");
    ResetProcessState();
    SetUp();
    auto after = AssetDatabase::Get().Load("objectives/A");
    EXPECT_NE(before, after);
}

}  // namespace
}  // namespace engine
