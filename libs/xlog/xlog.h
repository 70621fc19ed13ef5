#pragma once
// The logging facade. A call names a level, a target (the module path, such
// as "xfile::pdf") and a fmt-formatted message, optionally with key=value
// pairs. xlog::init installs the standard-output logger, which writes only
// ERROR and more severe lines; a test can capture every record.
//
//   XLOG_ERROR("xkeychain::debug_keychain", "write failed, path={}", path);
//   XLOG_DEBUG("xfile::xfile_format", "file_format={}", name);
//
// Secrets are never passed to these macros.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/core.h>

namespace xlog {

// The facade's five levels, numbered as the facade numbers them.
enum class Level : std::uint8_t { Error = 1, Warn = 2, Info = 3, Debug = 4, Trace = 5 };

// The 24-step scale of the line layout: ERROR 17, WARN 13, INFO 9, DEBUG 5, TRACE 1.
constexpr std::uint8_t scale_level(Level level) { return static_cast<std::uint8_t>(21 - 4 * static_cast<int>(level)); }

struct Field {
  std::string key;
  std::string value;
};

struct Record {
  std::uint8_t level { 17 };  // on the 24-step scale
  std::string target;
  const char* file { nullptr };  // optional
  std::uint32_t line { 0 };      // 0 when unknown
  std::string message;
  std::vector<Field> fields;
};

// Installs the standard-output logger once; later calls change nothing.
void init();

// True when a record of this level would reach a sink (the filter, or a
// test capture that takes everything).
bool enabled(Level level);

void log(Record record);

namespace detail {
void emit(Level level, std::string_view target, const char* file, std::uint32_t line, std::string message,
          std::vector<Field> fields = {});
}

// Collects every record logged while it lives, whatever its level; for tests.
class ScopedCapture {
 public:
  ScopedCapture();
  ~ScopedCapture();
  ScopedCapture(const ScopedCapture&) = delete;
  ScopedCapture& operator=(const ScopedCapture&) = delete;

  std::vector<Record> records() const;
  // True when some record has this target and a message containing `text`.
  bool contains(std::string_view target, std::string_view text) const;
};

}  // namespace xlog

#define XLOG(level, target, ...)                                                              \
  do {                                                                                        \
    if (::xlog::enabled(level))                                                               \
      ::xlog::detail::emit(level, target, __FILE__, __LINE__, ::fmt::format(__VA_ARGS__));   \
  } while (0)

#define XLOG_ERROR(target, ...) XLOG(::xlog::Level::Error, target, __VA_ARGS__)
#define XLOG_WARN(target, ...) XLOG(::xlog::Level::Warn, target, __VA_ARGS__)
#define XLOG_INFO(target, ...) XLOG(::xlog::Level::Info, target, __VA_ARGS__)
#define XLOG_DEBUG(target, ...) XLOG(::xlog::Level::Debug, target, __VA_ARGS__)
#define XLOG_TRACE(target, ...) XLOG(::xlog::Level::Trace, target, __VA_ARGS__)

// A record with key=value pairs: XLOG_FIELDS(Level::Info, "t", "message", {{"a", "1"}}).
#define XLOG_FIELDS(level, target, message, ...)                                            \
  do {                                                                                      \
    if (::xlog::enabled(level))                                                             \
      ::xlog::detail::emit(level, target, __FILE__, __LINE__, message, __VA_ARGS__);       \
  } while (0)
