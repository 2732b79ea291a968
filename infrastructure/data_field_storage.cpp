/*
 * Routes each keyed read, write and delete to one of two engine stores. String access, existence
 * checks and deletes ask TokenStore::IsTokenKey on each call, so a value is found again because
 * its write and its read choose the same store. Number access skips that test and goes straight to
 * the preferences. Both factories pass their stores to the constructor, and the object keeps
 * shared pointers to them but no values of its own.
 */
#include "infrastructure/data_field_storage.h"

#include "engine/storage/preference_store.h"
#include "engine/storage/token_store.h"

namespace lab {

DataFieldStorage::DataFieldStorage(std::shared_ptr<engine::PreferenceStore> preferences,
                                   std::shared_ptr<engine::TokenStore> tokens)
    : _preferences(std::move(preferences)), _tokens(std::move(tokens)) {}

std::shared_ptr<DataFieldStorage> DataFieldStorage::Default() {
    // The default stores live for the process; the pointers only borrow them.
    auto preferences =
        std::shared_ptr<engine::PreferenceStore>(&engine::PreferenceStore::Default(), [](auto*) {});
    // With the ordinary deleter, the last shared_ptr to go would delete a store this class does
    // not own.
    auto tokens = std::shared_ptr<engine::TokenStore>(&engine::TokenStore::Default(), [](auto*) {});
    return std::make_shared<DataFieldStorage>(std::move(preferences), std::move(tokens));
}

std::shared_ptr<DataFieldStorage> DataFieldStorage::InFolder(const std::filesystem::path& folder) {
    return std::make_shared<DataFieldStorage>(std::make_shared<engine::PreferenceStore>(folder),
                                              std::make_shared<engine::TokenStore>(folder));
}

bool DataFieldStorage::HasKey(std::string_view key) const {
    return engine::TokenStore::IsTokenKey(key) ? _tokens->HasKey(key) : _preferences->HasKey(key);
}

int DataFieldStorage::GetInt(std::string_view key) const {
    // 0 is the fallback handed to the store, so a caller that must tell a missing number from a
    // stored 0 has to ask HasKey.
    return _preferences->GetInt(key, 0);
}

float DataFieldStorage::GetFloat(std::string_view key) const {
    return _preferences->GetFloat(key, 0.0f);
}

std::string DataFieldStorage::GetString(std::string_view key) const {
    return engine::TokenStore::IsTokenKey(key) ? _tokens->GetString(key) : _preferences->GetString(key);
}

void DataFieldStorage::SetInt(std::string_view key, int value) {
    _preferences->SetInt(key, value);
}

void DataFieldStorage::SetFloat(std::string_view key, float value) {
    _preferences->SetFloat(key, value);
}

void DataFieldStorage::SetString(std::string_view key, std::string_view value) {
    if (engine::TokenStore::IsTokenKey(key)) {
        _tokens->SetString(key, value);
        // Returning here keeps the token text from also being written to the preferences.
        return;
    }
    _preferences->SetString(key, value);
}

void DataFieldStorage::DeleteKey(std::string_view key) {
    if (engine::TokenStore::IsTokenKey(key)) {
        _tokens->DeleteKey(key);
        return;
    }
    _preferences->DeleteKey(key);
}

}  // namespace lab
