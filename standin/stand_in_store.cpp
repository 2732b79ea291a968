/*
 * Keeps key/value pairs in a single SQLite table, where a logical table is just the tbl column of
 * a row. Public operations lock the mutex, prepare a new statement, bind their arguments and step
 * it; SQLite errors become std::runtime_error. Has and the JSON helpers go through Get and Put
 * without locking, because the mutex is not recursive. Each statement is declared after the lock,
 * so it is finalized before another thread can use the connection.
 */
#include "standin/stand_in_store.h"

#include <sqlite3.h>

#include <stdexcept>

namespace standin {

namespace {

struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using StatementPtr = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// The message belongs to the connection's latest call, so Fail has to run before any other call on
// that connection.
[[noreturn]] void Fail(sqlite3* db, std::string_view what) {
    throw std::runtime_error("stand-in store: " + std::string(what) + ": " + sqlite3_errmsg(db));
}

StatementPtr Prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) Fail(db, "prepare");
    return StatementPtr(raw);
}

// An empty view may carry no pointer, which SQLite would store as NULL rather than as "".
const char* NonNull(std::string_view text) {
    return text.data() != nullptr ? text.data() : "";
}

// Table names and keys are text; values are bytes.
void BindText(sqlite3* db, sqlite3_stmt* statement, int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view need not outlive the call. The
    // length is passed explicitly because a view need not end in a zero byte.
    if (sqlite3_bind_text64(statement, index, NonNull(text), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) !=
        SQLITE_OK)
        Fail(db, "bind");
}

void BindBytes(sqlite3* db, sqlite3_stmt* statement, int index, std::string_view bytes) {
    if (sqlite3_bind_blob64(statement, index, NonNull(bytes), bytes.size(), SQLITE_TRANSIENT) != SQLITE_OK)
        Fail(db, "bind");
}

// Counters share the entries table under this name, so clearing that logical table starts them
// again at 1.
constexpr std::string_view kCounterTable = "standin.counters";

std::string ColumnBytes(sqlite3_stmt* statement, int column) {
    const void* data = sqlite3_column_blob(statement, column);
    int size = sqlite3_column_bytes(statement, column);
    // SQLite returns a null pointer for an empty blob. Mapping it to an empty string lets Get tell
    // a stored empty value from an absent key.
    if (data == nullptr || size <= 0) return {};
    return std::string(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

// Accepts only a finished statement; a returned row counts as a failure too.
void StepDone(sqlite3* db, sqlite3_stmt* statement) {
    if (sqlite3_step(statement) != SQLITE_DONE) Fail(db, "write");
}

}  // namespace

void StandInStore::CloseDatabase::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}

StandInStore::StandInStore(const std::filesystem::path& file) {
    std::string name = file.empty() ? std::string(":memory:") : file.string();
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &raw,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    // SQLite usually hands back a handle even when opening fails. Taking ownership before the
    // check lets Fail read the message and still gets the handle closed when the constructor
    // throws.
    _db.reset(raw);
    if (rc != SQLITE_OK) Fail(_db.get(), "open " + name);
    // Waits up to 2000 ms for a lock held by another connection to the same file before reporting
    // that it is busy.
    sqlite3_busy_timeout(_db.get(), 2000);
    if (!file.empty()) {
        Exec("PRAGMA journal_mode=WAL");
        // In WAL mode, FULL syncs the log at every commit; a lower setting could lose the latest
        // commits on a power failure.
        Exec("PRAGMA synchronous=FULL");
    }
    Exec(
        "CREATE TABLE IF NOT EXISTS entries ("
        " tbl TEXT NOT NULL, key TEXT NOT NULL, value BLOB NOT NULL, PRIMARY KEY (tbl, key))");
}

StandInStore::~StandInStore() = default;

void StandInStore::Exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(_db.get(), sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // Copied first, because the message is SQLite's memory and is freed before the throw.
        std::string text = message != nullptr ? message : "unknown error";
        sqlite3_free(message);
        throw std::runtime_error("stand-in store: " + text);
    }
}

std::optional<std::string> StandInStore::Get(std::string_view table, std::string_view key) const {
    std::lock_guard lock(_mutex);
    auto statement = Prepare(_db.get(), "SELECT value FROM entries WHERE tbl = ?1 AND key = ?2");
    BindText(_db.get(), statement.get(), 1, table);
    BindText(_db.get(), statement.get(), 2, key);
    int rc = sqlite3_step(statement.get());
    if (rc == SQLITE_ROW) return ColumnBytes(statement.get(), 0);
    if (rc != SQLITE_DONE) Fail(_db.get(), "read");
    return std::nullopt;
}

std::optional<nlohmann::json> StandInStore::GetJson(std::string_view table, std::string_view key) const {
    auto text = Get(table, key);
    if (!text) return std::nullopt;
    // The last argument turns parse exceptions off, so bad text gives a discarded value. Stored
    // text "null" is valid JSON and returns a null value, not nullopt.
    auto value = nlohmann::json::parse(*text, nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

bool StandInStore::Has(std::string_view table, std::string_view key) const {
    return Get(table, key).has_value();
}

void StandInStore::Put(std::string_view table, std::string_view key, std::string_view value) {
    std::lock_guard lock(_mutex);
    // An upsert keeps the row (and so its place in Entries) when a value is replaced.
    auto statement = Prepare(_db.get(),
                             "INSERT INTO entries (tbl, key, value) VALUES (?1, ?2, ?3)"
                             " ON CONFLICT (tbl, key) DO UPDATE SET value = excluded.value");
    BindText(_db.get(), statement.get(), 1, table);
    BindText(_db.get(), statement.get(), 2, key);
    BindBytes(_db.get(), statement.get(), 3, value);
    StepDone(_db.get(), statement.get());
}

void StandInStore::PutJson(std::string_view table, std::string_view key, const nlohmann::json& value) {
    // dump throws on strings that are not valid UTF-8, and does so before Put, so the old value
    // stays.
    Put(table, key, value.dump());
}

bool StandInStore::Remove(std::string_view table, std::string_view key) {
    std::lock_guard lock(_mutex);
    auto statement = Prepare(_db.get(), "DELETE FROM entries WHERE tbl = ?1 AND key = ?2");
    BindText(_db.get(), statement.get(), 1, table);
    BindText(_db.get(), statement.get(), 2, key);
    StepDone(_db.get(), statement.get());
    // The change count belongs to the connection, so it must be read under the same lock as the
    // delete.
    return sqlite3_changes(_db.get()) > 0;
}

void StandInStore::Clear(std::string_view table) {
    std::lock_guard lock(_mutex);
    auto statement = Prepare(_db.get(), "DELETE FROM entries WHERE tbl = ?1");
    BindText(_db.get(), statement.get(), 1, table);
    StepDone(_db.get(), statement.get());
}

std::vector<std::pair<std::string, std::string>> StandInStore::Entries(std::string_view table) const {
    std::lock_guard lock(_mutex);
    // A new row gets a rowid above the current highest, so a key that is removed and written again
    // moves to the end.
    auto statement = Prepare(_db.get(), "SELECT key, value FROM entries WHERE tbl = ?1 ORDER BY rowid");
    BindText(_db.get(), statement.get(), 1, table);
    std::vector<std::pair<std::string, std::string>> entries;
    int rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW)
        entries.emplace_back(ColumnBytes(statement.get(), 0), ColumnBytes(statement.get(), 1));
    if (rc != SQLITE_DONE) Fail(_db.get(), "read");
    return entries;
}

std::size_t StandInStore::Count(std::string_view table) const {
    std::lock_guard lock(_mutex);
    auto statement = Prepare(_db.get(), "SELECT COUNT(*) FROM entries WHERE tbl = ?1");
    BindText(_db.get(), statement.get(), 1, table);
    // COUNT returns a row even when nothing matches, so a missing row is an error and not a zero.
    if (sqlite3_step(statement.get()) != SQLITE_ROW) Fail(_db.get(), "read");
    return static_cast<std::size_t>(sqlite3_column_int64(statement.get(), 0));
}

std::int64_t StandInStore::NextNumber(std::string_view counter) {
    std::lock_guard lock(_mutex);
    // One statement reads and bumps the counter, so two callers never get the same number.
    auto statement = Prepare(_db.get(),
                             "INSERT INTO entries (tbl, key, value) VALUES (?2, ?1, 1)"
                             " ON CONFLICT (tbl, key) DO UPDATE SET value = CAST(value AS INTEGER) + 1"
                             " RETURNING CAST(value AS INTEGER)");
    // The counter's name is the key and the fixed name is the table. The first call inserts 1 and
    // returns 1; the second hits the conflict and returns 1 + 1 = 2.
    BindText(_db.get(), statement.get(), 1, counter);
    BindText(_db.get(), statement.get(), 2, kCounterTable);
    if (sqlite3_step(statement.get()) != SQLITE_ROW) Fail(_db.get(), "count");
    std::int64_t number = sqlite3_column_int64(statement.get(), 0);
    // Runs the statement to its end so that the write is committed before the number is handed
    // out; a failure here throws instead.
    StepDone(_db.get(), statement.get());
    return number;
}

}  // namespace standin
