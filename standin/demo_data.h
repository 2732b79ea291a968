// The stand-in's demo data: the catalogues it serves (accounts to seed, experiments with their
// missions, tests and lab-report questions, courses, the road map, worlds, closet items, badges,
// records, leader-board students, avatars, cities, remote configuration, report-card figures),
// one JSON document per kind in a data folder, "<kind>.json".
//
// Rules it keeps:
// - The folder is read once, when the first server starts (LoadDemoData), so a missing or
//   unreadable document stops the start with the file named, not a request later on.
// - What users do never goes here: progress, tokens and redemptions live in the server's store.
// - Picture paths in the documents are "/pictures/<name>"; routes turn them into URLs on the
//   server that was asked.
// - The default folder is the source tree's standin/data; lab-standin takes another with
//   --demo-data.
#pragma once

#include <filesystem>
#include <string_view>

#include <nlohmann/json.hpp>

namespace standin {

// Where LoadDemoData reads from; takes effect for the next load.
void SetDemoDataFolder(std::filesystem::path folder);
std::filesystem::path DemoDataFolder();

// Reads every document of the folder unless they are read already. Throws std::runtime_error
// naming the file when one is missing or is not JSON.
void LoadDemoData();

// The document of `kind` ("experiments", "worlds", ...), loading the folder first when needed.
const nlohmann::json& DemoData(std::string_view kind);

// Turns every picture path ("/pictures/...") inside `value` into a URL under `baseUrl`
// ("http://127.0.0.1:PORT").
void NamePicturesOn(nlohmann::json& value, std::string_view baseUrl);

}  // namespace standin
