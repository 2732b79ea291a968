/*
 * Turns a folder into one bundle in memory, then puts its bytes and its catalogue entries on the
 * shelf. The packed bytes are read back to learn the scene names and asset paths, so the catalogue
 * describes what the bundle really holds. Nothing is written to the shelf until packing and
 * reading back have succeeded, so a failure there leaves the shelf as it was.
 */
#include "standin/content_pack.h"

#include <stdexcept>

#include "engine/content/content_bundle.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/digest.h"

namespace standin {

namespace {

// Only a dot after the last slash starts an extension: "img/flask.png" gives "img/flask", while
// "v1.2/readme" stays whole.
std::string AssetKey(const std::string& path) {
    auto dot = path.rfind('.');
    auto slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
    return path.substr(0, dot);
}

}  // namespace

PublishedBundle PublishContentFolder(ContentShelf& shelf, const std::filesystem::path& folder,
                                     std::string bundleName, const PublishOptions& options) {
    if (!engine::IsPlainFileName(bundleName))
        throw std::invalid_argument("a bundle name must be a plain file name: \"" + bundleName + "\"");
    engine::ContentBundleWriter writer(bundleName);
    writer.AddFolder(folder);
    std::string bytes = writer.Build(options.padToBytes);
    auto bundle = engine::ContentBundle::LoadFromMemory(bytes);
    if (!bundle) throw std::runtime_error("the packed bundle does not read back");

    PublishedBundle published;
    published.name = bundleName;
    published.size = bytes.size();
    published.sha256 = engine::Sha256Hex(bytes);

    // Starts from the present catalogue so that entries of other bundles survive; entries of the
    // same name are overwritten.
    nlohmann::json catalog = shelf.Catalog();
    catalog["bundles"][bundleName] = {
        {"size", published.size}, {"sha256", published.sha256}, {"provider", options.provider}};
    for (const auto& scene : bundle->sceneNames()) {
        catalog["keys"][scene] = {
            {"type", "scene"}, {"bundle", bundleName}, {"scene", scene}, {"deps", options.dependencies}};
        published.keys.push_back(scene);
    }
    for (const auto& entry : bundle->entries()) {
        // Scenes already have a key by name from the loop above.
        if (engine::ContentBundle::IsScenePath(entry.path)) continue;
        const std::string key = AssetKey(entry.path);
        catalog["keys"][key] = {{"type", "asset"}, {"bundle", bundleName}, {"path", key}};
        published.keys.push_back(key);
    }
    // The bytes go first, so a new bundle is not listed before it can be fetched.
    shelf.PutBundle(bundleName, bytes);
    shelf.PutCatalog(catalog);
    return published;
}

}  // namespace standin
