// The stand-in's persistent state: named tables of key -> value kept in one SQLite file in the
// server's data folder, so the demo server keeps its users, tokens and progress across restarts.
//
// Rules it keeps:
// - Every write is its own transaction; a write that returned is on disk (an empty path keeps
//   everything in memory, which is what most tests want).
// - Only bound parameters reach SQL: table names and keys are data, never SQL text.
// - Safe to call from the server's worker threads; calls are serialised.
// - Values are bytes (JSON text for the JSON helpers); entries list in the order they were first
//   written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

struct sqlite3;

namespace standin {

class StandInStore {
  public:
    // Opens (creating when needed) the database file; an empty path opens a private in-memory one.
    // Throws std::runtime_error when the file cannot be opened.
    explicit StandInStore(const std::filesystem::path& file = {});
    ~StandInStore();
    StandInStore(const StandInStore&) = delete;
    StandInStore& operator=(const StandInStore&) = delete;

    std::optional<std::string> Get(std::string_view table, std::string_view key) const;
    // nullopt when the key is absent or its value is not JSON.
    std::optional<nlohmann::json> GetJson(std::string_view table, std::string_view key) const;
    bool Has(std::string_view table, std::string_view key) const;

    void Put(std::string_view table, std::string_view key, std::string_view value);
    void PutJson(std::string_view table, std::string_view key, const nlohmann::json& value);
    // True when the key was there.
    bool Remove(std::string_view table, std::string_view key);
    void Clear(std::string_view table);

    std::vector<std::pair<std::string, std::string>> Entries(std::string_view table) const;
    std::size_t Count(std::string_view table) const;

    // 1, 2, 3, ... per counter name, kept across restarts (ids such as "AT-7").
    std::int64_t NextNumber(std::string_view counter);

  private:
    struct CloseDatabase {
        void operator()(sqlite3* db) const;
    };
    void Exec(const char* sql);

    mutable std::mutex _mutex;
    std::unique_ptr<sqlite3, CloseDatabase> _db;
};

}  // namespace standin
