/*
 * Carries records from the macros to their sinks, with one process-wide Logger holding the install
 * flag, the test capture and the file copy. The macros ask enabled() before they format a message,
 * emit() builds the Record, and log() gives it to an open capture and, once init() has run, passes
 * ERROR and above to write_line(). That function sends a plain line to the file and then a plain
 * or coloured one to standard output. A panic joins the same path at log(), through the hook set
 * by init().
 */
#include "xlog/xlog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "xlog/log_file.h"
#include "xlog/xlogformat.h"
#include "xstd/panic.h"

namespace xlog {

namespace {

// scale_level() gives Level::Error 21 - 4 * 1 = 17, while Warn gives 13 and falls below the
// filter.
constexpr std::uint8_t kErrorLevel = 17;

// The file copy of the log lines: appended, rotated past its limit.
class FileSink {
 public:
  ~FileSink() { close_file(); }

  xstd::Result<void> open(const std::filesystem::path& file, std::uint64_t limit) {
    std::lock_guard guard(m_lock);
    // The old file is closed before the new one is tried, so a failed open leaves no file copy at
    // all. Clearing m_failure_told below lets the new file report its own first failure.
    close_file();
    m_path = file;
    m_limit = limit;
    m_failure_told = false;
    return open_file();
  }
  void stop() {
    std::lock_guard guard(m_lock);
    close_file();
  }
  void write(std::string_view line) {
    std::lock_guard guard(m_lock);
    if (m_fd < 0) return;
    // With a limit of 1000 and 960 bytes held, a line of 40 bytes still fits and one of 41 rotates
    // first. The m_size > 0 test lets a line longer than the whole limit go into an empty file
    // instead of rotating that empty file away.
    if (m_size > 0 && m_size + line.size() > m_limit) rotate();
    // rotate() may have failed to reopen the file; later lines then stop at the first check until
    // open() is called again.
    if (m_fd < 0) return;
    // One write of an O_APPEND file: lines of another process stay whole.
    const ssize_t written = ::write(m_fd, line.data(), line.size());
    if (written == static_cast<ssize_t>(line.size())) {
      m_size += line.size();
    } else {
      tell_failure("failed to write a log line to " + m_path.string() + ": " + std::strerror(errno));
    }
  }

 private:
  xstd::Result<void> open_file() {
    // O_NOFOLLOW makes the open fail when the last path component is a symbolic link, and
    // O_CLOEXEC keeps the descriptor out of programs started with exec.
    m_fd = ::open(m_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0) return xstd::error("unable to open the log file " + m_path.string() + ": " + std::strerror(errno));
    struct stat st {};
    // A file made wider by hand (or by an umask-less copy) is made private again.
    if (::fstat(m_fd, &st) == 0) {
      // Bytes left by earlier runs count towards the limit too.
      m_size = static_cast<std::uint64_t>(st.st_size);
      if ((st.st_mode & 07777) != 0600) (void)::fchmod(m_fd, 0600);
    }
    return xstd::ok();
  }
  void close_file() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_size = 0;
  }
  void rotate() {
    close_file();
    const std::filesystem::path older = m_path.string() + ".1";
    // ENOENT means the file is already gone, so there is nothing to keep and open_file() creates a
    // new one. After another rename error the same file is opened again and appended to, so lines
    // are not lost.
    if (::rename(m_path.c_str(), older.c_str()) != 0 && errno != ENOENT) {
      tell_failure("failed to rotate the log file " + m_path.string() + ": " + std::strerror(errno));
    }
    if (auto opened = open_file(); !opened) tell_failure(opened.error().message());
  }
  // Told once on standard error; the log goes on.
  void tell_failure(const std::string& text) {
    if (std::exchange(m_failure_told, true)) return;
    std::fprintf(stderr, "xlog: %s\n", text.c_str());
  }

  // Held by open(), stop() and write() for their whole run. The private helpers rely on that and
  // must not lock it themselves, as std::mutex is not recursive.
  std::mutex m_lock;
  std::filesystem::path m_path;
  std::uint64_t m_limit { kLogFileLimit };
  // Taken from fstat when the file opens, then advanced by each complete write.
  std::uint64_t m_size { 0 };
  int m_fd { -1 };
  bool m_failure_told { false };
};

struct Logger {
  std::atomic<bool> installed { false };
  // The number of live ScopedCapture objects; above zero, records of every level are collected.
  std::atomic<int> captures { 0 };
  std::mutex capture_mutex;
  std::vector<Record> captured;
  FileSink file;
};

Logger& logger() {
  static Logger instance;
  return instance;
}

// The origin is fixed by the first line written, not by init(), so elapsed seconds count from that
// line.
std::chrono::steady_clock::time_point clock_origin() {
  static const auto origin = std::chrono::steady_clock::now();
  return origin;
}

// Decided once, at the first line written; later changes to the environment or to standard output
// have no effect.
bool stdout_colour() {
  static const bool colour = xlogformat::colour_enabled(std::getenv("CLICOLOR_FORCE"), std::getenv("NO_COLOR"),
                                                        std::getenv("CLICOLOR"), ::isatty(STDOUT_FILENO) == 1);
  return colour;
}

void write_line(const Record& record) {
  auto origin = clock_origin();
  auto now = std::chrono::steady_clock::now();
  std::uint64_t elapsed = now < origin ? 0 : std::chrono::duration_cast<std::chrono::seconds>(now - origin).count();
  std::string line = xlogformat::Layout().format(record, elapsed, false);
  line += '\n';
  logger().file.write(line);
  if (stdout_colour()) {
    line = xlogformat::Layout().format(record, elapsed, true);
    line += '\n';
  }
  // One fwrite under the stdio lock keeps lines from threads apart.
  if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size()) {
    std::fprintf(stderr, "xlog: failed to write a log line to standard output\n");
  }
  // Pushes the line out at once even when standard output is a pipe or a file, which stdio buffers
  // in blocks.
  std::fflush(stdout);
}

// Calls log() directly without asking enabled(); level 17 passes the filter there.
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
  // Only the caller that turns the flag from false to true goes on to set the panic hook, even
  // when threads race here.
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
    // Copied rather than moved, because write_line() may still need the record below.
    l.captured.push_back(record);
  }
  // The level is tested again because an open capture makes enabled() let lower levels through.
  if (l.installed.load(std::memory_order_relaxed) && record.level >= kErrorLevel) write_line(record);
}

namespace detail {
void emit(Level level, std::string_view target, const char* file, std::uint32_t line, std::string message,
          std::vector<Field> fields) {
  Record record;
  record.level = scale_level(level);
  record.target = std::string(target);
  // Only the pointer is kept, so the text must outlive the record and its captured copies; the
  // macros pass __FILE__, a literal that does.
  record.file = file;
  record.line = line;
  record.message = std::move(message);
  record.fields = std::move(fields);
  log(std::move(record));
}
}  // namespace detail

// Lines reach the file only through write_line(), so before init() the file is opened but gets no
// lines.
xstd::Result<void> log_to_file(const std::filesystem::path& file, std::uint64_t limit) {
  return logger().file.open(file, limit);
}

void stop_logging_to_file() { logger().file.stop(); }

ScopedCapture::ScopedCapture() {
  auto& l = logger();
  std::lock_guard lock(l.capture_mutex);
  // All captures share one vector, so opening a second one while the first lives drops what the
  // first has collected.
  l.captured.clear();
  l.captures.fetch_add(1);
}

ScopedCapture::~ScopedCapture() { logger().captures.fetch_sub(1); }

std::vector<Record> ScopedCapture::records() const {
  auto& l = logger();
  std::lock_guard lock(l.capture_mutex);
  return l.captured;
}

// The target must match exactly, while text may stand anywhere in the message; key=value fields
// are not searched.
bool ScopedCapture::contains(std::string_view target, std::string_view text) const {
  for (const auto& record : records())
    if (record.target == target && record.message.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace xlog
