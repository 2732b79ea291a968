// The file cache: one file per key, directly in the app's persistent data folder. Pictures are
// kept here under the digest of their URL.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/task.h"
#include "engine/storage/data_folder.h"
#include "infrastructure/service_locator.h"

namespace lab {

// A key that is not a plain file name: empty, ".", "..", or holding '/', '\\' or NUL. Keys are
// file names, so such a key could reach outside the cache folder; no file is touched for it.
class CacheKeyError : public std::invalid_argument {
  public:
    using std::invalid_argument::invalid_argument;
};

class CacheService : public Service {
  public:
    // Whether the file of `key` exists.
    virtual bool IsExist(std::string_view key) = 0;
    // All bytes of the file of `key`. A missing or unreadable file faults the task.
    virtual engine::Task<std::vector<std::uint8_t>> Get(std::string_view key) = 0;
    // Replaces the file of `key` with `value` whole (readers see the old bytes or the new ones).
    // Throws std::runtime_error when the file cannot be written.
    virtual void Set(std::string_view key, std::span<const std::uint8_t> value) = 0;
    // Deletes the file of `key` when it exists.
    virtual void Remove(std::string_view key) = 0;
};

// Every operation throws CacheKeyError for a refused key (Get: faults its task).
class CacheServiceImp : public CacheService {
  public:
    // Files go to the "cache" folder inside the process-wide data folder, so no key can name, and
    // overwrite or read, the app's own stores kept beside them (preferences, tokens, token key).
    static constexpr std::string_view kFolderName = "cache";
    CacheServiceImp();
    explicit CacheServiceImp(engine::DataFolder folder);

    bool IsExist(std::string_view key) override;
    engine::Task<std::vector<std::uint8_t>> Get(std::string_view key) override;
    void Set(std::string_view key, std::span<const std::uint8_t> value) override;
    void Remove(std::string_view key) override;

    // The cache folder followed by "/": the file of a key is _cacheAddress + key.
    const std::string& cacheAddress() const { return _cacheAddress; }

  private:
    engine::DataFolder _folder;
    std::string _cacheAddress;
};

}  // namespace lab
