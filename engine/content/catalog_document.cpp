/*
 * Turns the text of a catalogue into checked maps of keys and bundles, then answers lookups on
 * them. Parse checks the outer shape first, reads the bundles, then the keys that refer to them,
 * and last the links between keys; the first fault ends it with a CatalogError, so a caller gets a
 * complete document or none. FindKey and FindBundle look up single entries, and BundlesFor walks
 * the dependencies through both. The pointers they return lead into the document's own maps and
 * are good only while it lives.
 */
#include "engine/content/catalog_document.h"

#include <algorithm>
#include <functional>
#include <set>

#include "engine/serial/json_model.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/digest.h"

namespace engine {

namespace {

// Being noreturn, it can close an if-chain, as the type check in Parse does, with no value left
// unset after it.
[[noreturn]] void Fault(const std::string& where, const std::string& why) {
    throw CatalogError("content catalogue: " + where + ": " + why);
}

// A null member counts as absent and gives the fallback; a number or list in its place is a fault.
std::string Text(const Json& object, const char* member, const std::string& where, std::string fallback) {
    if (!object.contains(member) || object[member].is_null()) return fallback;
    if (!object[member].is_string()) Fault(where + "." + member, "not text");
    return object[member].get<std::string>();
}

}  // namespace

// Compares plain character ranges, so the locale has no say and capitals fail.
bool IsSha256Hex(std::string_view text) {
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

CatalogDocument CatalogDocument::Parse(std::string_view text) {
    Json root;
    try {
        root = JsonModel::ParseText(text);
    } catch (const JsonParseError& error) {
        Fault("the text", std::string("not JSON: ") + error.what());
    }
    if (!root.is_object()) Fault("the text", "not a JSON object");
    if (!root.contains("keys") || !root["keys"].is_object()) Fault("keys", "missing or not an object");
    if (!root.contains("bundles") || !root["bundles"].is_object())
        Fault("bundles", "missing or not an object");

    CatalogDocument document;
    // Taken over the raw text, so a change of spacing alone gives another digest.
    document._textDigest = Sha256Hex(text);
    for (const auto& [name, item] : root["bundles"].items()) {
        const std::string where = "bundles." + name;
        if (!IsPlainFileName(name)) Fault(where, "a bundle name must be a plain file name");
        if (!item.is_object()) Fault(where, "not an object");
        CatalogBundle bundle;
        bundle.name = name;
        if (!item.contains("size") || !item["size"].is_number_integer())
            Fault(where + ".size", "not an integer");
        bundle.size = item["size"].get<std::int64_t>();
        if (bundle.size < 0) Fault(where + ".size", "negative");
        bundle.sha256 = Text(item, "sha256", where, "");
        if (!IsSha256Hex(bundle.sha256)) Fault(where + ".sha256", "not 64 lower-case hex digits");
        bundle.provider = Text(item, "provider", where, std::string(kDefaultProvider));
        if (bundle.provider.empty()) Fault(where + ".provider", "empty");
        document._bundles.emplace(name, std::move(bundle));
    }
    // Keys come after the bundles because the bundle check below looks in the finished _bundles.
    for (const auto& [key, item] : root["keys"].items()) {
        const std::string where = "keys." + key;
        if (key.empty()) Fault("keys", "an empty key");
        if (!item.is_object()) Fault(where, "not an object");
        CatalogKey entry;
        entry.key = key;
        const std::string type = Text(item, "type", where, "scene");
        if (type == "scene")
            entry.type = ContentKeyType::Scene;
        else if (type == "asset")
            entry.type = ContentKeyType::Asset;
        else
            Fault(where + ".type", "\"" + type + "\" is neither \"scene\" nor \"asset\"");
        entry.bundle = Text(item, "bundle", where, "");
        if (!document._bundles.count(entry.bundle))
            Fault(where + ".bundle", "\"" + entry.bundle + "\" is not listed under bundles");
        // The type picks the member: a scene key reads "scene", an asset key "path". A "path" on a
        // scene key is thus ignored.
        entry.address = Text(item, entry.type == ContentKeyType::Scene ? "scene" : "path", where, key);
        if (item.contains("deps") && !item["deps"].is_null()) {
            if (!item["deps"].is_array()) Fault(where + ".deps", "not a list");
            for (const Json& dep : item["deps"]) {
                if (!dep.is_string()) Fault(where + ".deps", "holds something that is not a key");
                entry.deps.push_back(dep.get<std::string>());
            }
        }
        document._keys.emplace(key, std::move(entry));
    }
    // Needs its own pass: a key may depend on one that is read later, so no link can be judged
    // until _keys is full.
    for (const auto& [key, entry] : document._keys)
        for (const auto& dep : entry.deps)
            if (!document._keys.count(dep))
                Fault("keys." + key + ".deps", "\"" + dep + "\" is not a listed key");
    return document;
}

const CatalogKey* CatalogDocument::FindKey(std::string_view key) const {
    auto it = _keys.find(key);
    return it == _keys.end() ? nullptr : &it->second;
}

const CatalogBundle* CatalogDocument::FindBundle(std::string_view name) const {
    auto it = _bundles.find(name);
    return it == _bundles.end() ? nullptr : &it->second;
}

std::vector<const CatalogBundle*> CatalogDocument::BundlesFor(std::string_view key) const {
    // Depth first, a key before its dependencies in their listed order, with a stack of our own: a
    // catalogue from outside may chain its keys as deep as it likes.
    std::vector<const CatalogBundle*> bundles;
    std::set<const CatalogBundle*> taken;
    // Kept apart from `taken` because two keys may share a bundle: the second adds no bundle, yet
    // its dependencies must still be followed.
    std::set<std::string, std::less<>> visited;
    std::vector<std::string_view> pending{key};
    while (!pending.empty()) {
        const std::string_view k = pending.back();
        pending.pop_back();
        // Tested when a key is popped, not when it is pushed, so a key may wait in `pending`
        // several times but is expanded once. This also ends cycles.
        if (!visited.emplace(k).second) continue;
        const CatalogKey* entry = FindKey(k);
        if (!entry) continue;
        const CatalogBundle* bundle = FindBundle(entry->bundle);
        if (bundle && taken.insert(bundle).second) bundles.push_back(bundle);
        // Pushed in reverse so that the first listed is popped first: for deps [B, C] the stack
        // gets C, then B, and B with its whole subtree comes before C. The views stay valid
        // because the strings belong to the document.
        for (auto dep = entry->deps.rbegin(); dep != entry->deps.rend(); ++dep) pending.push_back(*dep);
    }
    return bundles;
}

}  // namespace engine
