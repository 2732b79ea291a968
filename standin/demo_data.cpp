/*
 * Reads the demo documents from a folder of JSON files and hands out references to the parsed
 * results. One process-wide state, guarded by a mutex, holds the current folder and what has been
 * loaded. The first lookup after start or after a change of folder loads all kinds together; later
 * ones find them in memory, so editing a file then has no effect. LoadDemoData does the same
 * loading ahead of time, which brings a missing or malformed file to light before a request needs
 * it.
 */
#include "standin/demo_data.h"

#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>

namespace standin {
namespace {

// Each name is both the argument of DemoData and the file name without ".json". A new document has
// to be added here, or DemoData throws for it even if the file exists.
constexpr std::string_view kKinds[] = {
    "accounts",    "avatars",           "badges",  "cities",  "closet_items", "configs", "courses",
    "experiments", "leaderboard_users", "records", "roadmap", "user_stats",   "worlds",
};

struct Documents {
    std::mutex mutex;
    std::filesystem::path folder = LAB_STANDIN_DATA_DIR;
    // Folder and kind -> document. Entries are never dropped, so a reference handed out stays
    // good even after the folder is changed.
    std::map<std::pair<std::string, std::string>, nlohmann::json, std::less<>> loaded;
};

Documents& State() {
    // Built on first use, so it is ready even for callers that run during static initialisation.
    static Documents documents;
    return documents;
}

nlohmann::json Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("stand-in demo data: cannot read " + file.string());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Parsing without exceptions lets the error below name the file.
    nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded())
        throw std::runtime_error("stand-in demo data: " + file.string() + " is not JSON");
    return document;
}

// With the mutex held.
void LoadLocked(Documents& documents) {
    const std::string folder = documents.folder.string();
    for (std::string_view kind : kKinds) {
        auto key = std::make_pair(folder, std::string(kind));
        // The folder is part of the key, so going back to an earlier folder reuses its documents.
        // If Read throws, the kinds loaded so far stay and the next call goes on with the missing
        // ones.
        if (documents.loaded.contains(key)) continue;
        documents.loaded.emplace(std::move(key), Read(documents.folder / (std::string(kind) + ".json")));
    }
}

}  // namespace

void SetDemoDataFolder(std::filesystem::path folder) {
    std::lock_guard lock(State().mutex);
    // Nothing is read yet; a wrong folder shows at the next load.
    State().folder = std::move(folder);
}

std::filesystem::path DemoDataFolder() {
    std::lock_guard lock(State().mutex);
    // Returns a copy made under the lock, so a later change of folder does not affect the caller.
    return State().folder;
}

void LoadDemoData() {
    std::lock_guard lock(State().mutex);
    LoadLocked(State());
}

const nlohmann::json& DemoData(std::string_view kind) {
    Documents& documents = State();
    std::lock_guard lock(documents.mutex);
    // Loads every kind, not just the one asked for, so one broken file makes any lookup in a
    // folder not yet fully loaded throw.
    LoadLocked(documents);
    auto found = documents.loaded.find(std::make_pair(documents.folder.string(), std::string(kind)));
    if (found == documents.loaded.end())
        throw std::logic_error("stand-in demo data: no document of the kind " + std::string(kind));
    return found->second;
}

void NamePicturesOn(nlohmann::json& value, std::string_view baseUrl) {
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        // The new string is complete before it replaces the one that text refers to. With the base
        // "B", "/pictures/a.png" becomes "B/pictures/a.png", which no longer has the prefix, so a
        // second pass leaves it alone.
        if (text.starts_with("/pictures/")) value = std::string(baseUrl) + text;
        return;
    }
    if (value.is_structured()) {
        // Goes through arrays and object values at any depth, changing them in place, so callers
        // pass a copy of a demo document. Object keys, numbers, booleans and null are left as they
        // are.
        for (auto& member : value) NamePicturesOn(member, baseUrl);
    }
}

}  // namespace standin
