/*
 * Reads, unpacks and writes content bundles. LoadFromMemory checks the header, manifest and
 * entries of a byte string and only then hands out a bundle that owns the bytes; the accessors and
 * UnpackAssets rely on those checks and cut entries out by offset without testing ranges again.
 * The writer gathers files in order, and Build turns them into the layout the loader reads. Both
 * sides use the same scene path constants and the same plain path test, so they must change
 * together.
 */
#include "engine/content/content_bundle.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "engine/serial/asset_database.h"
#include "engine/storage/data_folder.h"

namespace engine {

namespace {

constexpr std::string_view kScenePrefix = "scenes/";
constexpr std::string_view kSceneSuffix = ".json";
// 8 bytes of magic and 4 of manifest length make 12, where the manifest starts.
constexpr std::size_t kHeaderSize = ContentBundle::kMagic.size() + 4;
// A manifest is a short list of paths; anything bigger is not a bundle of ours.
constexpr std::uint32_t kMaxManifestBytes = 16u << 20;

// The inverse of the cut in sceneNames: "Kidney" becomes "scenes/Kidney.json". The name is not
// checked here; AddScene does that before calling.
std::string ScenePath(std::string_view sceneName) {
    return std::string(kScenePrefix) + std::string(sceneName) + std::string(kSceneSuffix);
}

// Binary mode keeps line ends as they are, so sizes match the file. A file that did not open
// leaves `in` failed and throws; an empty file only marks `bytes` as failed and gives an empty
// string.
std::string ReadWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in && !in.eof()) throw std::runtime_error("cannot read " + file.string());
    return std::move(bytes).str();
}

bool Refuse(std::string* whyNot, std::string reason) {
    if (whyNot) *whyNot = std::move(reason);
    return false;
}

}  // namespace

// The size must exceed 7 + 5, so "scenes/.json", with no name between, is no scene. A further
// slash rules out "scenes/a/b.json", which then counts as an asset.
bool ContentBundle::IsScenePath(std::string_view path) {
    return path.size() > kScenePrefix.size() + kSceneSuffix.size() && path.starts_with(kScenePrefix) &&
           path.ends_with(kSceneSuffix) && path.find('/', kScenePrefix.size()) == std::string_view::npos;
}

std::shared_ptr<ContentBundle> ContentBundle::LoadFromMemory(std::string bytes, std::string* whyNot) {
    // The length test also makes it certain that the four length bytes read below exist.
    if (bytes.size() < kHeaderSize || std::string_view(bytes).substr(0, kMagic.size()) != kMagic) {
        Refuse(whyNot, "the bytes do not start like a content bundle");
        return nullptr;
    }
    // Goes from the highest byte down because the lowest is stored first: 10 02 00 00 in hex gives
    // 0x210, or 528. Without the unsigned char cast, a byte above 0x7f could be sign-extended and
    // fill the upper bits.
    std::uint32_t manifestSize = 0;
    for (int i = 3; i >= 0; --i)
        manifestSize = (manifestSize << 8) | static_cast<unsigned char>(bytes[kMagic.size() + i]);
    // The subtraction cannot wrap, as the bytes are known to hold at least the header.
    if (manifestSize > kMaxManifestBytes || manifestSize > bytes.size() - kHeaderSize) {
        Refuse(whyNot, "the bundle's manifest runs past its end");
        return nullptr;
    }

    auto bundle = std::make_shared<ContentBundle>();
    bundle->_payloadStart = kHeaderSize + manifestSize;
    const std::uint64_t payloadSize = bytes.size() - bundle->_payloadStart;
    try {
        const Json manifest = JsonModel::ParseText(std::string_view(bytes).substr(kHeaderSize, manifestSize));
        if (!manifest.is_object() || !manifest.contains("name") || !manifest["name"].is_string() ||
            !manifest.contains("entries") || !manifest["entries"].is_array()) {
            Refuse(whyNot, "the bundle's manifest lacks its name or entries");
            return nullptr;
        }
        bundle->_name = manifest["name"].get<std::string>();
        for (const Json& item : manifest["entries"]) {
            // Asking for unsigned numbers turns away negatives and fractions before they are read
            // as 64-bit values.
            if (!item.is_object() || !item.contains("path") || !item["path"].is_string() ||
                !item.contains("offset") || !item["offset"].is_number_unsigned() || !item.contains("size") ||
                !item["size"].is_number_unsigned()) {
                Refuse(whyNot, "a bundle entry lacks its path, offset or size");
                return nullptr;
            }
            ContentBundleEntry entry{item["path"].get<std::string>(), item["offset"].get<std::uint64_t>(),
                                     item["size"].get<std::uint64_t>()};
            // UnpackAssets joins this path to its folder as it stands, so it must be judged here.
            if (!AssetDatabase::IsPlainPath(entry.path)) {
                Refuse(whyNot, "the bundle entry \"" + entry.path + "\" is not a plain path");
                return nullptr;
            }
            // Compares with what is left after the offset, as offset + size could wrap round in 64
            // bits. With a payload of 10, offset 4 leaves 6, so size 7 is refused and size 6 fits.
            if (entry.offset > payloadSize || entry.size > payloadSize - entry.offset) {
                Refuse(whyNot, "the bundle entry \"" + entry.path + "\" runs past the bundle's end");
                return nullptr;
            }
            // The index stores the position the entry is about to take, so this must come before
            // the push_back.
            if (!bundle->_index.emplace(entry.path, bundle->_entries.size()).second) {
                Refuse(whyNot, "the bundle holds \"" + entry.path + "\" twice");
                return nullptr;
            }
            bundle->_entries.push_back(std::move(entry));
        }
    } catch (const JsonParseError& error) {
        Refuse(whyNot, std::string("the bundle's manifest is not JSON: ") + error.what());
        return nullptr;
    }
    // Moved only now, because the manifest was parsed through a view of `bytes`.
    bundle->_bytes = std::move(bytes);
    return bundle;
}

std::vector<std::string> ContentBundle::sceneNames() const {
    std::vector<std::string> names;
    for (const auto& entry : _entries)
        if (IsScenePath(entry.path))
            names.push_back(entry.path.substr(kScenePrefix.size(),
                                              entry.path.size() - kScenePrefix.size() - kSceneSuffix.size()));
    return names;
}

bool ContentBundle::HasScene(std::string_view sceneName) const {
    return EntryBytes(ScenePath(sceneName)).has_value();
}

// Parses the text anew on each call. Loading checks the manifest only, so a scene that is not JSON
// first shows up here.
Json ContentBundle::SceneDocument(std::string_view sceneName) const {
    auto text = EntryBytes(ScenePath(sceneName));
    if (!text)
        throw std::out_of_range("content bundle '" + _name + "' holds no scene '" + std::string(sceneName) +
                                "'");
    return JsonModel::ParseText(*text);
}

// The view points into _bytes, so it must not outlive the bundle. Offsets count from the payload:
// with a manifest of 100 bytes the payload starts at 112, and an entry at offset 20 begins at byte
// 132.
std::optional<std::string_view> ContentBundle::EntryBytes(std::string_view path) const {
    auto found = _index.find(path);
    if (found == _index.end()) return std::nullopt;
    const ContentBundleEntry& entry = _entries[found->second];
    return std::string_view(_bytes).substr(_payloadStart + entry.offset, entry.size);
}

bool ContentBundle::HasAssets() const {
    return std::any_of(_entries.begin(), _entries.end(),
                       [](const ContentBundleEntry& e) { return !IsScenePath(e.path); });
}

bool ContentBundle::UnpackAssets(const std::filesystem::path& folder, std::string* error) const {
    std::error_code ec;
    // Clears the whole folder so that files of an earlier bundle do not linger; it must therefore
    // hold nothing else worth keeping. A failed write later on leaves the files already unpacked
    // in place.
    std::filesystem::remove_all(folder, ec);
    for (const auto& entry : _entries) {
        if (IsScenePath(entry.path)) continue;
        // An absolute entry path would replace `folder` in this join, which is one reason loading
        // insists on plain paths.
        const std::filesystem::path file = folder / entry.path;
        // Unpacked under the data folder, so owner-only like everything else the app puts there.
        DataFolder(file.parent_path()).EnsureExists();
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        // Done while the file is still empty, so access is narrowed before any content goes in.
        std::filesystem::permissions(
            file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, ec);
        out.write(_bytes.data() + _payloadStart + entry.offset, static_cast<std::streamsize>(entry.size));
        // Closing flushes the last buffered bytes, so a full disk is seen by the test below.
        out.close();
        if (!out) {
            if (error) *error = "cannot write " + file.string();
            return false;
        }
    }
    return true;
}

// ---- writer ----

void ContentBundleWriter::AddScene(std::string_view sceneName, std::string documentText) {
    // A name such as "a/b" would be stored as "scenes/a/b.json", which IsScenePath does not count
    // as a scene.
    if (sceneName.empty() || sceneName.find('/') != std::string_view::npos)
        throw std::invalid_argument("a scene name is one plain segment: \"" + std::string(sceneName) + "\"");
    AddFile(ScenePath(sceneName), std::move(documentText));
}

void ContentBundleWriter::AddFile(std::string path, std::string bytes) {
    // The same test the loader applies, so a path accepted here is not refused on reading.
    if (!AssetDatabase::IsPlainPath(path))
        throw std::invalid_argument("\"" + path + "\" is not a plain path");
    for (const auto& [taken, ignored] : _files)
        if (taken == path) throw std::invalid_argument("\"" + path + "\" is in the bundle already");
    _files.emplace_back(std::move(path), std::move(bytes));
}

// Offsets count from the end of the manifest, so they do not depend on its length, which itself
// changes with their digits. Files of 5 and 7 bytes get offsets 0 and 5.
std::string ContentBundleWriter::Build(std::uint64_t padToSize) const {
    Json manifest = Json::object();
    manifest["name"] = _name;
    manifest["entries"] = Json::array();
    std::uint64_t offset = 0;
    for (const auto& [path, bytes] : _files) {
        manifest["entries"].push_back({{"path", path}, {"offset", offset}, {"size", bytes.size()}});
        offset += bytes.size();
    }
    const std::string manifestText = manifest.dump();
    const auto manifestSize = static_cast<std::uint32_t>(manifestText.size());

    std::string out(ContentBundle::kMagic);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((manifestSize >> (8 * i)) & 0xff));
    out += manifestText;
    // Must follow the same order as the loop above, or the offsets point at the wrong bytes.
    for (const auto& [path, bytes] : _files) out += bytes;
    // Grows only: a `padToSize` below the real size cuts nothing off.
    if (padToSize > out.size()) out.resize(padToSize, '\0');
    return out;
}

void ContentBundleWriter::AddFolder(const std::filesystem::path& folder) {
    if (!std::filesystem::is_directory(folder))
        throw std::runtime_error(folder.string() + " is not a folder of scene documents");
    std::vector<std::filesystem::path> files;
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder))
        if (item.is_regular_file()) files.push_back(item.path());
    // Directory iteration has no fixed order; sorting makes the same folder give the same entry
    // order.
    std::sort(files.begin(), files.end());

    int scenes = 0;
    for (const auto& file : files) {
        // The generic form has '/' on every platform, as entry paths require.
        const std::string relative = file.lexically_relative(folder).generic_string();
        std::string bytes = ReadWholeFile(file);
        if (file.extension() == ".json") {
            try {
                // The result is thrown away: parsing only rejects broken JSON, assets included,
                // and the file's own bytes are what gets packed.
                JsonModel::ParseText(bytes);
            } catch (const JsonParseError& error) {
                throw JsonParseError(relative + ": " + error.what());
            }
        }
        const bool direct = relative.find('/') == std::string::npos;
        if (direct && file.extension() == ".json") {
            AddScene(file.stem().string(), std::move(bytes));
            ++scenes;
        } else if (!direct) {
            AddFile(relative, std::move(bytes));
        }
    }
    // Counts the scenes of this folder alone, so ones added earlier by AddScene do not help. Files
    // added before the throw stay in the writer.
    if (scenes == 0)
        throw std::runtime_error(folder.string() + " holds no scene document (*.json at its top)");
}

}  // namespace engine
