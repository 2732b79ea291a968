/*
 * Checks the MD5 and SHA-256 hex text against known values, then checks that the text and byte
 * overloads agree.
 */
#include "engine/storage/digest.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

TEST(Digest, KnownValues) {
    struct Case {
        std::string_view input;
        const char* md5;
        const char* sha256;
    };
    // Input is hashed as raw bytes, so "abc" and "ABC" share nothing, and non-ASCII text counts by
    // its encoded bytes. A null sha256 means that only MD5 is compared for that row.
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e",
         "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72",
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // Letter case in a picture URL gives another cache key.
        {"ABC", "902fbdd2b1df0c4f70b4a5d23525e932",
         "b5d4045c3f466fa91fe2cc6abe79232a1a57cdf104f7a26e716e0a1e2789df78"},
        {"سلام", "78903c575b0dda53c4a7644a2dd36d0e", nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Md5Hex(c.input), c.md5) << c.input;
        if (c.sha256) {
            EXPECT_EQ(Sha256Hex(c.input), c.sha256) << c.input;
        }
    }
}

TEST(Digest, BytesAndTextAgree) {
    // A vector converts to the span overload, while the string_view picks the text one.
    std::vector<std::uint8_t> bytes = {'a', 'b', 'c'};
    EXPECT_EQ(Md5Hex(bytes), Md5Hex(std::string_view("abc")));
    EXPECT_EQ(Sha256Hex(bytes), Sha256Hex(std::string_view("abc")));
}

}  // namespace
}  // namespace engine
