/*
 * Keeps one process-wide client whose optional scope is the whole on/off state: init fills or
 * clears it, tags and breadcrumbs change it only while it exists, and the started guard clears it
 * when destroyed. Every access to the scope takes the client's mutex, so these calls may come from
 * different threads.
 */
#include "xcrash-reporter/xinit.h"

#include <cstdlib>
#include <mutex>

#include "xlog/xlog.h"

namespace xcrash_reporter {

namespace {

struct Client {
  std::mutex lock;
  std::optional<Scope> scope;
};

Client& client() {
  static Client instance;
  return instance;
}

}  // namespace

bool is_valid_endpoint(std::string_view endpoint) {
  for (std::string_view scheme : {"http://", "https://"}) {
    if (endpoint.starts_with(scheme) && endpoint.size() > scheme.size() && endpoint[scheme.size()] != '/') return true;
  }
  return false;
}

std::optional<Guard> init(Options options) {
  std::string endpoint = options.endpoint;
  // Returns before the lock, so a refused init leaves an already active scope as it was.
  if (!endpoint.empty() && !is_valid_endpoint(endpoint)) return std::nullopt;
  if (endpoint.empty()) {
    // The string copy supplies the terminating null that getenv needs and a string_view does not
    // promise.
    const char* from_environment = std::getenv(std::string(kEndpointVariable).c_str());
    // An invalid value here is ignored and the client runs disabled, unlike an invalid compiled-in
    // endpoint.
    if (from_environment && is_valid_endpoint(from_environment)) endpoint = from_environment;
  }
  {
    std::lock_guard guard(client().lock);
    client().scope.reset();
    if (!endpoint.empty()) client().scope = Scope {options.release, endpoint, {}, {}};
  }
  XLOG_DEBUG("xcrash_reporter::xinit", "crash reporter is initialized");
  Guard guard;
  guard.m_started = true;
  return guard;
}

Guard::~Guard() {
  if (!m_started) return;
  std::lock_guard guard(client().lock);
  client().scope.reset();
}

// Taking the flag away from the source leaves one guard responsible, so the moved-from local in
// init does not clear the new scope.
Guard::Guard(Guard&& other) noexcept : m_started(std::exchange(other.m_started, false)) {}

Guard& Guard::operator=(Guard&& other) noexcept {
  if (this != &other) {
    Guard dropped(std::move(*this));
    m_started = std::exchange(other.m_started, false);
  }
  return *this;
}

bool is_active() {
  std::lock_guard guard(client().lock);
  return client().scope.has_value();
}

void set_tag(std::string key, std::string value) {
  std::lock_guard guard(client().lock);
  if (!client().scope) return;
  // Replacing in place keeps keys unique and in the order they were first set.
  for (auto& [k, v] : client().scope->tags) {
    if (k == key) {
      v = std::move(value);
      return;
    }
  }
  client().scope->tags.emplace_back(std::move(key), std::move(value));
}

void add_breadcrumb(Breadcrumb breadcrumb) {
  std::lock_guard guard(client().lock);
  if (client().scope) client().scope->breadcrumbs.push_back(std::move(breadcrumb));
}

std::optional<Scope> active_scope() {
  std::lock_guard guard(client().lock);
  // The copy is made before the lock is released, so the caller can read it while others add tags.
  return client().scope;
}

}  // namespace xcrash_reporter
