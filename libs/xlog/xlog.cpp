#include "xlog/xlog.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unistd.h>

#include "xlog/xlogformat.h"
#include "xstd/panic.h"

namespace xlog {

namespace {

constexpr std::uint8_t kErrorLevel = 17;

struct Logger {
  std::atomic<bool> installed { false };
  std::atomic<int> captures { 0 };
  std::mutex capture_mutex;
  std::vector<Record> captured;
};

Logger& logger() {
  static Logger instance;
  return instance;
}

std::chrono::steady_clock::time_point clock_origin() {
  static const auto origin = std::chrono::steady_clock::now();
  return origin;
}

bool stdout_colour() {
  static const bool colour = xlogformat::colour_enabled(std::getenv("CLICOLOR_FORCE"), std::getenv("NO_COLOR"),
                                                        std::getenv("CLICOLOR"), ::isatty(STDOUT_FILENO) == 1);
  return colour;
}

void write_stdout(const Record& record) {
  auto origin = clock_origin();
  auto now = std::chrono::steady_clock::now();
  std::uint64_t elapsed = now < origin ? 0 : std::chrono::duration_cast<std::chrono::seconds>(now - origin).count();
  std::string line = xlogformat::Layout().format(record, elapsed, stdout_colour());
  line += '\n';
  // One fwrite under the stdio lock keeps lines from threads apart.
  if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size()) {
    std::fprintf(stderr, "xlog: failed to write a log line to standard output\n");
  }
  std::fflush(stdout);
}

void log_panic(std::string_view text, const std::source_location& where) {
  Record record;
  record.level = kErrorLevel;
  record.target = "panic";
  record.file = where.file_name();
  record.line = where.line();
  record.message = std::string(text);
  log(std::move(record));
}

}  // namespace

void init() {
  bool expected = false;
  if (!logger().installed.compare_exchange_strong(expected, true)) return;
  xstd::set_panic_hook(&log_panic);
}

bool enabled(Level level) {
  auto& l = logger();
  if (l.captures.load(std::memory_order_relaxed) > 0) return true;
  return l.installed.load(std::memory_order_relaxed) && scale_level(level) >= kErrorLevel;
}

void log(Record record) {
  auto& l = logger();
  if (l.captures.load(std::memory_order_relaxed) > 0) {
    std::lock_guard lock(l.capture_mutex);
    l.captured.push_back(record);
  }
  if (l.installed.load(std::memory_order_relaxed) && record.level >= kErrorLevel) write_stdout(record);
}

namespace detail {
void emit(Level level, std::string_view target, const char* file, std::uint32_t line, std::string message,
          std::vector<Field> fields) {
  Record record;
  record.level = scale_level(level);
  record.target = std::string(target);
  record.file = file;
  record.line = line;
  record.message = std::move(message);
  record.fields = std::move(fields);
  log(std::move(record));
}
}  // namespace detail

ScopedCapture::ScopedCapture() {
  auto& l = logger();
  std::lock_guard lock(l.capture_mutex);
  l.captured.clear();
  l.captures.fetch_add(1);
}

ScopedCapture::~ScopedCapture() { logger().captures.fetch_sub(1); }

std::vector<Record> ScopedCapture::records() const {
  auto& l = logger();
  std::lock_guard lock(l.capture_mutex);
  return l.captured;
}

bool ScopedCapture::contains(std::string_view target, std::string_view text) const {
  for (const auto& record : records())
    if (record.target == target && record.message.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace xlog
