// Runs the consumer executable on scripts against the stand-in backend, as the demo does. Real
// sockets and a real-time frame loop: these take wall time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>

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
        const std::string command = Quote(LAB_CONSUMER_EXECUTABLE) + " --script " + Quote(file.string()) +
                                    " --base-url " + Quote(server->BaseUrl()) + " --data " +
                                    Quote((dir / "app").string()) + " 2>&1";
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

}  // namespace
}  // namespace lab
