// Packing content for the stand-in's content server: a folder of scene documents becomes one bundle
// on the shelf, with catalogue entries for its scenes and assets. `lab-pack-content` and the tests
// call it. Built apart from the server library, as it links the engine's bundle format.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "standin/content_shelf.h"

namespace standin {

struct PublishOptions {
    // Zero bytes appended until the bundle weighs this much (a realistic size, visible progress).
    std::uint64_t padToBytes = 0;
    // "bundle": the app's catalogue downloads it; another id: the app's own provider fetches it.
    std::string provider = "bundle";
    // Keys every scene of the bundle depends on.
    std::vector<std::string> dependencies;
};

struct PublishedBundle {
    std::string name;
    std::uint64_t size = 0;
    std::string sha256;
    // The catalogue keys written: one per scene (its name) and one per asset (its path without the
    // extension, as the asset database names it).
    std::vector<std::string> keys;
};

// Packs `folder` (engine::ContentBundleWriter::AddFolder says how it is read) into the bundle
// `bundleName` and writes the bundle and its catalogue entries to the shelf, replacing earlier ones
// of the same names. Throws std::runtime_error (or the engine's JsonParseError naming the file) when
// the folder cannot be packed, std::invalid_argument for a bundle name that is not a plain file name.
PublishedBundle PublishContentFolder(ContentShelf& shelf, const std::filesystem::path& folder,
                                     std::string bundleName, const PublishOptions& options = {});

}  // namespace standin
