// Where the data store's persistent fields live: the plain preference store, except the two login
// tokens, which go to protected storage and nowhere else.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {
class PreferenceStore;
class TokenStore;
}  // namespace engine

namespace lab {

class DataFieldStorage {
  public:
    DataFieldStorage(std::shared_ptr<engine::PreferenceStore> preferences,
                     std::shared_ptr<engine::TokenStore> tokens);

    // The app's own stores in the default data folder.
    static std::shared_ptr<DataFieldStorage> Default();
    // Stores opened in `folder` (tests, a second installation).
    static std::shared_ptr<DataFieldStorage> InFolder(const std::filesystem::path& folder);

    bool HasKey(std::string_view key) const;
    int GetInt(std::string_view key) const;
    float GetFloat(std::string_view key) const;
    std::string GetString(std::string_view key) const;
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    void DeleteKey(std::string_view key);

  private:
    std::shared_ptr<engine::PreferenceStore> _preferences;
    std::shared_ptr<engine::TokenStore> _tokens;
};

}  // namespace lab
