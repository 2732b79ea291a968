/*
 * Builds the three paths of the experiment-test calls from one shared prefix, so the id is encoded
 * alike in each.
 */
#include "services/experiment_tests/experiment_test_messages.h"

#include "engine/net/url_encoding.h"

namespace lab::quests {
namespace {

// `rest` is appended unencoded, so it must bring its own leading slash; empty leaves the bare test
// path.
std::string TestCallPath(std::string_view experimentId, std::string_view rest) {
    return "/experiments-v2/" + engine::PercentEncodePathSegment(experimentId) + "/test/1" +
           std::string(rest);
}

}  // namespace

std::string TestsPath(std::string_view experimentId) {
    return TestCallPath(experimentId, "");
}

std::string SaveProgressPath(std::string_view experimentId) {
    return TestCallPath(experimentId, "/save-progress");
}

std::string SubmitPath(std::string_view experimentId) {
    return TestCallPath(experimentId, "/submit");
}

}  // namespace lab::quests
