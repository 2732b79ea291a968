/*
 * Checks the JSON files of the asset tree and then of each content folder, gathering failures as
 * text instead of stopping at the first. Each file's path becomes the name the database knows it
 * by, and Collect turns an exception from its check into one entry. The run changes the
 * process-wide asset database: the root is set before any load, and a content folder is a search
 * root only while its own files are checked.
 */
#include "testing/document_check.h"

#include <algorithm>
#include <exception>
#include <fstream>
#include <sstream>

#include "engine/serial/asset_database.h"
#include "engine/serial/scene_document.h"

namespace lab::testing {
namespace {

std::vector<std::filesystem::path> JsonFilesUnder(const std::filesystem::path& root, bool recursive) {
    std::vector<std::filesystem::path> files;
    // A missing folder gives an empty list; the directory iterators below would throw on it.
    if (!std::filesystem::is_directory(root)) return files;
    auto add = [&](const std::filesystem::directory_entry& entry) {
        if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
    };
    if (recursive) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) add(entry);
    } else {
        for (const auto& entry : std::filesystem::directory_iterator(root)) add(entry);
    }
    // Directory iteration has no specified order; sorting makes the faults come out in the same
    // order on each run.
    std::sort(files.begin(), files.end());
    return files;
}

// The asset path the database knows a file by: relative, '/'-separated, without the extension.
std::string AssetPath(const std::filesystem::path& root, const std::filesystem::path& file) {
    std::filesystem::path relative = std::filesystem::relative(file, root);
    // Turns assets/templates/Popup_Quiz.json under the root assets into "templates/Popup_Quiz".
    relative.replace_extension();
    return relative.generic_string();
}

// A data asset is loaded (its fields checked); a template or scene document is checked whole.
void CheckAsset(const std::string& path) {
    auto asset = engine::AssetDatabase::Get().Load(path);
    if (auto document = std::dynamic_pointer_cast<engine::Template>(asset)) {
        engine::SceneDocument::Check(document->document(), path);
    }
}

template <class F>
void Collect(std::vector<std::string>& faults, const std::filesystem::path& file, F&& check) {
    // The first exception ends a check, so a file adds at most one entry even if it has several
    // mistakes. Exceptions not derived from std::exception pass through to the caller.
    try {
        check();
    } catch (const std::exception& error) {
        faults.push_back(file.string() + ": " + error.what());
    }
}

}  // namespace

std::vector<std::string> CheckDocuments(const std::filesystem::path& assets,
                                        const std::filesystem::path& content) {
    std::vector<std::string> faults;
    auto& database = engine::AssetDatabase::Get();
    database.SetRoot(assets);
    for (const auto& file : JsonFilesUnder(assets, true)) {
        Collect(faults, file, [&] { CheckAsset(AssetPath(assets, file)); });
    }

    if (!std::filesystem::is_directory(content)) return faults;
    std::vector<std::filesystem::path> folders;
    for (const auto& entry : std::filesystem::directory_iterator(content)) {
        if (entry.is_directory()) folders.push_back(entry.path());
    }
    std::sort(folders.begin(), folders.end());
    for (const auto& folder : folders) {
        database.AddSearchRoot(folder);
        for (const auto& file : JsonFilesUnder(folder, true)) {
            const std::string path = AssetPath(folder, file);
            // Files directly in the folder are scenes and are parsed as documents below; deeper
            // ones are loaded through the database as assets.
            if (file.parent_path() != folder) {
                Collect(faults, file, [&] { CheckAsset(path); });
                continue;
            }
            Collect(faults, file, [&] {
                std::ifstream in(file, std::ios::binary);
                std::ostringstream text;
                text << in.rdbuf();
                engine::SceneDocument::Check(engine::JsonModel::ParseText(text.str()), path);
            });
        }
        // Reached even after faults, since Collect has caught them. A folder left registered could
        // satisfy lookups made for the next one.
        database.RemoveSearchRoot(folder);
    }
    return faults;
}

}  // namespace lab::testing
