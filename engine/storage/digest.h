// Message digests over OpenSSL EVP, as lower-case hex: MD5 for picture cache keys, SHA-256 for
// content integrity.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace engine {

std::string Md5Hex(std::string_view bytes);
std::string Md5Hex(std::span<const std::uint8_t> bytes);
std::string Sha256Hex(std::string_view bytes);
std::string Sha256Hex(std::span<const std::uint8_t> bytes);

}  // namespace engine
