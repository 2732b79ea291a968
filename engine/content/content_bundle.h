// Content bundles: the files the content server hands out. A bundle holds one or more scene
// documents and the asset files they refer to.
//
// Layout (all integers little-endian):
//   "LABBNDL1"                     8 bytes of magic
//   u32 manifest length, then the manifest, JSON:
//     {"name": "kidney.bundle",
//      "entries": [{"path": "scenes/Kidney.json", "offset": 0, "size": 1234}, ...]}
//   the payload: every entry's bytes, at its offset from the end of the manifest
//   anything after the last entry is padding and is ignored
// Entries under "scenes/" ending in ".json" are scene documents named by their file stem; every
// other entry is an asset file at its asset path ("quests/Quest1.json"), found by the asset
// database once the bundle is unpacked into a folder it searches.
//
// Rules it keeps:
// - Reading checks the whole layout before anything is used: the magic, the manifest, every entry
//   inside the payload, and every path plain (relative, '/'-separated, no "." or ".." segment), so a
//   bundle cannot make Unpack write outside its folder.
// - A bundle read from bytes keeps them, so the same bytes can be checked against a digest, cached
//   and unpacked.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/serial/json_model.h"

namespace engine {

struct ContentBundleEntry {
    std::string path;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

class ContentBundle {
  public:
    static constexpr std::string_view kMagic = "LABBNDL1";

    // The bundle in `bytes`, or null when they do not form one; `whyNot` (when given) says why.
    static std::shared_ptr<ContentBundle> LoadFromMemory(std::string bytes, std::string* whyNot = nullptr);

    const std::string& name() const { return _name; }
    const std::vector<ContentBundleEntry>& entries() const { return _entries; }
    const std::string& bytes() const { return _bytes; }

    // Scene names, in entry order.
    std::vector<std::string> sceneNames() const;
    bool HasScene(std::string_view sceneName) const;
    // The parsed scene document; throws JsonParseError when the entry is not JSON, and
    // std::out_of_range when the bundle holds no such scene.
    Json SceneDocument(std::string_view sceneName) const;
    std::optional<std::string_view> EntryBytes(std::string_view path) const;
    bool HasAssets() const;

    // Writes every asset entry (scenes stay in memory) under `folder`, replacing what is there.
    // False, with `error` set, when a file cannot be written.
    bool UnpackAssets(const std::filesystem::path& folder, std::string* error = nullptr) const;

    static bool IsScenePath(std::string_view path);

  private:
    std::string _name;
    std::vector<ContentBundleEntry> _entries;
    // Entry position by path: a manifest from outside may list any number of entries.
    std::map<std::string, std::size_t, std::less<>> _index;
    std::string _bytes;
    std::size_t _payloadStart = 0;
};

// Builds bundle bytes. Used by the stand-in's packing tool; the layout lives here with its reader.
class ContentBundleWriter {
  public:
    explicit ContentBundleWriter(std::string bundleName) : _name(std::move(bundleName)) {}

    // Throws std::invalid_argument for a path that is not plain or is already taken.
    void AddScene(std::string_view sceneName, std::string documentText);
    void AddFile(std::string path, std::string bytes);

    // The bundle, padded with zero bytes up to `padToSize` when that is larger.
    std::string Build(std::uint64_t padToSize = 0) const;

    // Adds a folder: every ".json" file directly inside it is a scene document named by its stem;
    // every file in a subfolder is an asset at its path relative to `folder`; other files directly
    // inside it (notes, a licence) are left out. Throws
    // std::runtime_error when the folder holds no scene or a file cannot be read, and
    // JsonParseError naming the file when a document is not JSON.
    void AddFolder(const std::filesystem::path& folder);

  private:
    std::string _name;
    std::vector<std::pair<std::string, std::string>> _files;
};

}  // namespace engine
