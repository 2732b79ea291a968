#include "engine/storage/preference_store.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "engine/storage/data_folder.h"

namespace engine {
namespace {

// Runs at every opening, so IF NOT EXISTS lets an existing table pass. The value columns may be
// NULL because a row fills only the one its kind names: SetInt("a", 5) leaves kind 1, ival 5 and
// NULL in rval and sval.
constexpr const char* Schema =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind INTEGER NOT NULL,"
    " ival INTEGER,"
    " rval REAL,"
    " sval TEXT)";

// Clears a statement's bindings and result when the call that used it returns.
class StatementUse {
  public:
    explicit StatementUse(sqlite3_stmt* statement) : _statement(statement) {}
    ~StatementUse() {
        // Without the reset a SELECT that stopped on a row would keep its read transaction open.
        // Reset alone keeps the bindings, and the upsert needs them gone: SetInt binds parameters
        // 1 to 3, so a 4 left by an earlier SetFloat would be written into the row.
        sqlite3_reset(_statement);
        sqlite3_clear_bindings(_statement);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

  private:
    sqlite3_stmt* _statement;
};

// The key is parameter 1 in every statement that takes one. The length is passed along, so the
// view needs no terminating zero, and SQLITE_TRANSIENT makes SQLite copy the bytes.
void BindKey(sqlite3_stmt* statement, std::string_view key) {
    // A null pointer would bind SQL NULL; the empty key is still a key.
    sqlite3_bind_text64(statement, 1, key.empty() ? "" : key.data(), key.size(), SQLITE_TRANSIENT,
                        SQLITE_UTF8);
}

// The holder is set up and its reset registered once. A reset destroys the store, so references
// taken earlier dangle, and the next Default() call opens a new one.
std::unique_ptr<PreferenceStore>& DefaultStore() {
    static std::unique_ptr<PreferenceStore>* store = [] {
        static std::unique_ptr<PreferenceStore> s;
        AddProcessStateReset("engine.storage.preference_store", [] { s.reset(); });
        return &s;
    }();
    return *store;
}

// A missing file is left alone, which is the normal case for journals. The mask takes in the
// setuid, setgid and sticky bits, so 04600 is brought to 0600 as well.
void NarrowFile(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 07777) != 0600)
        ::chmod(path.c_str(), 0600);
}

// Created 0600 before SQLite sees it (an empty file is a new database); one made by others is narrowed.
void MakePrivateFile(const std::filesystem::path& path) {
    // There is no O_TRUNC, so an existing database keeps its content. The mode counts only when
    // the file is created, hence the narrowing that follows.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) ::close(fd);
    NarrowFile(path.string());
}

}  // namespace

// The statements are declared after _db and so are finalized before it closes; close_v2 would
// otherwise put the real close off until the last one is gone.
void PreferenceStore::DatabaseCloser::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}
void PreferenceStore::StatementFinalizer::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

PreferenceStore::PreferenceStore(const std::filesystem::path& folder) : _path(folder / FileName) {
    DataFolder(folder).EnsureExists();
    // SQLite gives its journal files the database's own mode, so a private database keeps them private.
    MakePrivateFile(_path);
    // Journals left by an earlier run keep the mode they were made with, so they are narrowed
    // before SQLite opens them.
    for (const char* journal : {"-wal", "-shm", "-journal"}) NarrowFile(_path.string() + journal);
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(_path.c_str(), &raw,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // SQLite usually gives a handle even when the open fails, and it has to be closed. Owning it
    // before the check covers the throw below.
    _db.reset(raw);
    if (rc != SQLITE_OK)
        throw std::runtime_error("PreferenceStore: cannot open " + _path.string() + ": " +
                                 (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)));
    // Another process (or a second store object) may hold the write lock for a moment.
    sqlite3_busy_timeout(_db.get(), static_cast<int>(kSetUpPatience.count()));
    // WAL mode is recorded in the database file, but synchronous belongs to the connection and
    // must be set at each opening.
    for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", Schema}) SetUp(sql);
    _select = Prepare("SELECT kind, ival, rval, sval FROM prefs WHERE key = ?1");
    // An unbound parameter writes NULL over the old column, so a change of kind leaves nothing of
    // the former value behind.
    _upsert = Prepare(
        "INSERT INTO prefs (key, kind, ival, rval, sval) VALUES (?1, ?2, ?3, ?4, ?5) "
        "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, ival = excluded.ival, "
        "rval = excluded.rval, sval = excluded.sval");
    _has = Prepare("SELECT 1 FROM prefs WHERE key = ?1");
    _delete = Prepare("DELETE FROM prefs WHERE key = ?1");
    _deleteAll = Prepare("DELETE FROM prefs");
}

PreferenceStore::~PreferenceStore() = default;

void PreferenceStore::SetUp(const char* sql) {
    // Turning a new database to WAL takes an exclusive lock, and SQLite answers "database is locked"
    // at once, without its busy handler, while another process sets the same new file up.
    const auto giveUp = std::chrono::steady_clock::now() + kSetUpPatience;
    // The deadline is looked at only after a failed attempt, so at least one is made, and the last
    // may overrun by its own busy wait.
    for (;;) {
        char* error = nullptr;
        const int rc = sqlite3_exec(_db.get(), sql, nullptr, nullptr, &error);
        std::string text = error ? error : "unknown error";
        sqlite3_free(error);
        if (rc == SQLITE_OK) return;
        // Extended codes carry the primary one in their low byte: 261 (SQLITE_BUSY_RECOVERY) &
        // 0xFF is 5, SQLITE_BUSY, and is retried.
        const int primary = rc & 0xFF;
        if ((primary != SQLITE_BUSY && primary != SQLITE_LOCKED) ||
            std::chrono::steady_clock::now() >= giveUp)
            throw std::runtime_error("PreferenceStore: cannot set up " + _path.string() + ": " + text);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

PreferenceStore& PreferenceStore::Default() {
    auto& store = DefaultStore();
    if (!store) {
        // If the constructor throws, the holder stays empty and the next call tries again.
        store = std::make_unique<PreferenceStore>(DataFolder::Default().Root());
        storage_detail::MarkDefaultStoresOpen();
    }
    return *store;
}

PreferenceStore::StatementPtr PreferenceStore::Prepare(const char* sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v3(_db.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("PreferenceStore: cannot prepare a statement: ") +
                                 sqlite3_errmsg(_db.get()));
    return StatementPtr(raw);
}

// Returns true only after `read` has run. The getters start from the default and let `read`
// overwrite it, so a missing key, another kind and a failed read all give the default. `read` must
// copy what it needs, as the row is gone once the statement is reset.
template <class Read>
bool PreferenceStore::ReadRow(std::string_view key, Kind kind, Read&& read) const {
    sqlite3_stmt* statement = _select.get();
    StatementUse use(statement);
    BindKey(statement, key);
    int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
        // Result columns count from 0 but parameters from 1: ival is column 1 here and parameter 3
        // in the upsert.
        if (sqlite3_column_int(statement, 0) != static_cast<int>(kind)) return false;
        read(statement);
        return true;
    }
    if (rc != SQLITE_DONE)
        Log::Error("PreferenceStore: cannot read \"" + std::string(key) + "\": " + sqlite3_errmsg(_db.get()));
    return false;
}

// `what` and `key` serve only the log line; `bind` supplies the parameters. That is why DeleteAll
// can pass "all keys" as its key.
template <class Bind>
bool PreferenceStore::Write(sqlite3_stmt* statement, std::string_view what, std::string_view key,
                            Bind&& bind) {
    StatementUse use(statement);
    bind(statement);
    // Outside an explicit transaction each statement commits on its own, and with synchronous=FULL
    // the commit is on disk before step returns.
    if (sqlite3_step(statement) == SQLITE_DONE) return true;
    Log::Error("PreferenceStore: cannot " + std::string(what) + " \"" + std::string(key) +
               "\": " + sqlite3_errmsg(_db.get()));
    return false;
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
    int value = defaultValue;
    ReadRow(key, Kind::Int, [&](sqlite3_stmt* s) { value = sqlite3_column_int(s, 1); });
    return value;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    float value = defaultValue;
    ReadRow(key, Kind::Float,
            [&](sqlite3_stmt* s) { value = static_cast<float>(sqlite3_column_double(s, 2)); });
    return value;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    std::string value(defaultValue);
    ReadRow(key, Kind::Text, [&](sqlite3_stmt* s) {
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(s, 3));
        // The byte count is asked for after column_text, so it measures the UTF-8 text, and it
        // keeps zero bytes inside the value.
        value.assign(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 3)));
    });
    return value;
}

bool PreferenceStore::SetInt(std::string_view key, int value) {
    return Write(_upsert.get(), "store", key, [&](sqlite3_stmt* s) {
        BindKey(s, key);
        sqlite3_bind_int(s, 2, static_cast<int>(Kind::Int));
        sqlite3_bind_int(s, 3, value);
    });
}

bool PreferenceStore::SetFloat(std::string_view key, float value) {
    return Write(_upsert.get(), "store", key, [&](sqlite3_stmt* s) {
        BindKey(s, key);
        sqlite3_bind_int(s, 2, static_cast<int>(Kind::Float));
        // Every finite float fits a double exactly, so narrowing it again in GetFloat gives the
        // same value.
        sqlite3_bind_double(s, 4, static_cast<double>(value));
    });
}

bool PreferenceStore::SetString(std::string_view key, std::string_view value) {
    return Write(_upsert.get(), "store", key, [&](sqlite3_stmt* s) {
        BindKey(s, key);
        sqlite3_bind_int(s, 2, static_cast<int>(Kind::Text));
        // Same as for keys: "" is a value, not NULL.
        sqlite3_bind_text64(s, 5, value.empty() ? "" : value.data(), value.size(), SQLITE_TRANSIENT,
                            SQLITE_UTF8);
    });
}

// Ignores the kind, so it can be true for a key whose Get of another kind returns the default.
bool PreferenceStore::HasKey(std::string_view key) const {
    sqlite3_stmt* statement = _has.get();
    StatementUse use(statement);
    BindKey(statement, key);
    return sqlite3_step(statement) == SQLITE_ROW;
}

// Deleting an absent key succeeds, since a DELETE that matches no row also ends in SQLITE_DONE.
bool PreferenceStore::DeleteKey(std::string_view key) {
    return Write(_delete.get(), "delete", key, [&](sqlite3_stmt* s) { BindKey(s, key); });
}

bool PreferenceStore::DeleteAll() {
    return Write(_deleteAll.get(), "delete", "all keys", [](sqlite3_stmt*) {});
}

}  // namespace engine
