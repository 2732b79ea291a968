/*
 * Looks up experiments in the store or the demo data and builds the keys under which per-user rows
 * are kept.
 */
#include "standin/experiment_catalog.h"

#include "standin/demo_data.h"
#include "standin/stand_in_store.h"

namespace standin {

nlohmann::json DefaultExperiments() {
    return DemoData("experiments");
}

std::optional<nlohmann::json> FindExperiment(const StandInStore& store, std::string_view id) {
    // One row in the table hides the whole default catalogue: an id found only there then gives
    // nullopt.
    if (store.Count(ExperimentsTable) > 0) return store.GetJson(ExperimentsTable, id);
    const nlohmann::json& defaults = DemoData("experiments");
    const auto found = defaults.find(std::string(id));
    if (found == defaults.end()) return std::nullopt;
    return *found;
}

void NamePicturesOnHost(nlohmann::json& value, std::string_view host) {
    NamePicturesOn(value, "http://" + std::string(host));
}

std::string UserKey(std::string_view user, std::string_view experimentId) {
    return std::string(user) + "|" + std::string(experimentId);
}

std::string UserKey(std::string_view user, std::string_view experimentId, std::string_view part) {
    // User "u1", experiment "A" and part "2" give "u1|A|2".
    return UserKey(user, experimentId) + "|" + std::string(part);
}

}  // namespace standin
