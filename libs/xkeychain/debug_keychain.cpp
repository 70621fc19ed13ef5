#include "xkeychain/debug_keychain.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace xkeychain::debug_keychain {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Clears buffers that held secrets before their memory is given back.
struct Wipe {
  std::string& text;
  ~Wipe() {
    if (!text.empty()) ::explicit_bzero(text.data(), text.size());
  }
};

class Fd {
 public:
  explicit Fd(int fd) : m_fd(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return m_fd; }
  int release() { return std::exchange(m_fd, -1); }
  void reset() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
  }

 private:
  int m_fd;
};

xstd::Result<void> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return xstd::Error::from_errno("write failed", errno);
    if (n == 0) return xstd::error("failed to write whole buffer");
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return xstd::ok();
}

xstd::Result<Entry> parse_entry(const json& value) {
  if (!value.is_array() || value.size() != 2) return xstd::error("an entry must be an array of two elements");
  if (!value[0].is_string()) return xstd::error("an entry's user name must be a string");
  if (!value[1].is_array()) return xstd::error("an entry's secret must be an array of integers");
  Entry entry;
  entry.user_name = value[0].get<std::string>();
  entry.secret.reserve(value[1].size());
  for (const auto& byte : value[1]) {
    // Integers only (-0 reads as 0, as it is no negative number); floats,
    // negative numbers and values above 255 fail.
    bool integer = byte.is_number_unsigned() || byte.is_number_integer();
    if (!integer || byte.get<std::int64_t>() < 0 || byte.get<std::int64_t>() > 255)
      return xstd::error("an entry's secret must hold integers from 0 to 255");
    entry.secret.push_back(static_cast<std::uint8_t>(byte.get<std::int64_t>()));
  }
  return entry;
}

}  // namespace

xstd::Result<DebugKeychainMap> parse(std::string_view text) {
  json document;
  try {
    // Strict JSON: no comments, nothing but whitespace after the value.
    document = json::parse(text.begin(), text.end(), nullptr, true, false);
  } catch (const json::parse_error& e) {
    // NOTE: the library's own text quotes the bytes around the fault, which
    // may be secret bytes; only the position goes into the error.
    return xstd::error(fmt::format("malformed JSON at byte {}", e.byte));
  }
  if (!document.is_object()) return xstd::error("the keychain must be a JSON object");
  DebugKeychainMap map;
  for (auto& [target, value] : document.items()) {
    auto entry = parse_entry(value);
    if (entry.is_error()) return std::move(entry).error();
    map.insert_or_assign(target, std::move(*entry));
  }
  // A target given twice keeps its later member: the parser already did so.
  return map;
}

xstd::Result<std::string> serialise(const DebugKeychainMap& map) {
  std::string out = "{";
  try {
    bool first = true;
    for (const auto& [target, entry] : map) {
      if (!first) out += ',';
      first = false;
      out += json(target).dump();
      out += ":[";
      out += json(entry.user_name).dump();
      out += ",[";
      for (std::size_t i = 0; i < entry.secret.size(); ++i) {
        if (i) out += ',';
        out += std::to_string(entry.secret[i]);
      }
      out += "]]";
    }
  } catch (const json::exception&) {
    Wipe wipe { out };
    return xstd::error("a target or user name is not valid UTF-8");
  }
  out += '}';
  return out;
}

xstd::Result<DebugKeychainMap> read_file(const fs::path& path) {
  auto context = [&] { return fmt::format("failed to read the debug keychain file {}", path.string()); };
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return xstd::Error::from_errno(context(), errno);
  std::string text;
  Wipe wipe { text };
  char buffer[4096];
  while (true) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int code = errno;
      ::explicit_bzero(buffer, sizeof buffer);
      return xstd::Error::from_errno(context(), code);
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::explicit_bzero(buffer, sizeof buffer);
  return parse(text).with_context(context);
}

xstd::Result<void> write_file(const fs::path& path, const DebugKeychainMap& map) {
  auto context = [&] { return fmt::format("failed to write the debug keychain file {}", path.string()); };
  auto text = serialise(map);
  if (text.is_error()) return std::move(text).error().with_context(context());
  Wipe wipe { *text };

  fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  // NOTE: built with append, not operator+, which trips a false -Wrestrict in g++ 12.
  std::string temp_name = ".";
  temp_name.append(path.filename().string()).append(".XXXXXX");
  std::string temp = (folder / temp_name).string();
  // mkostemp creates the file with mode 0600, whatever the umask.
  Fd fd(::mkostemp(temp.data(), O_CLOEXEC));
  if (fd.get() < 0) return xstd::Error::from_errno(context(), errno);
  auto fail = [&](xstd::Error error) {
    fd.reset();
    ::unlink(temp.c_str());
    return std::move(error).with_context(context());
  };
  if (::fchmod(fd.get(), S_IRUSR | S_IWUSR) != 0) return fail(xstd::Error::from_errno("fchmod failed", errno));
  if (auto written = write_all(fd.get(), *text); written.is_error()) return fail(std::move(written).error());
  if (::fsync(fd.get()) != 0) return fail(xstd::Error::from_errno("fsync failed", errno));
  if (::close(fd.release()) != 0) return fail(xstd::Error::from_errno("close failed", errno));
  if (::rename(temp.c_str(), path.c_str()) != 0) return fail(xstd::Error::from_errno("rename failed", errno));
  // Makes the rename itself durable; a failure here changes nothing visible.
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
  return xstd::ok();
}

}  // namespace xkeychain::debug_keychain
