// The preference store: int, float and text values by key, kept in SQLite in the data folder.
//
// Rules it keeps:
// - One value per key; a Set of another kind replaces it, and a Get of another kind returns the
//   default.
// - Every Set is written through in its own transaction (WAL, synchronous FULL): once it returns
//   true the value survives a crash of the process or the machine.
// - Keys and values reach SQLite only as bound parameters of prepared statements.
// - Floats are stored as SQLite reals, never as text, so no locale touches them.
// - The two login tokens never come here; they belong to the TokenStore.
// - preferences.db and its journal files are the owner's only (0600); opening a new database while
//   another process sets the same file up waits for it instead of failing.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class PreferenceStore {
  public:
    static constexpr std::string_view FileName = "preferences.db";

    // Opens (creating when needed) `folder`/preferences.db; throws std::runtime_error when SQLite
    // cannot open or set up the file.
    explicit PreferenceStore(const std::filesystem::path& folder);
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // The app's store, opened on first use in DataFolder::Default().
    static PreferenceStore& Default();

    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

    // False (with an error in the log naming the key) when the value could not be stored.
    bool SetInt(std::string_view key, int value);
    bool SetFloat(std::string_view key, float value);
    bool SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    bool DeleteKey(std::string_view key);
    bool DeleteAll();
    // Every Set is already on disk; kept so code written for a buffered store reads naturally.
    void Save() {}

    const std::filesystem::path& Path() const { return _path; }

  private:
    struct DatabaseCloser {
        void operator()(sqlite3* db) const;
    };
    struct StatementFinalizer {
        void operator()(sqlite3_stmt* statement) const;
    };
    using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;
    enum class Kind { Int = 1, Float = 2, Text = 3 };
    struct Row;

    StatementPtr Prepare(const char* sql);
    // Runs one set-up statement, retrying for kSetUpPatience while another process holds the file.
    void SetUp(const char* sql);
    static constexpr std::chrono::milliseconds kSetUpPatience{5000};
    template <class Bind>
    bool Write(sqlite3_stmt* statement, std::string_view what, std::string_view key, Bind&& bind);
    template <class Read>
    bool ReadRow(std::string_view key, Kind kind, Read&& read) const;

    std::filesystem::path _path;
    std::unique_ptr<sqlite3, DatabaseCloser> _db;
    StatementPtr _select;
    StatementPtr _upsert;
    StatementPtr _has;
    StatementPtr _delete;
    StatementPtr _deleteAll;
};

}  // namespace engine
