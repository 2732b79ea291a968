// Files in the app's persistent data folder.
//
// Rules it keeps:
// - Every name is a plain file name (no folder part): empty, ".", "..", and anything holding '/',
//   '\\' or NUL is refused, so outside text used as a name can never reach another folder.
// - A write goes to a temporary file that is flushed to disk and then renamed over the target, so a
//   reader sees the old bytes or the new ones, never a torn file, even after a crash mid-write.
// - Every folder it makes and the data folder itself are 0700, every file it writes 0600: the files
//   hold profile copies and a phone number, and other local users must not read them.
// - Failures are results (false / empty optional) with a warning in the log, never exceptions.
// - The default folder is `$XDG_DATA_HOME/<app>/`, falling back to `~/.local/share/<app>/`; tests
//   set their own root before anything opens it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// True for a name that denotes one file directly inside a folder.
bool IsPlainFileName(std::string_view name);

// `$XDG_DATA_HOME/<app>` when that variable holds an absolute path, else `$HOME/.local/share/<app>`.
std::filesystem::path DefaultDataFolderPath(std::string_view appName);

class DataFolder {
  public:
    // The application name used for the default folder until SetDefaultRoot says otherwise.
    static constexpr std::string_view DefaultAppName = "virtual-lab";

    explicit DataFolder(std::filesystem::path root);

    // The process-wide folder: the root given to SetDefaultRoot, else DefaultDataFolderPath(DefaultAppName).
    static DataFolder Default();
    // Must be called before the default preference or token store is first opened (they keep the
    // folder they were opened in); calling it later throws std::logic_error.
    static void SetDefaultRoot(std::filesystem::path root);

    const std::filesystem::path& Root() const { return _root; }

    bool Exists(std::string_view name) const;
    std::optional<std::vector<std::uint8_t>> ReadAllBytes(std::string_view name) const;
    bool WriteAllBytes(std::string_view name, std::span<const std::uint8_t> bytes) const;
    bool WriteAllBytes(std::string_view name, std::string_view bytes) const;
    // True when the file is gone afterwards (also when it was never there).
    bool Delete(std::string_view name) const;
    // The regular files directly in the folder, sorted by name.
    std::vector<std::string> List() const;

    // Creates the folder when it is missing, each level it makes owner-only (0700), and narrows the
    // folder, and the process's data folder when this one lies inside it, to 0700 whoever made them.
    bool EnsureExists() const;

  private:
    std::filesystem::path _root;
};

namespace storage_detail {

// Writes `bytes` to `target` through a temporary file in the same folder, fsync and rename; the
// file gets `mode`. With `exclusive`, an existing target is kept and false returned.
bool WriteFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                         unsigned mode = 0600, bool exclusive = false);
std::optional<std::vector<std::uint8_t>> ReadFile(const std::filesystem::path& path);

// Process-wide hooks of the default stores, so SetDefaultRoot can refuse once they are open.
bool DefaultStoresOpen();
void MarkDefaultStoresOpen();

}  // namespace storage_detail

}  // namespace engine
