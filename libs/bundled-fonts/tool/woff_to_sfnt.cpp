// woff_to_sfnt IN.woff OUT.ttf: unpacks a WOFF 1.0 file into the plain
// TrueType/OpenType file it wraps (tables inflated, directory rebuilt), so
// that the program carries ordinary font files.

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads four bytes, most significant first. It does no range check, so callers must have compared
// `at` with the size beforehand.
std::uint32_t be32(const Bytes& b, std::size_t at) {
  return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) | (std::uint32_t(b[at + 2]) << 8) | b[at + 3];
}
std::uint16_t be16(const Bytes& b, std::size_t at) { return std::uint16_t((b[at] << 8) | b[at + 1]); }
void put32(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(v >> shift));
}
void put16(Bytes& out, std::uint16_t v) {
  out.push_back(std::uint8_t(v >> 8));
  out.push_back(std::uint8_t(v));
}

// Returns 1 so that main can report an error and pass on the exit status in one statement.
int fail(const char* what) {
  std::fprintf(stderr, "woff_to_sfnt: %s\n", what);
  return 1;
}

// One unpacked table: tag and checksum as read from the WOFF directory, and the data at its full,
// inflated length.
struct Table {
  std::uint32_t tag, checksum;
  Bytes data;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return fail("usage: woff_to_sfnt IN.woff OUT.ttf");
  std::ifstream in(argv[1], std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  Bytes woff((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The size is tested first so the header reads stay in range. A file that cannot be opened gives
  // an empty buffer and also ends here.
  if (woff.size() < 44 || be32(woff, 0) != 0x774F4646) return fail("not a WOFF file");
  std::uint32_t flavor = be32(woff, 4);
  std::uint16_t count = be16(woff, 12);
  // The header takes 44 bytes and each directory entry 20, so 10 tables need at least 244 bytes.
  if (woff.size() < 44 + std::size_t(count) * 20) return fail("truncated table directory");

  std::vector<Table> tables;
  for (std::uint16_t i = 0; i < count; ++i) {
    std::size_t entry = 44 + std::size_t(i) * 20;
    std::uint32_t offset = be32(woff, entry + 4), comp = be32(woff, entry + 8), orig = be32(woff, entry + 12);
    if (std::size_t(offset) + comp > woff.size()) return fail("table past the end");
    Table table {be32(woff, entry), be32(woff, entry + 16), Bytes(orig)};
    // Equal lengths mean the table was stored without compression.
    if (comp == orig) {
      std::copy_n(woff.begin() + offset, orig, table.data.begin());
    } else {
      // `size` goes in as the buffer's capacity and comes back as the number of bytes written, so
      // a table that inflates short is refused too.
      uLongf size = orig;
      if (uncompress(table.data.data(), &size, woff.data() + offset, comp) != Z_OK || size != orig)
        return fail("table does not inflate");
    }
    tables.push_back(std::move(table));
  }

  // Finds the largest power of two not above the table count, and its exponent. Ten tables give 8
  // and 3, so the header fields become 128, 3 and 160 - 128 = 32.
  std::uint16_t power = 1, selector = 0;
  while (power * 2 <= count) power *= 2, ++selector;
  Bytes out;
  put32(out, flavor);
  put16(out, count);
  put16(out, std::uint16_t(power * 16));
  put16(out, selector);
  put16(out, std::uint16_t(count * 16 - power * 16));
  // Table data starts after the 12-byte header and 16 bytes per entry: 172 for ten tables.
  std::uint32_t offset = 12 + std::uint32_t(count) * 16;
  for (const Table& table : tables) {
    put32(out, table.tag);
    put32(out, table.checksum);
    put32(out, offset);
    put32(out, std::uint32_t(table.data.size()));
    // The entry records the true length, while the offset advances to the next multiple of 4 (5
    // becomes 8). The padding loop below must match this.
    offset += (std::uint32_t(table.data.size()) + 3) & ~3u;
  }
  for (const Table& table : tables) {
    out.insert(out.end(), table.data.begin(), table.data.end());
    while (out.size() % 4) out.push_back(0);
  }
  std::ofstream file(argv[2], std::ios::binary);
  file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
  // A failed open leaves the stream in a failed state as well, so it is reported here.
  return file ? 0 : fail("cannot write the output");
}
