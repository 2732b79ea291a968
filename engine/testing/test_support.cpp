#include "engine/testing/test_support.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace engine::testing {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lab-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
    _path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
}

std::filesystem::path SourceDir() {
    return LAB_SOURCE_DIR;
}

}  // namespace engine::testing
