#include "engine/serial/json_masker.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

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

TEST(JsonMasker, TextBodiesAndCustomNames) {
    JsonMasker masker({"secret"});
    EXPECT_EQ(masker.MaskText(R"({"Secret":"s","token":"t"})"), R"({"Secret":"***","token":"t"})");
    EXPECT_EQ(JsonMasker().MaskText(R"([{"accessToken":"x"}])"), R"([{"accessToken":"***"}])");
    EXPECT_EQ(JsonMasker().MaskText("not json"), std::nullopt);
    EXPECT_EQ(JsonMasker().MaskText("\"plain\""), "\"plain\"");
}

TEST(JsonMasker, CutsOffNestingDeeperThanTheLimit) {
    const int depth = 100000;
    std::string text(depth, '[');
    text += std::string(depth, ']');
    auto masked = JsonMasker().MaskText(text);
    ASSERT_TRUE(masked.has_value());
    EXPECT_EQ(masked->size(), static_cast<std::size_t>(2 * JsonMasker::kMaxDepth + 5));
    EXPECT_NE(masked->find("\"***\""), std::string::npos);
}

}  // namespace
}  // namespace engine
