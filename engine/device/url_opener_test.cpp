/*
 * Tests the URL check, the recording and the launching of an opener program. Most cases that open
 * a URL go through Application::OpenURL and then look at UrlOpener's record or the captured log.
 * The last test calls SpawnProgram directly, because it needs the pid to wait for the child before
 * it reads the output. Mode, program and record are process-wide, and some tests rely on finding
 * the default mode and an empty record.
 */
#include "engine/device/url_opener.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/device/application.h"
#include "engine/testing/test_support.h"

namespace engine {
namespace {

using ::testing::ElementsAre;

TEST(UrlOpener, OnlyHttpAndHttpsWithAHostPass) {
    struct Case {
        std::string url;
        bool openable;
        const char* why;
    };
    const Case cases[] = {
        {"http://example.com", true, "plain http"},
        {"https://example.com/download?v=2&os=linux#top", true, "https with query and fragment"},
        {"HTTPS://Example.com/", true, "the scheme is case-insensitive"},
        {"https://example.com/%D8%A7/راهنما.pdf", true, "non-ASCII path bytes"},
        {"file:///etc/passwd", false, "a local file"},
        {"javascript:alert(1)", false, "script"},
        {"JavaScript:alert(1)", false, "script in another case"},
        {"intent://scan/#Intent;end", false, "another scheme"},
        {"ftp://example.com/a", false, "not http"},
        {"http:/example.com", false, "no authority"},
        {"https://", false, "no host"},
        {"http:///etc/passwd", false, "an empty host before a path"},
        {"", false, "empty"},
        {" http://example.com", false, "leading space"},
        {"http://example.com/a b", false, "a space splits arguments in careless openers"},
        {"http://example.com/\n--help", false, "a control character"},
        {"-http://example.com", false, "looks like an option"},
    };
    for (const auto& c : cases) EXPECT_EQ(IsOpenableUrl(c.url), c.openable) << c.why << ": " << c.url;
}

TEST(UrlOpener, RefusedUrlsAreNeitherRecordedNorLogged) {
    LogCapture log;
    EXPECT_FALSE(Application::OpenURL("file:///etc/shadow"));
    EXPECT_FALSE(Application::OpenURL("javascript:steal()"));
    EXPECT_TRUE(UrlOpener::openedUrls().empty());
    // One warning for each refused URL; the checks below then look for pieces of both URLs in the
    // log.
    EXPECT_EQ(log.Count(LogLevel::Warning, "OpenURL refused"), 2u);
    EXPECT_FALSE(log.Contains("/etc/shadow"));
    EXPECT_FALSE(log.Contains("steal"));
}

TEST(UrlOpener, RecordsByDefaultWithoutLaunching) {
    // This program cannot start, so a launch would make OpenURL return false; the true results
    // below show that none was tried.
    UrlOpener::SetProgram("/nonexistent/opener");
    EXPECT_EQ(UrlOpener::mode(), UrlOpenMode::Record);
    EXPECT_TRUE(Application::OpenURL("https://example.com/app.apk"));
    EXPECT_TRUE(Application::OpenURL("http://example.com/video.mp4"));
    EXPECT_THAT(UrlOpener::openedUrls(),
                ElementsAre("https://example.com/app.apk", "http://example.com/video.mp4"));
}

TEST(UrlOpener, LaunchFailureIsReported) {
    LogCapture log;
    UrlOpener::SetMode(UrlOpenMode::Launch);
    UrlOpener::SetProgram("/nonexistent/opener");
    EXPECT_FALSE(Application::OpenURL("https://example.com/"));
    EXPECT_EQ(log.Count(LogLevel::Error, "cannot start /nonexistent/opener"), 1u);
}

// A stand-in opener that writes how many arguments it got and each one on its own line.
TEST(UrlOpener, TheUrlReachesTheOpenerAsOneArgumentWithoutAShell) {
    testing::TempDir temp;
    auto script = temp / "opener";
    auto out = temp / "out";
    auto marker = temp / "pwned";
    {
        // The inner scope closes the stream, so the script is flushed and no longer open for
        // writing when it is executed.
        std::ofstream file(script);
        file << "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '"
             << out.string() << "'\n";
    }
    ::chmod(script.c_str(), 0700);
    // Holds characters a shell would act on. ${IFS} takes the place of a space, since a real one
    // would make IsOpenableUrl refuse the URL. If a shell expanded the text, touch would create
    // the marker file.
    const std::string url = "http://example.com/a?b=1&c=$(touch${IFS}" + marker.string() + ");d=`id`|e'\"\\";
    ASSERT_TRUE(IsOpenableUrl(url));

    auto pid = SpawnProgram(script.string(), {url});
    ASSERT_TRUE(pid);
    int status = 0;
    // The wait reaps the child and ensures that the script has finished writing before `out` is
    // read.
    ASSERT_EQ(::waitpid(*pid, &status, 0), *pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    std::ifstream file(out);
    std::stringstream text;
    text << file.rdbuf();
    // The "1" is the script's argument count; the URL must follow unchanged on its own line.
    EXPECT_EQ(text.str(), "1\n" + url + "\n");
    EXPECT_FALSE(std::filesystem::exists(marker)) << "no shell may have expanded the URL";
}

}  // namespace
}  // namespace engine
