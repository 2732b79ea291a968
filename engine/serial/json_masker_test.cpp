/*
 * Checks the masker through exact output text, which also pins member order and the untouched
 * neighbours of each hidden value. Trees go through Mask and bodies through MaskText; ForLog is
 * not exercised here.
 */
#include "engine/serial/json_masker.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// The string "code" inside a list stays, because it is a value and not a member name. A number, a
// null, a list and an object under listed names each become the same "***".
TEST(JsonMasker, HidesNamedMembersAtAnyDepthInAnyCase) {
    const Json body = Json::parse(R"({
        "phoneNumber": "09120000000",
        "OTP": "12345",
        "data": {"AccessToken": "a.b.c", "user": {"name": "Sara", "refreshtoken": "r"}},
        "list": [{"Token": "t"}, {"password": {"nested": "object"}}, ["code"]],
        "tokens": ["t1", "t2"],
        "codeX": "kept",
        "code": 17,
        "otpCode": null
    })");
    const Json original = body;
    EXPECT_EQ(JsonMasker().Mask(body).dump(),
              R"({"phoneNumber":"09120000000","OTP":"***","data":{"AccessToken":"***","user":{"name":"Sara",)"
              R"("refreshtoken":"***"}},"list":[{"Token":"***"},{"password":"***"},["code"]],"tokens":"***",)"
              R"("codeX":"kept","code":"***","otpCode":"***"})");
    EXPECT_EQ(body, original) << "the input is left alone";
}

// With a custom list "token" is no longer hidden. A body that is a single string is valid JSON and
// has no name to match, so it comes back as it was.
TEST(JsonMasker, TextBodiesAndCustomNames) {
    JsonMasker masker({"secret"});
    EXPECT_EQ(masker.MaskText(R"({"Secret":"s","token":"t"})"), R"({"Secret":"***","token":"t"})");
    EXPECT_EQ(JsonMasker().MaskText(R"([{"accessToken":"x"}])"), R"([{"accessToken":"***"}])");
    EXPECT_EQ(JsonMasker().MaskText("not json"), std::nullopt);
    EXPECT_EQ(JsonMasker().MaskText("\"plain\""), "\"plain\"");
}

// "code_hint" normalises to "codehint", which is not on the list.
TEST(JsonMasker, SecretNamesMatchInTheirCommonSpellings) {
    EXPECT_EQ(JsonMasker().MaskText(R"({"access_token":"a","Refresh-Token":"r","OTP_CODE":"1","api_key":"k",)"
                                    R"("client-secret":"s","Authorization":"Bearer b","code_hint":"kept"})"),
              R"({"access_token":"***","Refresh-Token":"***","OTP_CODE":"***","api_key":"***",)"
              R"("client-secret":"***","Authorization":"***","code_hint":"kept"})");
}

TEST(JsonMasker, TextPastTheLimitsIsNotMasked) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_EQ(JsonMasker().MaskText(deep), std::nullopt);
    // The wrapping member adds 12 bytes to a value that already fills the limit.
    EXPECT_EQ(JsonMasker().MaskText("{\"token\":\"" + std::string(JsonLimits::kMaxBytes, 't') + "\"}"),
              std::nullopt);

    // A tree built in code is cut at the limit instead.
    Json built = 1;
    for (int i = 0; i < 1000; ++i) built = Json::array({std::move(built)});
    const std::string masked = JsonMasker().Mask(built).dump();
    // Each of the kMaxDepth lists kept gives two brackets, and the "***" that replaces the rest
    // takes 5 characters with its quotes.
    EXPECT_EQ(masked.size(), static_cast<std::size_t>(2 * JsonMasker::kMaxDepth + 5));
}

}  // namespace
}  // namespace engine
