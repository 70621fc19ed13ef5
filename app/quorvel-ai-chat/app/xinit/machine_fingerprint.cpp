/*
 * Derives a fingerprint of the machine: a shell script prints hardware values, and a keyed hash is
 * taken of its trimmed, lower-cased output. fingerprint_from_command starts the child, gathers its
 * output under a time limit and hands it to fingerprint_of_output, which calls normalise and
 * hmac_hex. The result rests on the script, the normalising rules and the key, so a change to any
 * of them can give the same machine another fingerprint.
 */
#include "app/xinit/machine_fingerprint.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <array>
#include <utility>

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <utf8proc.h>

#include "app/xinit/shell.h"
#include "xstd/string_utf.h"

extern char** environ;

namespace quorvel_ai_chat::app::xinit {

namespace {

// A fixed configuration value: 48 ASCII characters, used as the key's bytes.
constexpr std::string_view kFingerprintKey = "cXVvcnZlbC1haS1jaGF0LW1hY2hpbmUtZmluZ2VycHJpbnQx";
static_assert(kFingerprintKey.size() == 48);

// A file that cannot be read leaves its field empty, but the three bars are printed regardless.
// With no DMI values and a CPU of vendor GenuineIntel, family 6, model 85, stepping 7, the line is
// "|||GenuineIntel-6-85-7". The tab after "model" keeps the "model name" line from matching.
constexpr std::string_view kScript =
    "u=$(cat /sys/class/dmi/id/product_uuid 2>/dev/null); "
    "s=$(cat /sys/class/dmi/id/product_serial 2>/dev/null); "
    "b=$(cat /sys/class/dmi/id/board_serial 2>/dev/null); "
    "c=$(awk -F': ' '/^vendor_id/{v=$2} /^cpu family/{f=$2} /^model\\t/{m=$2} /^stepping/{s=$2} "
    "END{if (v != \"\") printf \"%s-%s-%s-%s\", v, f, m, s}' /proc/cpuinfo 2>/dev/null); "
    "printf '%s|%s|%s|%s\\n' \"$u\" \"$s\" \"$b\" \"$c\"";

bool is_space(utf8proc_int32_t c) {
  if (c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == 0x85) return true;
  auto category = utf8proc_category(c);
  return category == UTF8PROC_CATEGORY_ZS || category == UTF8PROC_CATEGORY_ZL || category == UTF8PROC_CATEGORY_ZP;
}

std::vector<utf8proc_int32_t> decode(std::string_view text) {
  std::vector<utf8proc_int32_t> out;
  const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
  utf8proc_ssize_t left = static_cast<utf8proc_ssize_t>(text.size());
  while (left > 0) {
    utf8proc_int32_t c = 0;
    utf8proc_ssize_t n = utf8proc_iterate(p, left, &c);
    if (n <= 0) break;
    out.push_back(c);
    p += n;
    left -= n;
  }
  return out;
}

// Lower-cases as it encodes, one code point to one, so four bytes are enough for each.
std::string encode(const std::vector<utf8proc_int32_t>& chars, std::size_t begin, std::size_t end) {
  std::string out;
  for (std::size_t i = begin; i < end; ++i) {
    std::array<utf8proc_uint8_t, 4> buffer {};
    auto n = utf8proc_encode_char(utf8proc_tolower(chars[i]), buffer.data());
    out.append(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(n));
  }
  return out;
}

// White space goes first, or the script's closing newline would hide the bars before it: "AB-1|||"
// and a newline give "ab-1". Bars between values stay.
std::string normalise(std::string_view text) {
  auto chars = decode(text);
  std::size_t begin = 0, end = chars.size();
  while (begin < end && is_space(chars[begin])) ++begin;
  while (end > begin && is_space(chars[end - 1])) --end;
  while (begin < end && chars[begin] == '|') ++begin;
  while (end > begin && chars[end - 1] == '|') --end;
  return encode(chars, begin, end);
}

std::string hmac_hex(std::string_view text) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> mac {};
  unsigned int length = 0;
  HMAC(EVP_sha256(), kFingerprintKey.data(), static_cast<int>(kFingerprintKey.size()),
       reinterpret_cast<const unsigned char*>(text.data()), text.size(), mac.data(), &length);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += kDigits[mac[i] >> 4];
    hex += kDigits[mac[i] & 0xf];
  }
  return hex;
}

// -1 marks an end that is not open; the destructor closes what is left, which covers the early
// returns.
struct Pipe {
  int read { -1 };
  int write { -1 };
  ~Pipe() {
    if (read >= 0) ::close(read);
    if (write >= 0) ::close(write);
  }
};

}  // namespace

std::string_view fingerprint_script() { return kScript; }

std::optional<std::string> fingerprint_of_output(std::string_view output) {
  // Tested before normalise, because decode stops at the first byte it cannot read and only the
  // part before it would be hashed.
  if (output.empty() || !xstd::string_utf::is_valid_utf8(output)) return std::nullopt;
  return hmac_hex(normalise(output));
}

std::optional<std::string> fingerprint_from_command(const std::string& program, const std::vector<std::string>& args,
                                                    std::chrono::milliseconds limit) {
  Pipe out, err;
  int fds[2];
  // Close-on-exec keeps the pipe descriptors themselves out of the child, which gets only the
  // copies made on 1 and 2.
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  out.read = fds[0], out.write = fds[1];
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  err.read = fds[0], err.write = fds[1];

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out.write, 1);
  // Error output is read and thrown away below, so the child does not block on a full pipe.
  posix_spawn_file_actions_adddup2(&actions, err.write, 2);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  int spawned = ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(std::exchange(out.write, -1));
  ::close(std::exchange(err.write, -1));
  if (spawned != 0) return std::nullopt;

  std::string output;
  auto deadline = std::chrono::steady_clock::now() + limit;
  bool out_open = true, err_open = true, timed_out = false;
  // A stream ends only when no write end is left open, so the parent's own copies had to be closed
  // above; otherwise this loop would last until the limit.
  while (out_open || err_open) {
    // Worked out anew each round, so the limit covers all reads together rather than each one.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timed_out = true;
      break;
    }
    pollfd polled[2] = {{out.read, static_cast<short>(out_open ? POLLIN : 0), 0},
                        {err.read, static_cast<short>(err_open ? POLLIN : 0), 0}};
    int ready = ::poll(polled, 2, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    // Another poll error is handled like a timeout, so that the child is killed and its output
    // dropped.
    if (ready < 0) {
      timed_out = true;
      break;
    }
    char buffer[4096];
    for (int i = 0; i < 2; ++i) {
      if (!(polled[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      // A hang-up may leave bytes in the pipe, so reading goes on until read returns 0.
      ssize_t n = ::read(polled[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        if (i == 0) output.append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        (i == 0 ? out_open : err_open) = false;
      }
    }
  }
  // NOTE: a shell that outlives the limit is stopped, not waited for.
  if (timed_out) ::kill(pid, SIGKILL);
  // The child is reaped after a kill as well, so that it does not stay behind as a zombie; its
  // exit status is not used.
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Output cut off by the limit would hash to a different fingerprint, so it is dropped.
  if (timed_out) return std::nullopt;
  return fingerprint_of_output(output);
}

std::optional<std::string> compute_machine_fingerprint() {
  return fingerprint_from_command(std::string(shell::kFallbackShell), {"-c", std::string(kScript)},
                                  kFingerprintTimeLimit);
}

}  // namespace quorvel_ai_chat::app::xinit
