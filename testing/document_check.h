// Loads and checks every document of the app with whatever is registered: the built-in assets (data
// assets, UI templates, scenes) and the downloadable content (each folder's scene documents at its top,
// the data assets they name in its subfolders). CI runs it over the repository with the app-wide
// registration, so an unregistered component or a misspelt field fails there, not on a user's phone.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace lab::testing {

// One line per faulty document: its file, then the loader's error (document, object, field, reason).
// Leaves the asset database pointed at `assets`, with no content folder searched.
std::vector<std::string> CheckDocuments(const std::filesystem::path& assets,
                                        const std::filesystem::path& content);

}  // namespace lab::testing
