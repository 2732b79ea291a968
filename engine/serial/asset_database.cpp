/*
 * Maps plain asset paths to files under a list of folders and keeps one shared object per loaded
 * path. Load looks in the cache first, then locates and parses the JSON file, publishes the new
 * asset and reads its fields; a field that names another asset comes back in through
 * JsonReadContext::LoadAsset, so loads nest. The depth counter and the pending list tie such a
 * nest together, letting the outermost call withdraw what was published when it fails. Text assets
 * and uncached documents take shorter routes through the same path check and folder search.
 */
#include "engine/serial/asset_database.h"

#include <fstream>
#include <sstream>

#include "engine/core/process_state.h"
#include "engine/serial/type_registry.h"

namespace engine {

namespace {

// Walks up from the folder of the running executable, found through Linux's /proc, to the nearest
// one with an "assets" folder. If there is none, it falls back to "assets" under the working
// folder without checking that it exists.
std::filesystem::path DefaultRoot() {
    std::error_code error;
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        for (std::filesystem::path dir = executable.parent_path(); !dir.empty(); dir = dir.parent_path()) {
            if (std::filesystem::is_directory(dir / "assets", error)) return dir / "assets";
            // The parent of "/" is "/" itself, so without this break the walk would never end.
            if (dir == dir.parent_path()) break;
        }
    }
    return std::filesystem::current_path(error) / "assets";
}

std::optional<std::string> ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    // Only a read error on the file counts as failure. An empty file sets the fail bit on `text`,
    // not on `in`, and so comes back as an empty string.
    if (in.bad()) return std::nullopt;
    return std::move(text).str();
}

std::string LastSegment(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Resolves an asset reference met while reading fields. Failures leave as JsonParseError so the
// reader of the referring document can report them as its own. If A names B and B names a missing
// C, B's load throws DocumentError, which becomes a JsonParseError here and then a DocumentError
// for A.
std::shared_ptr<DataAsset> JsonReadContext::LoadAsset(const std::string& path, bool text) {
    auto& database = AssetDatabase::Get();
    if (!AssetDatabase::IsPlainPath(path)) throw JsonParseError("\"" + path + "\" is not a plain asset path");
    // Find comes first because an asset registered through Add may have no file to locate.
    if (database.Find(path) == nullptr &&
        !database.Locate(path, text ? std::initializer_list<std::string_view>{".txt", ".json"}
                                    : std::initializer_list<std::string_view>{".json"})) {
        throw JsonParseError("unknown asset \"" + path + "\"");
    }
    try {
        if (text) return database.LoadText(path);
        return database.Load(path);
    } catch (const DocumentError& error) {
        throw JsonParseError(std::string("the asset it names failed to load: ") + error.what());
    }
}

namespace json_detail {
// Throws JsonParseError, unlike AssetDatabase::ThrowWrongType, so the mismatch is reported against
// the field being read. typeid on the reference yields the asset's actual derived type.
void ThrowWrongAssetType(const std::string& path, const DataAsset& asset, std::type_index expected) {
    const auto& registry = TypeRegistry::Get();
    throw JsonParseError("asset \"" + path + "\" is of type " + registry.NameOf(typeid(asset)) + ", not " +
                         registry.NameOf(expected));
}
}  // namespace json_detail

AssetDatabase& AssetDatabase::Get() {
    static AssetDatabase database;
    // A static initialiser, so the reset is registered once, on the first call, however often Get
    // is called.
    static const bool resettable = [] {
        AddProcessStateReset("engine.serial.AssetDatabase", [] { database.Clear(); });
        return true;
    }();
    (void)resettable;
    return database;
}

// Affects later file searches only; assets already loaded stay cached under their paths.
void AssetDatabase::SetRoot(std::filesystem::path root) {
    _root = std::move(root);
}

// Works out the default on first use and keeps it until SetRoot or Clear, so a root set beforehand
// avoids the search altogether.
const std::filesystem::path& AssetDatabase::root() {
    if (!_root) _root = DefaultRoot();
    return *_root;
}

// Folders are searched in the order they were added, so on a clash the earlier one wins.
void AssetDatabase::AddSearchRoot(std::filesystem::path root) {
    _searchRoots.push_back(std::move(root));
}

void AssetDatabase::RemoveSearchRoot(const std::filesystem::path& root) {
    // Removes every equal entry. Paths compare by their text, so "a/b" does not remove "a/b/".
    std::erase(_searchRoots, root);
}

bool AssetDatabase::IsPlainPath(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    std::size_t start = 0;
    // The `<=` lets a trailing slash be caught: for "a/" the second pass starts at 2, equal to the
    // size, and finds an empty segment. For "a" the next start is 2, past the size of 1, and the
    // loop ends.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view segment = path.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        start = end + 1;
    }
    for (char c : path) {
        // A NUL would cut the name short when it reaches the operating system, so the file opened
        // would not be the path checked.
        if (c == '\\' || c == '\0') return false;
    }
    return true;
}

std::optional<std::filesystem::path> AssetDatabase::Locate(
    std::string_view path, std::initializer_list<std::string_view> extensions) {
    if (!IsPlainPath(path)) return std::nullopt;
    std::vector<std::filesystem::path> roots = _searchRoots;
    roots.push_back(root());
    // Folders form the outer loop, so a .json in an added folder is chosen over a .txt in the
    // built-in one, even when .txt is listed first.
    for (const auto& folder : roots) {
        for (std::string_view extension : extensions) {
            // The extension is appended to the text, not substituted, so "a.b" looks for
            // "a.b.json".
            std::filesystem::path candidate = folder / (std::string(path) + std::string(extension));
            std::error_code error;
            if (std::filesystem::is_regular_file(candidate, error)) return candidate;
        }
    }
    return std::nullopt;
}

std::shared_ptr<DataAsset> AssetDatabase::Find(std::string_view path) const {
    auto found = _assets.find(std::string(path));
    return found == _assets.end() ? nullptr : found->second;
}

// Registers outside any load: the path does not join _pending, so a failing load does not withdraw
// it.
void AssetDatabase::Add(std::string path, std::shared_ptr<DataAsset> asset) {
    if (!IsPlainPath(path)) throw std::invalid_argument("\"" + path + "\" is not a plain asset path");
    if (!asset) throw std::invalid_argument("no asset given for \"" + path + "\"");
    if (_assets.contains(path)) throw std::logic_error("asset \"" + path + "\" is already loaded");
    // Path and name are set before `path` is moved into the map below.
    asset->_path = path;
    asset->_name = LastSegment(path);
    _assets.emplace(std::move(path), std::move(asset));
}

// Makes the asset visible to Find and notes its path, so the outermost Load can take it back on
// failure.
void AssetDatabase::Publish(const std::string& path, const std::shared_ptr<DataAsset>& asset) {
    asset->_path = path;
    asset->_name = LastSegment(path);
    _assets.emplace(path, asset);
    _pending.push_back(path);
}

std::shared_ptr<DataAsset> AssetDatabase::Load(std::string_view path) {
    // In a reference cycle this returns an asset whose fields are still being read, which is what
    // ends the recursion.
    if (auto loaded = Find(path)) return loaded;
    std::string key(path);
    if (!IsPlainPath(key)) throw DocumentError(key, "", "", "not a plain asset path");
    auto file = Locate(key, {".json"});
    if (!file) throw DocumentError(key, "", "", "no such asset");

    // Taken before the depth is raised; nested loads see a depth above zero and leave _pending to
    // the outer call.
    const bool outermost = _loadDepth == 0;
    ++_loadDepth;
    try {
        auto asset = LoadFromFile(key, *file);
        --_loadDepth;
        if (outermost) _pending.clear();
        return asset;
    } catch (...) {
        --_loadDepth;
        // Withdrawal waits for the outermost load because assets in a cycle may hold each other.
        // If A loads B, B refers back to A, and A then fails, both are erased.
        if (outermost) {
            for (const std::string& pending : _pending) _assets.erase(pending);
            _pending.clear();
        }
        throw;
    }
}

std::shared_ptr<DataAsset> AssetDatabase::LoadFromFile(const std::string& path,
                                                       const std::filesystem::path& file) {
    auto text = ReadFile(file);
    if (!text) throw DocumentError(path, "", "", "the file cannot be read");
    Json document;
    try {
        document = JsonModel::ParseText(*text);
    } catch (const JsonParseError& error) {
        throw DocumentError(path, "", "", error.reason());
    }
    if (!document.is_object()) throw DocumentError(path, "", "", "an asset document is a JSON object");

    // An "objects" member marks a template, which keeps the whole document; its contents are not
    // examined here.
    if (document.contains("objects")) {
        auto asset = std::make_shared<Template>(std::move(document));
        Publish(path, asset);
        return asset;
    }

    // Stray members are refused, so a misspelt "fields" fails instead of silently leaving the
    // asset at its defaults.
    for (auto it = document.begin(); it != document.end(); ++it) {
        if (it.key() != "type" && it.key() != "fields")
            throw DocumentError(path, "", it.key(), "unknown member");
    }
    const Json* type = json_detail::FindMember(document, "type");
    if (type == nullptr || !type->is_string())
        throw DocumentError(path, "", "type", "the asset type is missing");
    const auto& typeName = type->get_ref<const std::string&>();
    const TypeInfo* info = TypeRegistry::Get().Find(typeName);
    if (info == nullptr) throw DocumentError(path, "", "type", "unknown type \"" + typeName + "\"");
    if (info->kind != TypeKind::DataAsset) {
        throw DocumentError(path, "", "type", "\"" + typeName + "\" is not a data-asset type");
    }

    std::shared_ptr<DataAsset> asset = info->createAsset();
    // Published before its fields are read, so assets that refer back to it get this very object.
    Publish(path, asset);
    // With "fields" absent or null, the asset stays as createAsset made it.
    if (const Json* fields = json_detail::FindMember(document, "fields");
        fields != nullptr && !fields->is_null()) {
        JsonReadContext context;
        context.rejectUnknownMembers = true;
        try {
            json_detail::ReadDescribed(info->fields, *fields, info->assetObject(*asset), context);
        } catch (const JsonParseError& error) {
            // An empty error path means the fault lies with the "fields" value itself, so that
            // name is reported.
            throw DocumentError(path, "", error.path().empty() ? "fields" : error.path(), error.reason());
        }
    }
    return asset;
}

// Takes the file's content unparsed. A path already loaded as another type is an error, since a
// path stands for one object.
std::shared_ptr<TextAsset> AssetDatabase::LoadText(std::string_view path) {
    std::string key(path);
    if (auto loaded = Find(key)) {
        auto text = std::dynamic_pointer_cast<TextAsset>(loaded);
        if (!text) ThrowWrongType(key, *loaded, typeid(TextAsset));
        return text;
    }
    if (!IsPlainPath(key)) throw DocumentError(key, "", "", "not a plain asset path");
    // Within one folder .txt is tried before .json.
    auto file = Locate(key, {".txt", ".json"});
    if (!file) throw DocumentError(key, "", "", "no such asset");
    auto content = ReadFile(*file);
    if (!content) throw DocumentError(key, "", "", "the file cannot be read");
    auto asset = std::make_shared<TextAsset>();
    asset->text = std::move(*content);
    asset->_path = key;
    asset->_name = LastSegment(key);
    _assets.emplace(key, asset);
    return asset;
}

// Neither consults nor fills _assets, so two calls parse the file twice.
Json AssetDatabase::ReadDocument(std::string_view path) {
    std::string key(path);
    if (!IsPlainPath(key)) throw DocumentError(key, "", "", "not a plain document path");
    auto file = Locate(key, {".json"});
    if (!file) throw DocumentError(key, "", "", "no such document");
    auto text = ReadFile(*file);
    if (!text) throw DocumentError(key, "", "", "the file cannot be read");
    try {
        return JsonModel::ParseText(*text);
    } catch (const JsonParseError& error) {
        throw DocumentError(key, "", "", error.reason());
    }
}

void AssetDatabase::ThrowWrongType(std::string_view path, const DataAsset& asset, std::type_index expected) {
    const auto& registry = TypeRegistry::Get();
    throw DocumentError(
        std::string(path), "", "",
        "the asset is of type " + registry.NameOf(typeid(asset)) + ", not " + registry.NameOf(expected));
}

// Objects still held by callers live on, but a later Load of the same path creates a new one, so
// pointers from before and after do not match.
void AssetDatabase::Clear() {
    _root.reset();
    _searchRoots.clear();
    _assets.clear();
    _pending.clear();
    _loadDepth = 0;
}

}  // namespace engine
