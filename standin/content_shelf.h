// The content the stand-in's content server publishes: bundles and the catalogue that lists them,
// kept in the server's store so `lab-standin` serves what `lab-pack-content` packed into the same
// data folder, and tests can publish, damage and throttle content in-process.
//
// Tables of the store: "addressables.bundles" (bundle file name -> bytes), "addressables.catalog"
// (the catalogue JSON under "catalog.json"), "addressables.settings" (pacing, bearer requirement).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "standin/stand_in_server.h"

namespace standin {

class ContentShelf {
  public:
    explicit ContentShelf(StandInStore& store) : _store(store) {}

    std::optional<std::string> BundleBytes(std::string_view name) const;
    // Stores a bundle's bytes and leaves the catalogue as it is (content_pack.h writes both; tests
    // damage content this way).
    void PutBundle(std::string_view name, std::string_view bytes);
    // The catalogue as served: {"version": 1, "keys": {}, "bundles": {}} until content is published.
    nlohmann::json Catalog() const;
    void PutCatalog(const nlohmann::json& catalog);

    // Bundles go out in chunks with a pause after each (0 chunk bytes: at once).
    void SetPacing(Pacing pacing);
    Pacing pacing() const;
    // Content routes are public unless this is set (then they need a bearer token as API routes do).
    void SetRequireAuth(bool required);
    bool requireAuth() const;

  private:
    StandInStore& _store;
};

// GET "/storage/addressables/catalog.json" and "/storage/addressables/{name}" (a bundle by file name,
// or the bundle of a catalogue key, for a provider that asks by key). Bundles have an exact
// Content-Length and follow the shelf's pacing.
void RegisterContentRoutes(StandInServer& server);

}  // namespace standin
