/*
 * One-shot SHA-256 and random bytes from the kernel, both written out by Hex as lowercase digits,
 * two to a byte, so a SHA-256 is 64 characters long.
 */
#include "digest.h"

#include <openssl/evp.h>
#include <sys/random.h>

#include <stdexcept>
#include <vector>

namespace board {
namespace {

std::string Hex(const uint8_t* p, size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (size_t i = 0; i < size; ++i) {
    // The high four bits come first: 0x3C gives "3c".
    out += kDigits[p[i] >> 4];
    out += kDigits[p[i] & 15];
  }
  return out;
}

}  // namespace

std::string Sha256Hex(std::span<const uint8_t> bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 failed");
  }
  return Hex(digest, size);
}

std::string Sha256Hex(const std::string& text) {
  return Sha256Hex(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::string RandomHex(size_t bytes) {
  std::vector<uint8_t> random(bytes);
  size_t got = 0;
  while (got < bytes) {
    // getrandom may hand over fewer bytes than asked, so each turn fills on from got; a failure
    // throws rather than returning a short value.
    const ssize_t n = getrandom(random.data() + got, bytes - got, 0);
    if (n <= 0) throw std::runtime_error("no random bytes from the kernel");
    got += static_cast<size_t>(n);
  }
  return Hex(random.data(), random.size());
}

}  // namespace board
