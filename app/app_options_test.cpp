/*
 * Runs the parser on a table of argument lists that pair --web and --port, covering both orders,
 * the upper port limit, malformed numbers and a missing value.
 */
#include "app/app_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace lab {
namespace {

// The parser skips the first argument as the program's name, so one is put in front; args is a
// copy, which leaves the table's row unchanged.
ParsedOptions Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "lab-school");
    return ParseAppOptions(static_cast<int>(args.size()), args.data());
}

TEST(AppOptionsTest, TheWebFrontEndTakesAPortOnlyWithWeb) {
    struct Case {
        std::vector<const char*> args;
        bool web;
        int port;
        std::string error;
    };
    const Case cases[] = {
        {{}, false, 0, ""},
        {{"--web"}, true, 0, ""},
        {{"--port", "8123", "--web"}, true, 8123, ""},
        {{"--web", "--port", "65535"}, true, 65535, ""},
        {{"--port", "8123"}, false, 8123, "--port needs --web"},
        {{"--web", "--port", "0"}, true, 0, "--port needs a port number 1..65535, not \"0\""},
        {{"--web", "--port", "65536"}, true, 0, "--port needs a port number 1..65535, not \"65536\""},
        {{"--web", "--port", "80a"}, true, 0, "--port needs a port number 1..65535, not \"80a\""},
        {{"--web", "--port"}, true, 0, "--port needs a value"},
    };
    for (const Case& c : cases) {
        const ParsedOptions parsed = Parse(c.args);
        EXPECT_EQ(parsed.error, c.error) << testing::PrintToString(c.args);
        // After an error the options are only partly filled, so the web and port columns of the
        // failing rows are not compared.
        if (!c.error.empty()) continue;
        EXPECT_EQ(parsed.options.web, c.web);
        EXPECT_EQ(parsed.options.port, c.port);
    }
}

}  // namespace
}  // namespace lab
