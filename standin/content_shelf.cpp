/*
 * Keeps bundles, their catalogue and the delivery settings in three tables of the server's store,
 * and answers content requests from them. The shelf object holds nothing but a reference to the
 * store, so making one per request is cheap and a change of content, pacing or bearer requirement
 * counts from the next request. A request passes the optional token check, then is tried as the
 * catalogue, as a bundle file name and last as a catalogue key.
 */
#include "standin/content_shelf.h"

namespace standin {

namespace {

constexpr std::string_view kBundles = "addressables.bundles";
constexpr std::string_view kCatalog = "addressables.catalog";
constexpr std::string_view kSettings = "addressables.settings";
constexpr std::string_view kCatalogFile = "catalog.json";

// Has "keys" and "bundles" as empty objects, so readers and publishers find the usual shape before
// anything is published.
nlohmann::json EmptyCatalog() {
    return {{"version", 1}, {"keys", nlohmann::json::object()}, {"bundles", nlohmann::json::object()}};
}

}  // namespace

std::optional<std::string> ContentShelf::BundleBytes(std::string_view name) const {
    return _store.Get(kBundles, name);
}

void ContentShelf::PutBundle(std::string_view name, std::string_view bytes) {
    _store.Put(kBundles, name, bytes);
}

void ContentShelf::PutCatalog(const nlohmann::json& catalog) {
    _store.PutJson(kCatalog, kCatalogFile, catalog);
}

nlohmann::json ContentShelf::Catalog() const {
    auto catalog = _store.GetJson(kCatalog, kCatalogFile);
    return catalog ? *catalog : EmptyCatalog();
}

void ContentShelf::SetPacing(Pacing pacing) {
    _store.PutJson(
        kSettings, "pacing",
        {{"chunkBytes", pacing.chunkBytes}, {"pauseMs", static_cast<long long>(pacing.pause.count())}});
}

Pacing ContentShelf::pacing() const {
    Pacing pacing;
    auto stored = _store.GetJson(kSettings, "pacing");
    // With nothing usable stored, the default Pacing applies.
    if (!stored || !stored->is_object()) return pacing;
    // A missing member reads as 0, and 0 chunk bytes sends the bundle at once.
    pacing.chunkBytes = stored->value("chunkBytes", std::size_t{0});
    pacing.pause = std::chrono::milliseconds(stored->value("pauseMs", 0LL));
    return pacing;
}

void ContentShelf::SetRequireAuth(bool required) {
    _store.PutJson(kSettings, "requireAuth", required);
}

bool ContentShelf::requireAuth() const {
    auto stored = _store.GetJson(kSettings, "requireAuth");
    // Absent or not a boolean counts as false, so content stays public until the setting is stored
    // as true.
    return stored && stored->is_boolean() && stored->get<bool>();
}

void RegisterContentRoutes(StandInServer& server) {
    // Registered as public because the need for a token is a stored setting that can change while
    // the server runs; the handler checks it itself.
    server.Get("/storage/addressables/{name}",
               [&server](const RouteRequest& request, RouteReply& reply) {
                   ContentShelf shelf(server.Store());
                   if (shelf.requireAuth()) {
                       const std::string authorization = request.headers.Get("Authorization");
                       constexpr std::string_view scheme = "Bearer ";
                       // The prefix test must come first: substr throws when the header is shorter
                       // than the 7 characters of "Bearer ". For "Bearer abc" the token looked up
                       // is "abc".
                       if (!authorization.starts_with(scheme) ||
                           !server.TokenSubject(authorization.substr(scheme.size()))) {
                           reply.SetMessage(401, "unauthorized");
                           return;
                       }
                   }
                   const std::string name = request.PathParam("name");
                   // Answered before the bundle lookup, so an empty shelf gives the empty
                   // catalogue and not a 404.
                   if (name == kCatalogFile) {
                       reply.SetJson(shelf.Catalog());
                       return;
                   }
                   // A file name wins over a catalogue key of the same text.
                   std::optional<std::string> bytes = shelf.BundleBytes(name);
                   if (!bytes) {
                       // A provider that asks by key gets the bundle that holds the key.
                       const nlohmann::json catalog = shelf.Catalog();
                       auto keys = catalog.find("keys");
                       if (keys != catalog.end() && keys->is_object()) {
                           // If the key "titration" has "bundle": "chemistry.bundle", asking for
                           // "titration" returns the bytes of chemistry.bundle. An unknown key, an
                           // entry of another shape or a bundle that is not on the shelf leaves
                           // bytes empty and ends in the 404 below.
                           auto entry = keys->find(name);
                           if (entry != keys->end() && entry->is_object()) {
                               auto bundle = entry->find("bundle");
                               if (bundle != entry->end() && bundle->is_string())
                                   bytes = shelf.BundleBytes(bundle->get<std::string>());
                           }
                       }
                   }
                   if (!bytes) {
                       reply.SetMessage(404, "no content named " + name);
                       return;
                   }
                   reply.SetBytes(std::move(*bytes), "application/octet-stream");
                   // Set on this path alone, so the catalogue and the error replies are not slowed
                   // by the shelf's pacing.
                   reply.pacing = shelf.pacing();
               },
               {.access = Access::Public, .body = BodyKind::Raw});
}

}  // namespace standin
