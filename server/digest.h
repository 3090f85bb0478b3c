// Hashes and random names: SHA-256 (OpenSSL's) for replay bytes and salted player keys, and
// random hexadecimal from the kernel for submission ids and salts.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace board {

std::string Sha256Hex(std::span<const uint8_t> bytes);
std::string Sha256Hex(const std::string& text);
// `bytes` random bytes as hexadecimal (twice as many digits).
std::string RandomHex(size_t bytes);

}  // namespace board
