/*
 * Hashes a byte range in one OpenSSL call and spells the digest as lower-case hex. The public
 * functions differ only in algorithm and argument type and share one helper, so text and bytes of
 * equal content give equal results.
 */
#include "engine/storage/digest.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace engine {
namespace {

std::string DigestHex(const EVP_MD* type, const void* data, std::size_t size) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // On success length holds the digest size, 16 bytes for MD5 and 32 for SHA-256.
    if (type == nullptr || EVP_Digest(data, size, digest, &length, type, nullptr) != 1)
        throw std::runtime_error("the OpenSSL digest is not available");
    static constexpr char Hex[] = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // The high half goes first: 0x9f becomes "9f".
        text.push_back(Hex[digest[i] >> 4]);
        text.push_back(Hex[digest[i] & 0x0f]);
    }
    return text;
}

}  // namespace

std::string Md5Hex(std::string_view bytes) {
    return DigestHex(EVP_md5(), bytes.data(), bytes.size());
}
std::string Md5Hex(std::span<const std::uint8_t> bytes) {
    return DigestHex(EVP_md5(), bytes.data(), bytes.size());
}
std::string Sha256Hex(std::string_view bytes) {
    return DigestHex(EVP_sha256(), bytes.data(), bytes.size());
}
std::string Sha256Hex(std::span<const std::uint8_t> bytes) {
    return DigestHex(EVP_sha256(), bytes.data(), bytes.size());
}

}  // namespace engine
