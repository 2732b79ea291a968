/*
 * Table-driven tests for the URL encoders, the decoder, the validity check, the log form and the
 * origin comparison, plus the names of HTTP statuses. Each table pairs an input with its exact
 * expected result, and one loop runs it through the function under test. The input or a short
 * reason is printed on failure, so a broken row can be found without a debugger.
 */
#include "engine/net/url_encoding.h"

#include <gtest/gtest.h>

#include "engine/net/http_status.h"

namespace engine {
namespace {

// Runs one input through both encoders, because they differ only for a segment that is exactly "."
// or "..". A new row therefore needs both results, even when they are equal.
TEST(UrlEncoding, QueryValuesAndPathSegments) {
    struct Case {
        const char* why;
        const char* input;
        const char* query;
        const char* segment;
    };
    const Case cases[] = {
        {"unreserved stays", "Az09-._~", "Az09-._~", "Az09-._~"},
        {"space is %20, never +", "a b", "a%20b", "a%20b"},
        {"query separators stay data", "a&b=c+d#e", "a%26b%3Dc%2Bd%23e", "a%26b%3Dc%2Bd%23e"},
        {"slash cannot split a segment", "a/b", "a%2Fb", "a%2Fb"},
        {"percent is encoded", "100%", "100%25", "100%25"},
        {"Persian as UTF-8, upper-case hex", "تهران", "%D8%AA%D9%87%D8%B1%D8%A7%D9%86",
         "%D8%AA%D9%87%D8%B1%D8%A7%D9%86"},
        {"dot segments cannot climb", "..", "..", "%2E%2E"},
        {"a single dot too", ".", ".", "%2E"},
        {"dots inside a name stay", "a..b", "a..b", "a..b"},
        {"control bytes", "\n\t", "%0A%09", "%0A%09"},
        {"empty", "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PercentEncodeQueryValue(c.input), c.query) << c.why;
        EXPECT_EQ(PercentEncodePathSegment(c.input), c.segment) << c.why;
        // Decoding must give back the input for every row, including the multi-byte text and the
        // control bytes. This ties the decoder to the encoder without a table of its own.
        EXPECT_EQ(PercentDecode(PercentEncodeQueryValue(c.input)), c.input) << c.why;
    }
}

// Shows the contrast with the value encoder: here "&", "=", "/" and "#" keep their meaning, and an
// escape already present is not encoded again. The last row holds reserved characters that must
// come out untouched.
TEST(UrlEncoding, WholeUrlKeepsReservedCharactersAndEscapes) {
    struct Case {
        const char* input;
        const char* expected;
    };
    const Case cases[] = {
        {"http://h/users/leaderboard?city=تهران&x=1",
         "http://h/users/leaderboard?city=%D8%AA%D9%87%D8%B1%D8%A7%D9%86&x=1"},
        {"http://h/a b?q=a b", "http://h/a%20b?q=a%20b"},
        {"http://h/a%2Fb?x=%D8%AA", "http://h/a%2Fb?x=%D8%AA"},  // existing escapes survive
        {"http://h/50%", "http://h/50%25"},                      // a stray % does not
        {"http://h/{x}|\"<>", "http://h/%7Bx%7D%7C%22%3C%3E"},
        {"https://h:8080/p;a=1/@!$&'()*+,?k=v#frag", "https://h:8080/p;a=1/@!$&'()*+,?k=v#frag"},
    };
    for (const auto& c : cases) EXPECT_EQ(PercentEncodeUrl(c.input), c.expected) << c.input;
}

TEST(UrlEncoding, DecodeKeepsMalformedEscapes) {
    // Three cases in one text: "%41" is valid and becomes "A", "%zz" has no hex digits, and "%4"
    // ends one digit short. The last two stay as written.
    EXPECT_EQ(PercentDecode("%41%zz%4"), "A%zz%4");
    EXPECT_EQ(PercentDecode("a+b"), "a+b");
}

// The rejected rows fail for different reasons: no scheme, a scheme other than http or https, or
// no host. The row with a space and Persian letters passes because the check encodes the text
// before parsing it.
TEST(UrlEncoding, AbsoluteHttpUrls) {
    struct Case {
        const char* url;
        bool valid;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080/health", true},
        {"https://example.test/a?b=c", true},
        {"HTTP://example.test/", true},
        {"http://h/با فاصله", true},  // encodable text is fine
        {"/users/check", false},      // relative: the pipeline prefixes its base URL first
        {"ftp://example.test/file", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"http://", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsAbsoluteHttpUrl(c.url), c.valid) << c.url;
}

// A status without a name comes back as its digits, as the last three rows show, so a log line has
// something to print for an unlisted code.
TEST(HttpStatus, NamesForLogsElseTheNumber) {
    struct Case {
        int status;
        const char* name;
    };
    const Case cases[] = {
        {200, "OK"},
        {201, "Created"},
        {202, "Accepted"},
        {204, "NoContent"},
        {300, "Ambiguous"},
        {301, "MovedPermanently"},
        {302, "Found"},
        {304, "NotModified"},
        {400, "BadRequest"},
        {401, "Unauthorized"},
        {403, "Forbidden"},
        {404, "NotFound"},
        {405, "MethodNotAllowed"},
        {408, "RequestTimeout"},
        {409, "Conflict"},
        {422, "UnprocessableEntity"},
        {429, "TooManyRequests"},
        {500, "InternalServerError"},
        {502, "BadGateway"},
        {503, "ServiceUnavailable"},
        {504, "GatewayTimeout"},
        {299, "299"},
        {418, "418"},
        {0, "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(HttpStatusName(c.status), c.name) << c.status;
}

// Covers each part that has to disappear, alone and together. The row with "@" in the path guards
// against cutting too much, and the relative one shows that the query goes even when there is no
// host.
TEST(UrlForLog, DropsWhatCanCarryACodeOrAKey) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://api.example/users/verify?code=48213", "https://api.example/users/verify"},
        {"https://u:p@host:8443/a/b?x=1#frag", "https://host:8443/a/b"},
        {"http://127.0.0.1:9/path#only-fragment", "http://127.0.0.1:9/path"},
        {"http://host/a@b/c?k=v", "http://host/a@b/c"},
        {"http://key@host?q", "http://host"},
        {"/relative/path?token=t", "/relative/path"},
        {"https://plain.example/", "https://plain.example/"},
    };
    for (const auto& [url, shown] : cases) EXPECT_EQ(UrlForLog(url), shown) << url;
}

// Where a credential may go: two URLs share an origin only when scheme, host and effective port agree.
TEST(IsSameOrigin, ComparesSchemeHostAndEffectivePort) {
    // The reason is printed with both URLs, since many rows differ in a single part.
    struct Case {
        const char* a;
        const char* b;
        bool same;
        const char* why;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080/storage/x", "http://127.0.0.1:8080", true, "path does not matter"},
        {"HTTP://Api.Example/a", "http://api.example:80/b", true, "case and the default port"},
        {"https://api.example/a", "https://api.example:443", true, "https default port"},
        {"http://127.0.0.1:8080/a", "http://127.0.0.1:8081/a", false, "another port"},
        {"https://api.example/a", "http://api.example/a", false, "another scheme"},
        {"http://cdn.example/a", "http://api.example/a", false, "another host"},
        {"http://api.example@evil.example/a", "http://api.example/a", false, "user info is not the host"},
        {"http://api.example.evil.example/a", "http://api.example/a", false, "a longer host"},
        {"http://[::1]:9/a", "http://[::1]:9", true, "IPv6 literal"},
        {"/relative", "/relative", false, "not absolute"},
        {"http:///nohost", "http:///nohost", false, "no host"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSameOrigin(c.a, c.b), c.same) << c.why << ": " << c.a << " vs " << c.b;
}

}  // namespace
}  // namespace engine
