// The experiments the stand-in knows, with what the experiment, mission, test and report routes
// serve for each: its record, its mission items, its test levels with their questions and right
// answers, and its lab-report questions.
//
// Table "experiments" of the store: experiment id -> {"record": <the experiment record>,
// "missions": [{"type", "coin", "diamond", "time"}], "tests": [{"_id", "level", "time", "diamond",
// "coin", "questions": [{"_id", "question_text", "options", "correct_answer", "order", "points"}]}],
// "report": {"coin", "questions": [{"id", "question_text"}]}}. While the table is empty the default
// catalogue (the demo data's "experiments") is served; a test puts its own entries there. Mission
// times are seconds.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace standin {

class StandInStore;

inline constexpr const char* ExperimentsTable = "experiments";

// The experiments "A" to "D" of the default road map and those of the consumer worlds.
nlohmann::json DefaultExperiments();

// The entry of `id` from the store, or from the defaults while the store holds none.
std::optional<nlohmann::json> FindExperiment(const StandInStore& store, std::string_view id);

// Turns every picture path ("/pictures/...") inside `value` into a URL on `host`, the server the
// request came to.
void NamePicturesOnHost(nlohmann::json& value, std::string_view host);

// "user|experiment", and "user|experiment|part", the keys of the per-user tables.
std::string UserKey(std::string_view user, std::string_view experimentId);
std::string UserKey(std::string_view user, std::string_view experimentId, std::string_view part);

}  // namespace standin
