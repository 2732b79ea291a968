// Small helpers shared by every test binary.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine::testing {

// A fresh folder under the system temp folder, removed with everything in it on destruction.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return _path; }
    std::filesystem::path operator/(const std::string& name) const { return _path / name; }

  private:
    std::filesystem::path _path;
};

// The repository root (tests read assets/ and content/ from it), fixed when the tests are
// compiled, so a test binary runs from any working folder.
std::filesystem::path SourceDir();

// The bytes of `file` (empty when it cannot be read).
std::string ReadFile(const std::filesystem::path& file);

// Writes `text` as the whole of `file`, creating the folders above it.
void WriteFile(const std::filesystem::path& file, std::string_view text);

// The bytes of every file directly in `folder`, one after another: what a test searches for
// something that must never reach the disk.
std::string FolderBytes(const std::filesystem::path& folder);

}  // namespace engine::testing
