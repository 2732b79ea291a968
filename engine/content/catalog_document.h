// The content catalogue as the content server publishes it ("/storage/addressables/catalog.json"):
// which bundle holds each key, what each bundle weighs and its SHA-256, who provides it, and which
// other keys a key needs.
//
//   {"version": 1,
//    "keys": {
//      "Kidney":  {"type": "scene", "bundle": "kidney.bundle", "deps": ["Organs"]},
//      "Organs":  {"type": "asset", "bundle": "organs.bundle", "path": "models/Organs"}},
//    "bundles": {
//      "kidney.bundle": {"size": 5767168, "sha256": "<64 hex digits>", "provider": "bundle"},
//      "organs.bundle": {"size": 1024, "sha256": "...", "provider": "cus"}}}
//
// - "type" is "scene" (the default) or "asset"; a scene key names the scene "scene" (default: the
//   key) in its bundle, an asset key the asset path "path" (default: the key).
// - "provider" is "bundle" (the default: the catalogue downloads it) or the id of a provider the app
//   registered, which then fetches the bundle itself.
//
// Rules it keeps:
// - Parsing checks everything it can before anything is used: every key's bundle is listed, bundle
//   names are plain file names, digests are 64 lower-case hex digits (they name cache files), sizes
//   are not negative, dependencies name listed keys. A faulty catalogue is refused whole with a
//   CatalogError naming the member.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class CatalogError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum class ContentKeyType { Scene, Asset };

struct CatalogKey {
    std::string key;
    ContentKeyType type = ContentKeyType::Scene;
    std::string bundle;
    // The scene name (scene keys) or asset path (asset keys).
    std::string address;
    std::vector<std::string> deps;
};

struct CatalogBundle {
    std::string name;
    std::int64_t size = 0;
    std::string sha256;
    std::string provider = "bundle";
};

class CatalogDocument {
  public:
    static constexpr std::string_view kDefaultProvider = "bundle";

    // Throws CatalogError.
    static CatalogDocument Parse(std::string_view text);

    const CatalogKey* FindKey(std::string_view key) const;
    const CatalogBundle* FindBundle(std::string_view name) const;
    const std::map<std::string, CatalogKey, std::less<>>& keys() const { return _keys; }
    const std::map<std::string, CatalogBundle, std::less<>>& bundles() const { return _bundles; }

    // The bundles `key` needs: its own first, then those of its dependencies, depth-first, each once
    // (a dependency cycle is followed once round). Empty when the key is unknown.
    std::vector<const CatalogBundle*> BundlesFor(std::string_view key) const;

    // The SHA-256 of the catalogue text, to tell whether the server's catalogue changed.
    const std::string& textDigest() const { return _textDigest; }

  private:
    std::map<std::string, CatalogKey, std::less<>> _keys;
    std::map<std::string, CatalogBundle, std::less<>> _bundles;
    std::string _textDigest;
};

bool IsSha256Hex(std::string_view text);

}  // namespace engine
