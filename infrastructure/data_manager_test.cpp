/*
 * Exercises the typed store against a real temporary folder. A test sets fields through the
 * manager, builds a second store over the same folder with Start, and checks which values came
 * back and in what form. The field classes differ in value kind and in the flag that makes Start
 * restore them, so the same steps show persistent and in-memory behaviour side by side. Further
 * cases cover clearing, conversion, unregistered classes, text that must stay out of the folder
 * and the log, and stored text that cannot be parsed.
 */
#include "infrastructure/data_manager.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/log.h"
#include "engine/storage/preference_store.h"
#include "engine/testing/test_support.h"

namespace lab {
namespace {

// totalCoin is described as an int, so stored JSON with an array in its place fails to parse;
// AStoredValueThatNoLongerParsesStartsCleared depends on that.
struct Mission {
    std::string experimentId;
    int totalCoin = 0;
    static void Describe(engine::Fields<Mission>& f) {
        f.Field("experimentId", &Mission::experimentId);
        f.Field("totalCoin", &Mission::totalCoin);
    }
};

using StoragePtr = std::shared_ptr<DataFieldStorage>;

// Field classes of the shapes the app's store holds; the class name is the preference key.
class CoinAmount : public IntegerDataField {
  public:
    // The flag true makes Start restore the field; its value outlives the store that set it.
    explicit CoinAmount(StoragePtr s) : IntegerDataField(true, std::move(s)) {}
};
class ActiveWorldIndex : public IntegerDataField {
  public:
    // The flag false keeps the value in memory: after a 2 is set, the next store is back at -1.
    explicit ActiveWorldIndex(StoragePtr s) : IntegerDataField(false, std::move(s)) {}
};
class PhoneNumber : public StringDataField {
  public:
    explicit PhoneNumber(StoragePtr s) : StringDataField(true, std::move(s)) {}
};
class SelectedExperimentId : public StringDataField {
  public:
    explicit SelectedExperimentId(StoragePtr s) : StringDataField(false, std::move(s)) {}
};
// Built with the same arguments as PhoneNumber, yet its value must not be readable in the folder
// while a phone number is. Nothing but the class itself tells the two apart.
class AccessToken : public StringDataField {
  public:
    explicit AccessToken(StoragePtr s) : StringDataField(true, std::move(s)) {}
};
class CurrentMission : public ClassDataField<Mission> {
  public:
    explicit CurrentMission(StoragePtr s) : ClassDataField(true, std::move(s)) {}
};
class DownloadedExperiment : public ListDateField<std::string> {
  public:
    explicit DownloadedExperiment(StoragePtr s) : ListDateField(true, std::move(s)) {}
};
class OfflineMissions : public ListDateField<Mission> {
  public:
    explicit OfflineMissions(StoragePtr s) : ListDateField(true, std::move(s)) {}
};
// Deliberately absent from the list in Start, so that lookups of it fail. The expected exception
// text contains this class name, so the two change together.
class NotRegistered : public IntegerDataField {
  public:
    explicit NotRegistered(StoragePtr s) : IntegerDataField(true, std::move(s)) {}
};

// GoogleTest builds a new fixture for each test, so each one begins with its own folder and no
// values from another test.
class DataStore : public ::testing::Test {
  protected:
    // A fresh store over the same folder: what the next start of the app sees.
    std::unique_ptr<DataManager> Start() {
        manager.reset();
        // One storage object is shared by all the fields of this store.
        auto storage = DataFieldStorage::InFolder(folder.Path());
        std::vector<std::unique_ptr<DataField>> fields;
        fields.push_back(std::make_unique<CoinAmount>(storage));
        fields.push_back(std::make_unique<ActiveWorldIndex>(storage));
        fields.push_back(std::make_unique<PhoneNumber>(storage));
        fields.push_back(std::make_unique<SelectedExperimentId>(storage));
        fields.push_back(std::make_unique<AccessToken>(storage));
        fields.push_back(std::make_unique<CurrentMission>(storage));
        fields.push_back(std::make_unique<DownloadedExperiment>(storage));
        fields.push_back(std::make_unique<OfflineMissions>(storage));
        // The manager's constructor only takes the fields over and restores nothing, so saved
        // values have to be loaded here. In-memory fields are passed over and keep the value their
        // constructor gave them.
        for (auto& field : fields)
            if (field->isPersistance) field->RestorData();
        return std::make_unique<DataManager>(std::move(fields));
    }

    engine::testing::TempDir folder;
    std::unique_ptr<DataManager> manager;
};

TEST_F(DataStore, FieldsStartRestoreAndClearAsTheirKindSays) {
    auto store = Start();
    // First run.
    EXPECT_EQ(store->GetValue<CoinAmount>().Value, 0) << "persistent integer without a key";
    // An integer that is not persistent starts at -1, so it can be told from a persistent one
    // without a key, which starts at 0.
    EXPECT_EQ(store->GetValue<ActiveWorldIndex>().Value, -1) << "in-memory integer";
    EXPECT_EQ(store->GetValue<PhoneNumber>().Value, std::optional<std::string>("")) << "persistent text";
    EXPECT_EQ(store->GetValue<SelectedExperimentId>().Value, std::nullopt) << "in-memory text";
    EXPECT_EQ(store->GetValue<CurrentMission>().Value, nullptr);
    EXPECT_TRUE(store->GetValue<OfflineMissions>().Value->empty());

    store->SetValue<CoinAmount>(120);
    store->SetValue<ActiveWorldIndex>(2);
    // A literal picks the array overload of SetValue, which hands the field a string_view instead
    // of a char array.
    store->SetValue<PhoneNumber>("09120000000");
    store->SetValue<SelectedExperimentId>("exp-1");
    store->SetValue<AccessToken>("secret-access-value");
    store->SetValue<CurrentMission>(std::make_shared<Mission>(Mission{"exp-1", 30}));
    // AddItem saves by itself: the item is back after the restart with no SetValue call.
    store->GetValue<DownloadedExperiment>().AddItem("exp-1");
    auto missions = store->GetValue<OfflineMissions>().Value;
    missions->push_back(Mission{"exp-2", 45});  // changed in place: nothing written yet
    // Handing the same list back is what saves the change made through the pointer.
    store->SetValue<OfflineMissions>(missions);

    // The old store is destroyed only after Start has returned, so the values restored here cannot
    // depend on anything its destructor does.
    store = Start();  // restart
    EXPECT_EQ(store->GetValue<CoinAmount>().Value, 120);
    EXPECT_EQ(store->GetValue<ActiveWorldIndex>().Value, -1);
    EXPECT_EQ(store->GetValue<PhoneNumber>().Text(), "09120000000");
    EXPECT_EQ(store->GetValue<SelectedExperimentId>().Value, std::nullopt);
    EXPECT_EQ(store->GetValue<AccessToken>().Text(), "secret-access-value");
    ASSERT_NE(store->GetValue<CurrentMission>().Value, nullptr);
    EXPECT_EQ(store->GetValue<CurrentMission>().Value->totalCoin, 30);
    EXPECT_EQ(*store->GetValue<DownloadedExperiment>().Value, std::vector<std::string>{"exp-1"});
    // ASSERT stops the test on a wrong size, because front() on an empty list is undefined
    // behaviour.
    ASSERT_EQ(store->GetValue<OfflineMissions>().Value->size(), 1u);
    EXPECT_EQ(store->GetValue<OfflineMissions>().Value->front().experimentId, "exp-2");
}

// Clearing must reach objects that others already hold, not just the fields' own pointers, so the
// test keeps a mission and a list from before the clear and looks at them again afterwards.
TEST_F(DataStore, RemoveAllClearsInPlaceNotifiesAndTheNextStartRestoresEmpty) {
    auto store = Start();
    store->SetValue<CoinAmount>(5);
    store->SetValue<PhoneNumber>("0912");
    store->SetValue<AccessToken>("token-value");
    auto mission = std::make_shared<Mission>(Mission{"exp-1", 30});
    store->SetValue<CurrentMission>(mission);
    auto downloaded = store->GetValue<DownloadedExperiment>().Value;  // a service keeps this list
    downloaded->push_back("exp-1");
    store->SetValue<DownloadedExperiment>(downloaded);
    int cleared = 0;
    store->SubscribeStoreCleared([&] { ++cleared; });

    store->RemoveAll();
    EXPECT_EQ(cleared, 1);
    // The integer goes from 5 to -1 when cleared, but the next start reads 0, the same as on a
    // first run.
    EXPECT_EQ(store->GetValue<CoinAmount>().Value, -1);
    EXPECT_EQ(store->GetValue<PhoneNumber>().Value, std::optional<std::string>(""));
    EXPECT_EQ(store->GetValue<CurrentMission>().Value, nullptr);
    // The field lets go of the mission and also resets the object itself, so both the null field
    // and the blank id are checked.
    EXPECT_EQ(mission->experimentId, "") << "a holder of the object sees it reset";
    EXPECT_TRUE(downloaded->empty()) << "the list a service took is emptied, not replaced";
    // Compares pointers, not contents: the field must still hold the very list that was taken from
    // it earlier.
    EXPECT_EQ(store->GetValue<DownloadedExperiment>().Value, downloaded);

    store = Start();
    EXPECT_EQ(store->GetValue<CoinAmount>().Value, 0);
    EXPECT_EQ(store->GetValue<PhoneNumber>().Text(), "");
    EXPECT_EQ(store->GetValue<AccessToken>().Text(), "");
    EXPECT_TRUE(store->GetValue<DownloadedExperiment>().Value->empty());
}

TEST_F(DataStore, SetValueConvertsWhereTheKindAllows) {
    auto store = Start();
    // Arrives as text through the array overload and is parsed to the number 12.
    store->SetValue<CoinAmount>("12");
    EXPECT_EQ(store->GetValue<CoinAmount>().Value, 12);
    store->SetValue<CoinAmount>(true);
    EXPECT_EQ(store->GetValue<CoinAmount>().Value, 1);
    store->SetValue<CoinAmount>(2.5);
    EXPECT_EQ(store->GetValue<CoinAmount>().Value, 2) << "half to even";
    // Text that is not a number throws to the caller, whereas the mission field below takes a
    // wrong type without throwing and reads null.
    EXPECT_THROW(store->SetValue<CoinAmount>("twelve"), std::invalid_argument);
    // Null given to a persistent text field becomes an empty string, not an absent value.
    store->SetValue<PhoneNumber>(nullptr);
    EXPECT_EQ(store->GetValue<PhoneNumber>().Value, std::optional<std::string>(""));
    store->SetValue<PhoneNumber>(42);
    EXPECT_EQ(store->GetValue<PhoneNumber>().Text(), "42");
    store->SetValue<CurrentMission>(std::string("not a mission"));
    EXPECT_EQ(store->GetValue<CurrentMission>().Value, nullptr);

    // A model given by value is stored as a copy, persisted like one given by pointer.
    Mission byValue{"exp-2", 40};
    store->SetValue<CurrentMission>(byValue);
    // Changing the original afterwards shows that the field has its own copy: it still reads 40,
    // not 0.
    byValue.totalCoin = 0;
    ASSERT_NE(store->GetValue<CurrentMission>().Value, nullptr);
    EXPECT_EQ(store->GetValue<CurrentMission>().Value->totalCoin, 40);
    store = Start();
    ASSERT_NE(store->GetValue<CurrentMission>().Value, nullptr);
    EXPECT_EQ(store->GetValue<CurrentMission>().Value->experimentId, "exp-2");
}

TEST_F(DataStore, UnregisteredFieldFailsWithTheExactMessage) {
    auto store = Start();
    try {
        store->GetValue<NotRegistered>();
        // FAIL leaves the test at once, so a lookup that does not throw cannot pass unnoticed.
        FAIL() << "expected DataFieldNotFound";
    } catch (const DataFieldNotFound& error) {
        // The comparison is exact, including the trailing space in the message.
        EXPECT_STREQ(error.what(), "data field with type NotRegistered is not exist ");
    }
    try {
        // SetValue finds its field through GetValue, so it fails with the same exception and text.
        store->SetValue<NotRegistered>(1);
        FAIL() << "expected DataFieldNotFound";
    } catch (const DataFieldNotFound& error) {
        EXPECT_STREQ(error.what(), "data field with type NotRegistered is not exist ");
    }
    // HasValue and RemoveValue answer false for an unregistered class instead of throwing, so
    // callers can probe with them.
    EXPECT_FALSE(store->HasValue<NotRegistered>());
    EXPECT_FALSE(store->RemoveValue<NotRegistered>());
    EXPECT_TRUE(store->HasValue<CoinAmount>());
    // True means that the field is registered; nothing had been set in it here.
    EXPECT_TRUE(store->RemoveValue<CoinAmount>());
}

TEST_F(DataStore, TokensReachNeitherThePreferenceFileNorTheLog) {
    // Capturing begins before the store is built, so the log of the restore and of the writes is
    // covered.
    engine::LogCapture log;
    {
        // The inner scope ends the store before the folder is read, so the search also covers
        // anything written as it closes.
        auto store = Start();
        store->SetValue<AccessToken>("very-secret-access-token");
        store->SetValue<PhoneNumber>("0912");
    }
    EXPECT_EQ(engine::testing::FolderBytes(folder.Path()).find("very-secret-access-token"),
              std::string::npos);
    // Guards the check above: finding the phone number proves that the folder was written and that
    // the search can find plain text.
    EXPECT_NE(engine::testing::FolderBytes(folder.Path()).find("0912"), std::string::npos)
        << "plain fields do land in the folder";
    EXPECT_FALSE(log.Contains("very-secret-access-token"));
    // The token still has to come back whole, so simply not saving it would fail here.
    EXPECT_EQ(Start()->GetValue<AccessToken>().Text(), "very-secret-access-token");
}

TEST_F(DataStore, AStoredValueThatNoLongerParsesStartsCleared) {
    {
        // The scope closes this store before Start opens the same folder. The keys are the class
        // names of the fields that will read them.
        engine::PreferenceStore preferences(folder.Path());
        // Valid JSON with the wrong shape, an array where an int belongs; the next value is not
        // JSON at all. Both must lead to a cleared field.
        preferences.SetString("CurrentMission", "{\"totalCoin\": [1, 2]}");
        preferences.SetString("OfflineMissions", "not json");
    }
    engine::LogCapture log;
    auto store = Start();
    EXPECT_EQ(store->GetValue<CurrentMission>().Value, nullptr);
    EXPECT_TRUE(store->GetValue<OfflineMissions>().Value->empty());
    // One warning naming the key is expected for each bad value, so a failed restore is neither
    // silent nor logged twice.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "CurrentMission"), 1u);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "OfflineMissions"), 1u);
}

// Null and empty are different states for a list: a first run gives an empty list, while a stored
// null must come back as null and not turn into an empty one.
TEST_F(DataStore, NullListIsStoredAndRestoredAsNull) {
    auto store = Start();
    store->SetValue<OfflineMissions>(nullptr);
    EXPECT_EQ(store->GetValue<OfflineMissions>().Value, nullptr);
    store = Start();
    EXPECT_EQ(store->GetValue<OfflineMissions>().Value, nullptr);
}

}  // namespace
}  // namespace lab
