/*
 * Converts bytes to base64 text and back, with one code path for both alphabets: the choice only
 * selects a symbol string or its reverse table, built at compile time. Encoding packs three bytes
 * into 24 bits and cuts them into four 6-bit indexes. Decoding rejects bad bytes, then a bad
 * length, then bad padding, before it builds any output; leftover bits are judged last, once the
 * symbols have been read.
 */
#include "xstd/base64.h"

#include <array>

#include <fmt/format.h>

namespace xstd::base64 {

namespace {

constexpr std::string_view kStandard = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kUrlSafe = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr std::uint8_t kInvalid = 0xFF;

// Inverts an alphabet: indexed by character, it yields 0 to 63, so 0xFF can never be a real value.
// The unsigned cast keeps the index from going negative.
constexpr std::array<std::uint8_t, 256> make_table(std::string_view symbols) {
  std::array<std::uint8_t, 256> table {};
  table.fill(kInvalid);
  for (std::size_t i = 0; i < symbols.size(); ++i) table[static_cast<unsigned char>(symbols[i])] = static_cast<std::uint8_t>(i);
  return table;
}

constexpr auto kStandardTable = make_table(kStandard);
constexpr auto kUrlSafeTable = make_table(kUrlSafe);

Error invalid_byte(std::size_t offset, unsigned char byte) {
  return error(fmt::format("invalid base64 byte 0x{:02X} at offset {}", byte, offset));
}

}  // namespace

std::string encode(std::span<const std::uint8_t> bytes, Alphabet alphabet, Padding padding) {
  std::string_view symbols = alphabet == Alphabet::Standard ? kStandard : kUrlSafe;
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    std::uint32_t n = (std::uint32_t(bytes[i]) << 16) | (std::uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
    out += symbols[(n >> 18) & 63];
    out += symbols[(n >> 12) & 63];
    out += symbols[(n >> 6) & 63];
    out += symbols[n & 63];
  }
  std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    // The missing bytes count as zero bits, which decode insists on. For "hi", n is 0x686900 and
    // the indexes are 26, 6 and 36: "aGk", then one "=".
    std::uint32_t n = std::uint32_t(bytes[i]) << 16;
    if (rest == 2) n |= std::uint32_t(bytes[i + 1]) << 8;
    out += symbols[(n >> 18) & 63];
    out += symbols[(n >> 12) & 63];
    if (rest == 2) out += symbols[(n >> 6) & 63];
    if (padding == Padding::Canonical) out.append(rest == 1 ? "==" : "=");
  }
  return out;
}

Result<std::vector<std::uint8_t>> decode(std::string_view text, Alphabet alphabet, Padding padding) {
  const auto& table = alphabet == Alphabet::Standard ? kStandardTable : kUrlSafeTable;
  // Symbols run up to the first "="; only "=" may follow it.
  std::size_t symbols = text.find('=');
  if (symbols == std::string_view::npos) symbols = text.size();
  for (std::size_t i = 0; i < symbols; ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (table[byte] == kInvalid) return invalid_byte(i, byte);
  }
  for (std::size_t i = symbols; i < text.size(); ++i) {
    // A symbol after padding makes the padding the misplaced byte.
    if (text[i] != '=') return invalid_byte(symbols, '=');
  }
  // One symbol over a multiple of four carries 6 bits, too few for a byte, so no input encodes to
  // that length.
  if (symbols % 4 == 1) return error("invalid base64 length");
  std::size_t pads = text.size() - symbols;
  // 2 symbols over need 2 pads and 3 need 1; the outer % 4 turns the 4 of a full group into 0.
  std::size_t wanted = padding == Padding::Canonical ? (4 - symbols % 4) % 4 : 0;
  if (pads != wanted) return error("invalid base64 padding");

  std::vector<std::uint8_t> out;
  out.reserve((text.size() + 3) / 4 * 3);
  // `bits` counts the unread low bits of `acc`; older bits may shift out of the top unharmed. For
  // "aGk" it runs 6, 12 (emits 0x68, leaves 4), 10 (emits 0x69, leaves 2).
  std::uint32_t acc = 0;
  int bits = 0;
  for (std::size_t i = 0; i < symbols; ++i) {
    acc = (acc << 6) | table[static_cast<unsigned char>(text[i])];
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>((acc >> bits) & 0xFF));
    }
  }
  // Canonical form leaves no set bits after the last whole byte.
  if (bits > 0 && (acc & ((1u << bits) - 1)) != 0)
    return error(fmt::format("invalid base64 last symbol 0x{:02X} at offset {}", static_cast<unsigned char>(text[symbols - 1]),
                             symbols - 1));
  return out;
}

}  // namespace xstd::base64
