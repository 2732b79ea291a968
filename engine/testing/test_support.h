// Small helpers shared by every test binary.
#pragma once

#include <filesystem>
#include <string>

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

}  // namespace engine::testing
