/*
 * Wraps the file system for tests, working in raw bytes so that text is read back exactly as
 * written.
 */
#include "engine/testing/test_support.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace engine::testing {

TempDir::TempDir() {
    // mkdtemp overwrites the six X characters in place, so the pattern must be a writable string
    // and holds the real path afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "lab-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
    _path = pattern;
}

TempDir::~TempDir() {
    // The error_code overload reports failure without throwing, which a destructor must not do.
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
}

std::filesystem::path SourceDir() {
    return LAB_SOURCE_DIR;
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A stream that failed to open equals the end iterator at once, giving an empty string.
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteFile(const std::filesystem::path& file, std::string_view text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

std::string FolderBytes(const std::filesystem::path& folder) {
    std::string all;
    // Iteration order is unspecified, and subfolders are not entered.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file()) all += ReadFile(entry.path());
    return all;
}

}  // namespace engine::testing
