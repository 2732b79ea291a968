// The asset database: data assets and templates loaded once per path and shared for the process.
//
// Files: an asset path is relative to an assets folder and has no extension ("QuestsCOnfig/QuestContainer").
// A data asset is the file <path>.json holding {"type": "<registered asset type>", "fields": {...}};
// a template is <path>.json holding a document ({"objects": [...]}, see scene_document.h); a text asset
// is <path>.txt (or <path>.json) taken as it stands.
//
// Rules it keeps:
// - Identity: the first load of a path creates the asset; every later load, from any document, scene
//   or code, returns the same object, for the life of the process (ResetProcessState clears it).
// - Assets may refer to each other by path; a reference names the same shared object as a direct load.
// - A load that fails leaves nothing behind: neither the asset nor the ones first loaded on its behalf.
// - Paths come from documents, which may be downloaded, so a path must be plain: relative, '/'-separated,
//   with no empty, "." or ".." segment and no backslash. Anything else is refused before the file system
//   is touched.
// - Folders are searched in order: the added content folders, then the built-in assets folder.
//   The built-in folder defaults to the nearest folder named "assets" in or above the executable's
//   folder (then the working folder); tests set their own with SetRoot.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/serial/data_asset.h"
#include "engine/serial/document_error.h"

namespace engine {

class GameObject;
class Transform;

// A template document, parsed once; Instantiate builds a fresh subtree from it each time.
class Template : public DataAsset {
  public:
    explicit Template(Json document) : _document(std::move(document)) {}
    const Json& document() const { return _document; }

    // Builds the template's root under `parent` (null: at the root of the active scene). Throws
    // DocumentError (see scene_document.h).
    GameObject& Instantiate(Transform* parent = nullptr) const;

  private:
    Json _document;
};

class AssetDatabase {
  public:
    static AssetDatabase& Get();

    void SetRoot(std::filesystem::path root);
    const std::filesystem::path& root();
    // Folders of downloaded content, searched before the built-in folder.
    void AddSearchRoot(std::filesystem::path root);
    void RemoveSearchRoot(const std::filesystem::path& root);

    // The asset at `path`, loading it on first use. Throws DocumentError when there is no such asset,
    // the path is not plain, or the file is not a valid asset document.
    std::shared_ptr<DataAsset> Load(std::string_view path);
    // As Load, and the asset must be a T (a text asset is read as text).
    template <class T>
    std::shared_ptr<T> Load(std::string_view path) {
        std::shared_ptr<DataAsset> asset;
        if constexpr (std::is_same_v<T, TextAsset>) {
            asset = LoadText(path);
        } else {
            asset = Load(path);
        }
        auto typed = std::dynamic_pointer_cast<T>(asset);
        if (!typed) ThrowWrongType(path, *asset, typeid(T));
        return typed;
    }
    std::shared_ptr<TextAsset> LoadText(std::string_view path);

    // The loaded asset, without loading; nullptr when not loaded.
    std::shared_ptr<DataAsset> Find(std::string_view path) const;
    // Registers an asset built in code under `path` (tests, generated assets). Throws when taken.
    void Add(std::string path, std::shared_ptr<DataAsset> asset);

    // The file that holds `path` with one of `extensions`, searched in folder order; nullopt when none.
    std::optional<std::filesystem::path> Locate(std::string_view path,
                                                std::initializer_list<std::string_view> extensions);
    // The parsed JSON of a document file, uncached (scenes are read afresh on every load).
    Json ReadDocument(std::string_view path);

    static bool IsPlainPath(std::string_view path);

    void Clear();

  private:
    std::shared_ptr<DataAsset> LoadFromFile(const std::string& path, const std::filesystem::path& file);
    void Publish(const std::string& path, const std::shared_ptr<DataAsset>& asset);
    [[noreturn]] static void ThrowWrongType(std::string_view path, const DataAsset& asset,
                                            std::type_index expected);

    std::optional<std::filesystem::path> _root;
    std::vector<std::filesystem::path> _searchRoots;
    std::unordered_map<std::string, std::shared_ptr<DataAsset>> _assets;
    // Paths published by the load in progress; all withdrawn when it fails.
    std::vector<std::string> _pending;
    int _loadDepth = 0;
};

// Built-in assets by name, from the app's assets folder (AssetDatabase's built-in root).
class Resources {
  public:
    // nullptr when there is no such asset or it is not a T. Throws DocumentError for a malformed file.
    template <class T>
    static std::shared_ptr<T> Load(std::string_view name) {
        auto& database = AssetDatabase::Get();
        if (!AssetDatabase::IsPlainPath(name)) return nullptr;
        std::shared_ptr<DataAsset> asset = database.Find(name);
        if (!asset) {
            constexpr bool text = std::is_same_v<T, TextAsset>;
            if (!database.Locate(name, text ? std::initializer_list<std::string_view>{".txt", ".json"}
                                            : std::initializer_list<std::string_view>{".json"})) {
                return nullptr;
            }
            if constexpr (text) {
                asset = database.LoadText(name);
            } else {
                asset = database.Load(name);
            }
        }
        return std::dynamic_pointer_cast<T>(asset);
    }
};

}  // namespace engine
