#include "xstd/uuid.h"

#include <sys/random.h>

#include <array>
#include <cerrno>

#include "xstd/panic.h"

namespace xstd {

std::string random_uuid_v4() {
  // The kernel's generator: a library one keeps state per thread, which a
  // thread still running at exit leaves behind.
  std::array<unsigned char, 16> bytes {};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) xstd::panic("random bytes should be available");
    filled += static_cast<std::size_t>(got);
  }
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
