/*
 * Stores files by plain name in one folder that is kept private to its owner. A write checks the
 * name, creates the folder if needed, fills a temporary file beside the target and then moves it
 * into place, so readers see the old content or the new. The default root is shared process state:
 * it can be replaced until the default stores are marked open, and a process-state reset clears
 * both. Failures are returned as false or an empty optional, often with a logged warning.
 */
#include "engine/storage/data_folder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "engine/core/log.h"
#include "engine/core/process_state.h"

namespace engine {
namespace {

constexpr std::string_view PartialMarker = ".partial-";

struct FolderState {
    // While unset, the default path is worked out from the environment on each call.
    std::optional<std::filesystem::path> defaultRoot;
    bool defaultStoresOpen = false;
};

FolderState& State() {
    static FolderState* state = [] {
        static FolderState s;
        // The reset assigns over the same static object, so the pointer State keeps stays valid.
        AddProcessStateReset("engine.storage.data_folder", [] { s = FolderState{}; });
        return &s;
    }();
    return *state;
}

// $HOME, else the account's home from the user database; never a shared folder such as /tmp.
std::filesystem::path HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') return home;
    // getpwuid_r places the entry's strings in this buffer. The returned path copies the folder
    // name before the buffer is destroyed.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] != '\0')
        return found->pw_dir;
    return std::filesystem::current_path();
}

// Reads errno at the moment of the call, so a library call made in between can change the text.
std::string ErrnoText() {
    return std::strerror(errno);
}

// Temporary files look like ".<name>.partial-XXXXXX"; List hides them.
bool IsPartialName(std::string_view name) {
    // The shortest length accepted is 1 + 9 + 6 = 16. In ".a.partial-Xy12Zq", 17 characters long,
    // the marker is looked for at 17 - 6 - 9 = 2, just after ".a".
    if (name.size() < 1 + PartialMarker.size() + 6 || name.front() != '.') return false;
    return name.substr(name.size() - 6 - PartialMarker.size(), PartialMarker.size()) == PartialMarker;
}

// Sole owner of a descriptor. Copying is deleted because two owners would close the same number
// twice. A negative value stands for a failed open and is not closed.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : _fd(fd) {}
    ~FileDescriptor() {
        if (_fd >= 0) ::close(_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return _fd; }
    // Closes now so the caller can see the error close reports.
    bool Close() {
        int fd = _fd;
        // Cleared before closing so the destructor does not close the number again, when it may
        // already belong to another file.
        _fd = -1;
        return ::close(fd) == 0;
    }

  private:
    int _fd;
};

// One write may accept fewer bytes than offered: if 60 of 100 are taken, the next call starts at
// offset 60 with 40 left. An interrupted call is repeated, and empty input succeeds without a
// call.
bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A renamed or linked file survives a crash only once its folder entry is on disk too. This is
// best effort: the file's content is already synced, so a failure here is not reported.
void SyncFolder(const std::filesystem::path& folder) {
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());
}

// The warning gives the operation but not the refused name.
bool CheckName(std::string_view name, std::string_view operation) {
    if (IsPlainFileName(name)) return true;
    Log::Warning(std::string("DataFolder ") + std::string(operation) +
                 ": refused a name that is not a plain file name");
    return false;
}

void NarrowToOwner(const std::filesystem::path& folder) {
    struct stat info {};
    // Leaves alone a path that is not a folder or belongs to another user.
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) return;
    // The mask includes the set-id and sticky bits, so a mode such as 01700 also counts as
    // different and is reset to 0700.
    if ((info.st_mode & 07777) != 0700 && ::chmod(folder.c_str(), 0700) != 0)
        Log::Warning("DataFolder: cannot make " + folder.string() + " private: " + ErrnoText());
}

}  // namespace

bool IsPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The explicit length of 3 brings the null character into the set; without it the literal
    // would end at that character.
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::filesystem::path DefaultDataFolderPath(std::string_view appName) {
    // The XDG rules say a relative value is invalid and must be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/')
        return std::filesystem::path(xdg) / appName;
    return HomeFolder() / ".local" / "share" / appName;
}

DataFolder::DataFolder(std::filesystem::path root) : _root(std::move(root)) {}

DataFolder DataFolder::Default() {
    const auto& state = State();
    if (state.defaultRoot) return DataFolder(*state.defaultRoot);
    return DataFolder(DefaultDataFolderPath(DefaultAppName));
}

void DataFolder::SetDefaultRoot(std::filesystem::path root) {
    auto& state = State();
    // Setting the root already in use is still accepted after the stores open; a different one
    // throws before anything changes.
    if (state.defaultStoresOpen && Default().Root() != root)
        throw std::logic_error("DataFolder::SetDefaultRoot called after the default stores were opened");
    state.defaultRoot = std::move(root);
}

bool DataFolder::EnsureExists() const {
    // Made one level at a time, each owner-only: create_directories would leave every folder it
    // makes open to other local users, the app's own data folder above a subfolder included.
    std::vector<std::filesystem::path> missing;
    std::error_code error;
    // Collects the missing levels from the deepest upwards. For /d/app/saves with just /d present,
    // it gathers saves and then app. A relative path ends when its parent is empty.
    for (std::filesystem::path at = _root; !at.empty() && !std::filesystem::exists(at, error);
         at = at.parent_path()) {
        missing.push_back(at);
        // The filesystem root is its own parent, so the walk has to stop there.
        if (at == at.parent_path()) break;
    }
    // Goes backwards so that parents are made before their children. EEXIST is accepted because
    // another process may have made the folder since the walk.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) {
            Log::Warning("DataFolder: cannot create " + _root.string() + ": " + ErrnoText());
            return false;
        }
    }
    // The path may exist as something other than a folder, which the loop above would not notice.
    if (!std::filesystem::is_directory(_root, error)) {
        Log::Warning("DataFolder: cannot create " + _root.string() + ": not a folder");
        return false;
    }
    // Whoever made them and however: the folder and the app's data folder above it are narrowed on
    // every open.
    NarrowToOwner(_root);
    const std::filesystem::path dataRoot = Default().Root();
    // Compares whole path components, and reaching the end of the data root means it is a leading
    // part of this folder. With /d/app as data root, /d/app/saves matches but /d/apple does not.
    const auto [end, rest] = std::mismatch(dataRoot.begin(), dataRoot.end(), _root.begin(), _root.end());
    if (end == dataRoot.end() && dataRoot != _root) NarrowToOwner(dataRoot);
    (void)rest;
    return true;
}

// Gives false for a refused name without logging, and also for a folder of that name.
bool DataFolder::Exists(std::string_view name) const {
    if (!IsPlainFileName(name)) return false;
    std::error_code error;
    return std::filesystem::is_regular_file(_root / name, error);
}

// An empty file gives an empty list, while a missing one gives no value. Reading does not create
// the folder.
std::optional<std::vector<std::uint8_t>> DataFolder::ReadAllBytes(std::string_view name) const {
    if (!CheckName(name, "ReadAllBytes")) return std::nullopt;
    return storage_detail::ReadFile(_root / name);
}

bool DataFolder::WriteAllBytes(std::string_view name, std::span<const std::uint8_t> bytes) const {
    // The name is checked first, so a refused write does not create the folder.
    if (!CheckName(name, "WriteAllBytes") || !EnsureExists()) return false;
    return storage_detail::WriteFileAtomically(_root / name, bytes);
}

bool DataFolder::WriteAllBytes(std::string_view name, std::string_view bytes) const {
    return WriteAllBytes(name, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// Removing a name that does not exist counts as success, since remove reports no error for it.
// Folders are refused first because remove would delete an empty one.
bool DataFolder::Delete(std::string_view name) const {
    if (!CheckName(name, "Delete")) return false;
    std::error_code error;
    auto path = _root / name;
    if (std::filesystem::is_directory(path, error)) return false;
    std::filesystem::remove(path, error);
    if (error) {
        Log::Warning("DataFolder Delete: " + error.message());
        return false;
    }
    return true;
}

// A missing folder gives an empty list, and an error during the walk ends it with the names found
// so far. Names are sorted because directory order is unspecified.
std::vector<std::string> DataFolder::List() const {
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(_root, error), end; !error && it != end;
         it.increment(error)) {
        // Kept apart from the loop's error so that one unreadable entry is skipped and does not
        // end the listing.
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        std::string name = it->path().filename().string();
        if (!IsPartialName(name)) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

namespace storage_detail {

bool WriteFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                         unsigned mode, bool exclusive) {
    std::string hidden = ".";
    hidden += target.filename().string();
    // The temporary file sits in the target's own folder because rename and link do not work
    // across filesystems. mkostemp writes the chosen suffix into this string, which the later
    // steps use as the real path.
    std::string temp = (target.parent_path() / hidden).string() + std::string(PartialMarker) + "XXXXXX";
    FileDescriptor file(::mkostemp(temp.data(), O_CLOEXEC));
    if (file.get() < 0) {
        Log::Warning("DataFolder: cannot create a temporary file in " + target.parent_path().string() + ": " +
                     ErrnoText());
        return false;
    }
    // mkostemp creates the file with mode 0600, so the requested mode is set explicitly. The sync
    // comes before the file gets its final name, so that name does not appear ahead of its content
    // after a crash.
    bool written = ::fchmod(file.get(), static_cast<mode_t>(mode)) == 0 && WriteAll(file.get(), bytes) &&
                   ::fsync(file.get()) == 0;
    // Close stands first so that it runs even when writing failed, and an error it reports counts
    // as a failed write.
    written = file.Close() && written;
    if (!written) {
        Log::Warning("DataFolder: cannot write " + target.filename().string() + ": " + ErrnoText());
        ::unlink(temp.c_str());
        return false;
    }
    if (exclusive) {
        // link() refuses an existing target, which rename() would silently replace.
        bool linked = ::link(temp.c_str(), target.c_str()) == 0;
        // Saved at once because unlink may overwrite errno.
        int linkError = errno;
        ::unlink(temp.c_str());
        if (!linked) {
            // An existing target is an ordinary outcome of an exclusive write, so it returns false
            // without a warning.
            if (linkError != EEXIST)
                Log::Warning("DataFolder: cannot create " + target.filename().string() + ": " +
                             std::strerror(linkError));
            return false;
        }
    } else if (::rename(temp.c_str(), target.c_str()) != 0) {
        Log::Warning("DataFolder: cannot replace " + target.filename().string() + ": " + ErrnoText());
        ::unlink(temp.c_str());
        return false;
    }
    SyncFolder(target.parent_path());
    return true;
}

std::optional<std::vector<std::uint8_t>> ReadFile(const std::filesystem::path& path) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) return std::nullopt;
    struct stat info {};
    // Asks the open descriptor and not the path, so the check applies to the very file being read.
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    // The size is just a hint for the allocation. The loop reads until end of file, so a file that
    // grows or shrinks meanwhile is still read to its end.
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    std::uint8_t buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(file.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            Log::Warning("DataFolder: cannot read " + path.filename().string() + ": " + ErrnoText());
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

bool DefaultStoresOpen() {
    return State().defaultStoresOpen;
}
// From here until a process-state reset, SetDefaultRoot refuses a different root.
void MarkDefaultStoresOpen() {
    State().defaultStoresOpen = true;
}

}  // namespace storage_detail

}  // namespace engine
