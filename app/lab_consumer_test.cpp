// Runs the consumer executable on scripts against the stand-in backend, as the demo does. Real
// sockets and a real-time frame loop: these take wall time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

#include "engine/testing/test_support.h"
#include "standin/content_pack.h"
#include "standin/content_shelf.h"
#include "standin/stand_in_server.h"

namespace lab {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct Session {
    int exitCode = -1;
    std::string output;
};

class LabConsumerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        standin::StandInServer::Options options;
        options.appRoutes = false;
        server = std::make_unique<standin::StandInServer>(options);
        standin::RegisterContentRoutes(*server);
        standin::ContentShelf shelf(server->Store());
        standin::PublishOptions publish;
        publish.padToBytes = 512 * 1024;
        standin::PublishContentFolder(shelf, engine::testing::SourceDir() / "content/PlaceholderExperiment",
                                      "placeholderexperiment.bundle", publish);
        shelf.SetPacing({32 * 1024, std::chrono::milliseconds(10)});
        server->Start();
    }

    static std::string Quote(const std::string& text) {
        std::string quoted = "'";
        for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return quoted + "'";
    }

    Session Run(const std::string& script) {
        const auto file = dir / "session.script";
        std::ofstream(file) << script;
        return Execute(" --script " + Quote(file.string()) + " 2>&1");
    }

    // Lines on the app's real standard input, as typed; only standard output is kept.
    Session RunTyped(const std::string& lines) {
        const auto file = dir / "typed.txt";
        std::ofstream(file) << lines;
        return Execute(" < " + Quote(file.string()) + " 2> " + Quote((dir / "stderr.txt").string()));
    }

    Session Execute(const std::string& arguments) {
        const std::string command = Quote(LAB_CONSUMER_EXECUTABLE) + " --base-url " +
                                    Quote(server->BaseUrl()) + " --data " + Quote((dir / "app").string()) +
                                    arguments;
        Session session;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return session;
        char buffer[4096];
        std::size_t read = 0;
        while ((read = fread(buffer, 1, sizeof(buffer), pipe)) > 0) session.output.append(buffer, read);
        const int status = pclose(pipe);
        session.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return session;
    }

    engine::testing::TempDir dir;
    std::unique_ptr<standin::StandInServer> server;
};

TEST_F(LabConsumerTest, AShortScriptRunsToItsEndAgainstTheStandIn) {
    Session session =
        Run("expect Consumer edition\n"
            "tap Open the sample experiment\n"
            "expect Sample experiment (placeholder)\n"
            "ar show LabMarker\n"
            "expect Marker found\n"
            "tap Back to the start scene\n"
            "expect Open the sample experiment\n");
    EXPECT_EQ(session.exitCode, 0) << session.output;
    EXPECT_THAT(session.output, HasSubstr("text \"Sample experiment (placeholder)\""));
    EXPECT_THAT(session.output, Not(HasSubstr("failed")));
    EXPECT_EQ(server->RequestsTo("/storage/addressables/placeholderexperiment.bundle").size(), 1u);
}

TEST_F(LabConsumerTest, AnExpectThatFailsEndsTheRunNonZeroAndSaysWhichStep) {
    Session session = Run("expect Consumer edition\nexpect A screen that never comes\nsnapshot\n");
    EXPECT_EQ(session.exitCode, 1) << session.output;
    EXPECT_THAT(session.output, HasSubstr("step 2 (script line 2: expect A screen that never comes) failed"));
    EXPECT_THAT(session.output, Not(HasSubstr("> [3]")));
}

// What depends on the clock goes: screen times, and screens that a later one replaced before any
// answer came (how many progress screens a download shows depends on the machine).
std::vector<std::string> Transcript(const std::string& output) {
    static const std::regex time(R"(^--- screen( at [0-9.]+ s)? ---$)");
    std::vector<std::string> lines;
    std::istringstream in(output);
    std::string line;
    std::size_t blockStart = std::string::npos;
    while (std::getline(in, line)) {
        if (std::regex_match(line, time)) {
            line = "--- screen ---";
            // A screen right after a screen replaces it.
            if (blockStart != std::string::npos && !lines.empty() && lines.back() == "---")
                lines.resize(blockStart);
            blockStart = lines.size();
        } else if (line != "---" && blockStart != std::string::npos && !lines.empty() &&
                   lines.back() == "---") {
            blockStart = std::string::npos;
        }
        lines.push_back(line);
    }
    return lines;
}

TEST_F(LabConsumerTest, ATypedSessionAnswersEveryLineInOrder) {
    Session session = RunTyped(
        "help\n"
        "expect A screen that never comes\n"
        "fly away\n"
        "tap Nowhere\n"
        "back\n"
        "tap Open the sample experiment\n"
        "expect Sample experiment (placeholder)\n"
        "back\n"
        "expect Open the sample experiment\n"
        "quit\n");
    EXPECT_EQ(session.exitCode, 0) << session.output;
    std::ifstream file(engine::testing::SourceDir() / "app/testdata/typed_session.golden");
    ASSERT_TRUE(file);
    std::stringstream golden;
    golden << file.rdbuf();
    const std::vector<std::string> expected = Transcript(golden.str());
    const std::vector<std::string> actual = Transcript(session.output);
    for (std::size_t i = 0; i < std::max(expected.size(), actual.size()); ++i) {
        const std::string want = i < expected.size() ? expected[i] : "<end>";
        const std::string got = i < actual.size() ? actual[i] : "<end>";
        ASSERT_EQ(got, want) << "line " << i + 1 << " of the transcript differs:\n" << session.output;
    }
}

}  // namespace
}  // namespace lab
