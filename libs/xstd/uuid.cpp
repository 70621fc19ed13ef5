#include "xstd/uuid.h"

#include <openssl/rand.h>

#include <array>

#include "xstd/panic.h"

namespace xstd {

std::string random_uuid_v4() {
  std::array<unsigned char, 16> bytes {};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) xstd::panic("random bytes should be available");
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
  constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kHex[bytes[i] >> 4];
    out += kHex[bytes[i] & 0x0F];
  }
  return out;
}

}  // namespace xstd
