// Protected storage for the two login tokens, "AccessToken" and "RefreshToken".
//
// Rules it keeps:
// - The values live only in `tokens.bin`, a file readable by its owner only (0600), encrypted with
//   AES-256-GCM under a random key made once per installation and kept in `tokens.key` (0600).
//   They never go to the preference store and never to the log (log lines name keys, never values).
// - Every change rewrites the file through a temporary file and an atomic rename, with a fresh
//   nonce; a file that fails to decrypt (tampered, truncated, key lost) reads as no tokens.
// - Values are read once, when the store is built; later reads come from memory.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class TokenStore {
  public:
    static constexpr std::string_view AccessToken = "AccessToken";
    static constexpr std::string_view RefreshToken = "RefreshToken";
    static constexpr std::string_view FileName = "tokens.bin";
    static constexpr std::string_view KeyFileName = "tokens.key";

    // Reads the tokens kept in `folder`, if any.
    explicit TokenStore(std::filesystem::path folder);
    ~TokenStore();
    TokenStore(const TokenStore&) = delete;
    TokenStore& operator=(const TokenStore&) = delete;

    // The app's store, opened on first use in DataFolder::Default().
    static TokenStore& Default();

    // True for the two keys this store accepts; every other key throws std::invalid_argument.
    static bool IsTokenKey(std::string_view key);

    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    // False when the value could not be stored; memory then keeps the previous value too.
    bool SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;
    bool DeleteKey(std::string_view key);
    // Removes both tokens (the file goes; the installation key stays).
    bool DeleteAll();

  private:
    static std::string CheckKey(std::string_view key);
    void Load();
    bool Persist(const std::map<std::string, std::string>& values);

    std::filesystem::path _folder;
    std::map<std::string, std::string> _values;
};

}  // namespace engine
