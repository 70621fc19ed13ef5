#pragma once
// The crash-report client. It starts with the release text and the
// compiled-in endpoint; an empty compiled-in endpoint leaves the choice to
// the environment variable QUORVEL_CRASH_REPORT_ENDPOINT, and without an
// endpoint the client runs disabled: no client is active, and tags and
// breadcrumbs are dropped. A compiled-in endpoint that does not parse
// starts nothing.
//
//   auto guard = xcrash_reporter::init({.release = "0.15.0"});
//   xcrash_reporter::set_tag("machine_fingerprint", fingerprint);   // dropped when disabled
//
// NOTE: an active client keeps its scope (tags, breadcrumbs) in memory;
// delivering reports to the endpoint is the client's later work.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace xcrash_reporter {

inline constexpr std::string_view kEndpointVariable = "QUORVEL_CRASH_REPORT_ENDPOINT";

struct Options {
  std::string release;
  // The compiled-in endpoint; empty in this build.
  std::string endpoint;
};

struct Breadcrumb {
  std::string message;
  std::string category;
  std::string type { "default" };
  std::string level { "info" };
  std::chrono::system_clock::time_point timestamp { std::chrono::system_clock::now() };
};

struct Scope {
  std::string release;
  std::string endpoint;
  std::vector<std::pair<std::string, std::string>> tags;
  std::vector<Breadcrumb> breadcrumbs;
};

// Ends the session and closes the client when it goes.
class Guard {
 public:
  Guard() = default;
  ~Guard();
  Guard(Guard&&) noexcept;
  Guard& operator=(Guard&&) noexcept;
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;
  bool started() const { return m_started; }

 private:
  friend std::optional<Guard> init(Options options);
  bool m_started { false };
};

// None when the compiled-in endpoint does not parse.
std::optional<Guard> init(Options options);

// True while a client with an endpoint is running.
bool is_active();
void set_tag(std::string key, std::string value);
void add_breadcrumb(Breadcrumb breadcrumb);
// A copy of the active client's scope; none when no client is active.
std::optional<Scope> active_scope();

// "http://" or "https://" followed by a host.
bool is_valid_endpoint(std::string_view endpoint);

}  // namespace xcrash_reporter
