/*
 * Turns a map of credentials into a JSON file and back. Reading loads the whole file, parses it to
 * a tree and then checks each entry's shape and each secret byte; the source text travels along
 * because a number's offsets point into it. Writing serialises the whole map first and then hands
 * the text to the atomic file writer. In both directions a Wipe guard clears the text buffer on
 * every way out.
 */
#include "xkeychain/debug_keychain.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "xfile/atomic_file.h"
#include "xjson/parse.h"
#include "xjson/writer.h"
#include "xstd/string_utf.h"
#include "xstd/unique_fd.h"

namespace xkeychain::debug_keychain {

namespace fs = std::filesystem;

namespace {

// Clears buffers that held secrets before their memory is given back.
struct Wipe {
  // Held by reference, so the guard must be declared after its string: destroyed first, it clears
  // the text while the string still lives. A plain memset there could be dropped by the compiler
  // as a dead store.
  std::string& text;
  ~Wipe() {
    if (!text.empty()) ::explicit_bzero(text.data(), text.size());
  }
};

// Integers only: "-0" reads as 0, as it is no negative number; floats,
// negative numbers and values above 255 fail.
bool secret_byte(const xjson::Value& value, std::string_view text, std::uint8_t& out) {
  if (value.kind() == xjson::Value::Kind::Unsigned) {
    if (value.as_u64() > 255) return false;
    out = static_cast<std::uint8_t>(value.as_u64());
    return true;
  }
  // Only the exact spelling "-0" passes; "-0.0" is a Float too and fails. The offsets are
  // meaningful only for the text that the value was read from.
  if (value.kind() == xjson::Value::Kind::Float &&
      text.substr(value.begin_offset(), value.end_offset() - value.begin_offset()) == "-0") {
    out = 0;
    return true;
  }
  return false;
}

xstd::Result<Entry> parse_entry(const xjson::Value& value, std::string_view text) {
  // An object with two members also has size 2, hence the separate array test.
  if (!value.is_array() || value.size() != 2) return xstd::error("an entry must be an array of two elements");
  const auto& pair = value.as_array();
  if (!pair[0].is_string()) return xstd::error("an entry's user name must be a string");
  if (!pair[1].is_array()) return xstd::error("an entry's secret must be an array of integers");
  Entry entry;
  entry.user_name = pair[0].as_string();
  // Room for the full count up front keeps push_back from reallocating and leaving freed copies of
  // secret bytes.
  entry.secret.reserve(pair[1].size());
  for (const auto& byte : pair[1].as_array()) {
    std::uint8_t b = 0;
    if (!secret_byte(byte, text, b)) return xstd::error("an entry's secret must hold integers from 0 to 255");
    entry.secret.push_back(b);
  }
  return entry;
}

}  // namespace

xstd::Result<DebugKeychainMap> parse(std::string_view text) {
  // Strict JSON: no comments, nothing but whitespace after the value. A
  // target given twice keeps its later member, so the repeats are kept.
  xjson::Tokenizer tokenizer(text);
  xjson::Value document;
  bool read = xjson::detail::read_value(tokenizer, document, true);
  if (read) {
    tokenizer.skip_blanks();
    // Returns false, so trailing text and syntax errors share the exit below. For "{} xy" the
    // stray x is at offset 3 and the reported position is 4.
    if (!tokenizer.at_end()) read = tokenizer.fail_peek("trailing characters");
  }
  // NOTE: a reader's text may quote the bytes around the fault, which may
  // be secret bytes; only the position goes into the error.
  if (!read) return xstd::error(fmt::format("malformed JSON at byte {}", tokenizer.error_offset()));
  if (!document.is_object()) return xstd::error("the keychain must be a JSON object");
  DebugKeychainMap map;
  for (const auto& member : document.as_object()) {
    auto entry = parse_entry(member.value, text);
    // One bad entry fails the whole document; no partial map is returned.
    if (entry.is_error()) return std::move(entry).error();
    map.insert_or_assign(member.key, std::move(*entry));
  }
  return map;
}

xstd::Result<std::string> serialise(const DebugKeychainMap& map) {
  // Checked before anything is written, since the writer passes bytes from 0x80 up through
  // unchanged. The secret needs no check because it is written as numbers.
  for (const auto& [target, entry] : map)
    if (!xstd::string_utf::is_valid_utf8(target) || !xstd::string_utf::is_valid_utf8(entry.user_name))
      return xstd::error("a target or user name is not valid UTF-8");
  std::string out;
  xjson::Writer writer(out);
  writer.begin_object();
  // The map is unordered, so the order of members may differ from one write to the next. An empty
  // secret is written as [].
  for (const auto& [target, entry] : map) {
    writer.key(target);
    writer.begin_array();
    writer.string(entry.user_name);
    writer.begin_array();
    for (std::uint8_t byte : entry.secret) writer.u64(byte);
    writer.end_array();
    writer.end_array();
  }
  writer.end_object();
  return out;
}

xstd::Result<DebugKeychainMap> read_file(const fs::path& path) {
  auto context = [&] { return fmt::format("failed to read the debug keychain file {}", path.string()); };
  xstd::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return xstd::Error::from_errno(context(), errno);
  std::string text;
  Wipe wipe { text };
  char buffer[4096];
  while (true) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    // A signal arrived before any data was read; the read is simply tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Kept at once, because the clearing and the formatting of the message may change errno.
      int code = errno;
      ::explicit_bzero(buffer, sizeof buffer);
      return xstd::Error::from_errno(context(), code);
    }
    // End of file. An empty file still goes to parse and fails there, unlike a missing one, which
    // fails at open with ENOENT.
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::explicit_bzero(buffer, sizeof buffer);
  return parse(text).with_context(context);
}

xstd::Result<void> write_file(const fs::path& path, const DebugKeychainMap& map) {
  auto context = [&] { return fmt::format("failed to write the debug keychain file {}", path.string()); };
  auto text = serialise(map);
  // Leaves before the file is touched, so the previous contents stay in place.
  if (text.is_error()) return std::move(text).error().with_context(context());
  Wipe wipe { *text };
  // Owner-only: the umask can only take bits away.
  return xfile::atomic_file::write_file(path, *text, 0600).with_context(context);
}

}  // namespace xkeychain::debug_keychain
