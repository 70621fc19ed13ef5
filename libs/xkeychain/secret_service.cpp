/*
 * Stores, reads and deletes credentials as libsecret items, each operation with a time limit and a
 * way to be cancelled from another thread. An operation builds the prefixed name, opens a
 * Deadline, asks refusal whether it may go on, and only then calls libsecret with the Deadline's
 * cancellable. The Deadline enters that cancellable in the store's Calls table, which
 * cut_off_pending cancels as a whole, and its own watchdog thread cancels it when the time runs
 * out. libsecret sees both as the same cancellation, so reason looks at the two flags to say which
 * one ended the call.
 */
#include "xkeychain/secret_service.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <libsecret/secret.h>

#include "xsession-bus/session_bus.h"
#include "xstd/string_utf.h"

namespace xkeychain {

namespace {

constexpr const char* kTargetAttribute = "target";
constexpr const char* kUserAttribute = "user";

// SECRET_SCHEMA_NONE leaves matching by the schema's name on, so a change to that name or to the
// attribute names would hide the items already stored. The entry with the null name ends the
// attribute list.
const SecretSchema* schema() {
  static const SecretSchema kSchema = {
    "dev.quorvel.Credential",
    SECRET_SCHEMA_NONE,
    {
        { kTargetAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING },
        { kUserAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING },
        { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING },
    },
    0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
  };
  return &kSchema;
}

struct GErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};
struct HashTableUnref {
  void operator()(GHashTable* t) const { g_hash_table_unref(t); }
};
struct SecretValueUnref {
  void operator()(SecretValue* v) const { secret_value_unref(v); }
};
// Frees the list's nodes and drops the reference held on each item, so a pointer taken from the
// list must not be used after its ItemList is gone.
struct ListFree {
  void operator()(GList* l) const { g_list_free_full(l, g_object_unref); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;
using Attributes = std::unique_ptr<GHashTable, HashTableUnref>;
using ValuePtr = std::unique_ptr<SecretValue, SecretValueUnref>;
using ItemList = std::unique_ptr<GList, ListFree>;

}  // namespace

// The store's table of running calls, shared by the threads that make them and the one that cuts
// them off. It borrows the cancellables: a Deadline enters its own and takes it out before
// dropping its reference.
class SecretServiceStore::Calls {
 public:
  // False once cut off: the call must not start.
  bool enter(GCancellable* cancellable) {
    std::lock_guard lock(m_mutex);
    // The flag is tested and the cancellable added under one lock, so a call either is in the
    // table when cut_off walks it or is refused here; none slips between the two.
    if (m_cut_off) return false;
    m_in_flight.push_back(cancellable);
    return true;
  }
  void leave(GCancellable* cancellable) {
    std::lock_guard lock(m_mutex);
    std::erase(m_in_flight, cancellable);
  }
  void cut_off() {
    std::lock_guard lock(m_mutex);
    m_cut_off = true;
    // The lock is held during the walk, which makes leave wait, so no cancellable here can be
    // released before it is cancelled.
    for (GCancellable* cancellable : m_in_flight) g_cancellable_cancel(cancellable);
  }
  bool is_cut_off() {
    std::lock_guard lock(m_mutex);
    return m_cut_off;
  }
  std::size_t in_flight() {
    std::lock_guard lock(m_mutex);
    return m_in_flight.size();
  }

 private:
  std::mutex m_mutex;
  std::vector<GCancellable*> m_in_flight;
  bool m_cut_off { false };
};

namespace {

// A cancellable that a watchdog cancels when the call takes too long, and
// the store's cut-off at once; refused when the store was cut off already.
class Deadline {
 public:
  Deadline(std::chrono::milliseconds timeout, SecretServiceStore::Calls& calls)
      : m_calls(calls), m_cancellable(g_cancellable_new()) {
    m_entered = m_calls.enter(m_cancellable);
    if (!m_entered) return;
    // The watchdog sleeps until the destructor sets m_done or the timeout passes. The predicate
    // covers a call that ends before the wait begins as well as spurious wake-ups; wait_for gives
    // false only when the time is up and m_done is still false.
    m_watchdog = std::thread([this, timeout] {
      std::unique_lock lock(m_mutex);
      if (!m_done_cv.wait_for(lock, timeout, [this] { return m_done; })) {
        m_expired = true;
        g_cancellable_cancel(m_cancellable);
      }
    });
  }
  // The order matters: the watchdog is told to stop and joined first, since it may still use the
  // cancellable; then the table forgets it, since cut_off may use it too; only then is the
  // reference dropped. The inner braces release the mutex before the join, because the watchdog
  // needs it to wake.
  ~Deadline() {
    {
      std::lock_guard lock(m_mutex);
      m_done = true;
    }
    m_done_cv.notify_all();
    if (m_watchdog.joinable()) m_watchdog.join();
    if (m_entered) m_calls.leave(m_cancellable);
    g_object_unref(m_cancellable);
  }
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;

  // False when the store was cut off before the call began.
  bool entered() const { return m_entered; }
  GCancellable* cancellable() const { return m_cancellable; }
  bool expired() {
    std::lock_guard lock(m_mutex);
    return m_expired;
  }
  bool cut_off() { return m_calls.is_cut_off(); }

 private:
  SecretServiceStore::Calls& m_calls;
  GCancellable* m_cancellable;
  bool m_entered { false };
  std::mutex m_mutex;
  std::condition_variable m_done_cv;
  bool m_done { false };
  bool m_expired { false };
  std::thread m_watchdog;
};

// With a null user the table holds only the target, so a search with it matches the target's items
// under every user name.
Attributes attributes(const std::string& target, const std::string* user) {
  Attributes table(g_hash_table_new(g_str_hash, g_str_equal));
  // The table borrows the texts, which outlive it in every caller.
  g_hash_table_insert(table.get(), const_cast<char*>(kTargetAttribute), const_cast<char*>(target.c_str()));
  if (user) g_hash_table_insert(table.get(), const_cast<char*>(kUserAttribute), const_cast<char*>(user->c_str()));
  return table;
}

// The cut-off is asked first, so a call that was both cut off and out of time reports the cut-off.
// Both tests come before the error's own text, which would speak only of a cancellation.
std::string reason(GError* error, Deadline& deadline) {
  if (deadline.cut_off()) return std::string(kCutOff);
  if (deadline.expired()) return "timed out waiting for the Secret Service";
  return error ? std::string(error->message) : std::string("unknown error");
}

xstd::Error failure(std::string_view what, GError* error, Deadline& deadline) {
  return xstd::error(fmt::format("{}: {}", what, reason(error, deadline)));
}

xstd::Result<ItemList> search(const std::string& name, Deadline& deadline, bool load_secrets) {
  Attributes query = attributes(name, nullptr);
  GError* raw = nullptr;
  // Without SECRET_SEARCH_ALL the search stops at the first match, and neither the newest item nor
  // a leftover under another user name could be picked out.
  int flags = SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK | (load_secrets ? SECRET_SEARCH_LOAD_SECRETS : 0);
  GList* items = secret_password_searchv_sync(schema(), query.get(), static_cast<SecretSearchFlags>(flags),
                                              deadline.cancellable(), &raw);
  ErrorPtr error(raw);
  if (error) return xstd::error(reason(error.get(), deadline));
  return ItemList(items);
}

std::string attribute(SecretRetrievable* item, const char* name) {
  Attributes attrs(secret_retrievable_get_attributes(item));
  auto* value = attrs ? static_cast<const char*>(g_hash_table_lookup(attrs.get(), name)) : nullptr;
  return value ? std::string(value) : std::string();
}

// Why a call cannot begin: the store cut off, or no bus to reach the
// service on; none when it may.
std::optional<std::string> refusal(Deadline& deadline) {
  if (!deadline.entered()) return std::string(kCutOff);
  if (!xsession_bus::address()) return std::string(xsession_bus::kNoBus);
  return std::nullopt;
}

xstd::Error refused(std::string_view what, const std::string& why) { return xstd::error(fmt::format("{}: {}", what, why)); }

}  // namespace

SecretServiceStore::SecretServiceStore(std::chrono::milliseconds timeout)
    : m_timeout(timeout), m_calls(std::make_unique<Calls>()) {}

// Defined here because the unique_ptr needs the complete Calls to delete it, and the header only
// declares that class.
SecretServiceStore::~SecretServiceStore() = default;

void SecretServiceStore::cut_off_pending() { m_calls->cut_off(); }

std::size_t SecretServiceStore::calls_in_flight() const { return m_calls->in_flight(); }

std::string credential_target_name(std::string_view target) {
  std::string name(kTargetPrefix);
  name.append(target);
  return name;
}

xstd::Result<void> SecretServiceStore::write_credentials(std::string_view target, std::string_view user_name,
                                                         std::span<const std::uint8_t> secret) {
  constexpr std::string_view kWhat = "Failed to write credentials to the Secret Service";
  std::string name = credential_target_name(target);
  std::string user(user_name);
  // D-Bus carries attribute texts as UTF-8 strings without NULs.
  if (!xstd::string_utf::is_valid_utf8(name) || !xstd::string_utf::is_valid_utf8(user) ||
      name.find('\0') != std::string::npos || user.find('\0') != std::string::npos)
    return xstd::error(fmt::format("{}: target and user name must be UTF-8 text without NUL", kWhat));

  // One Deadline covers the storing, the search and the deletions below, so the timeout bounds the
  // whole write and not each step.
  Deadline deadline(m_timeout, *m_calls);
  if (auto why = refusal(deadline)) return refused(kWhat, *why);
  // The length is passed explicitly, so NUL bytes inside the secret are kept. An empty span may
  // have a null pointer, hence the empty string with length 0.
  ValuePtr value(secret_value_new(secret.empty() ? "" : reinterpret_cast<const gchar*>(secret.data()),
                                  static_cast<gssize>(secret.size()), "application/octet-stream"));
  Attributes attrs = attributes(name, &user);
  GError* raw = nullptr;
  gboolean stored = secret_password_storev_binary_sync(schema(), attrs.get(), SECRET_COLLECTION_DEFAULT, name.c_str(),
                                                       value.get(), deadline.cancellable(), &raw);
  ErrorPtr error(raw);
  if (!stored || error) return failure(kWhat, error.get(), deadline);

  // The store replaced an item with the same target and user; an item of the
  // same target under another user name goes now, so one credential remains.
  auto items = search(name, deadline, false);
  if (items.is_error()) return xstd::error(fmt::format("{}: {}", kWhat, items.error().display()));
  for (GList* it = items->get(); it; it = it->next) {
    auto* item = static_cast<SecretRetrievable*>(it->data);
    // For example, when "Other" is written over "Bearer", the search finds both items, this line
    // keeps "Other", and "Bearer" is deleted below.
    if (attribute(item, kUserAttribute) == user || !SECRET_IS_ITEM(item)) continue;
    GError* delete_raw = nullptr;
    secret_item_delete_sync(SECRET_ITEM(item), deadline.cancellable(), &delete_raw);
    ErrorPtr delete_error(delete_raw);
    if (delete_error) return failure(kWhat, delete_error.get(), deadline);
  }
  return xstd::ok();
}

xstd::Result<std::optional<Entry>> SecretServiceStore::read_credentials(std::string_view target) {
  constexpr std::string_view kWhat = "Failed to read credentials from the Secret Service";
  std::string name = credential_target_name(target);
  Deadline deadline(m_timeout, *m_calls);
  if (auto why = refusal(deadline)) return refused(kWhat, *why);
  auto items = search(name, deadline, true);
  if (items.is_error()) return xstd::error(fmt::format("{}: {}", kWhat, items.error().display()));

  SecretRetrievable* newest = nullptr;
  for (GList* it = items->get(); it; it = it->next) {
    auto* item = static_cast<SecretRetrievable*>(it->data);
    // With equal times the later item in the list wins: times 100, 105 and 105 choose the third.
    // The pointer is borrowed from items, which lives to the end of the function.
    if (!newest || secret_retrievable_get_modified(item) >= secret_retrievable_get_modified(newest)) newest = item;
  }
  if (!newest) return std::optional<Entry>();
  // The search asked to unlock; an item still locked was refused (a
  // dismissed prompt, a wrong password).
  if (SECRET_IS_ITEM(newest) && secret_item_get_locked(SECRET_ITEM(newest)))
    return xstd::error(fmt::format("{}: the keyring is locked", kWhat));

  GError* raw = nullptr;
  ValuePtr value(secret_retrievable_retrieve_secret_sync(newest, deadline.cancellable(), &raw));
  ErrorPtr error(raw);
  if (error) return failure(kWhat, error.get(), deadline);
  if (!value) return xstd::error(fmt::format("{}: the item's secret is not available", kWhat));
  gsize length = 0;
  const gchar* bytes = secret_value_get(value.get(), &length);
  Entry entry;
  entry.user_name = attribute(newest, kUserAttribute);
  entry.secret.assign(reinterpret_cast<const std::uint8_t*>(bytes), reinterpret_cast<const std::uint8_t*>(bytes) + length);
  return std::optional<Entry>(std::move(entry));
}

xstd::Result<void> SecretServiceStore::delete_credentials(std::string_view target) {
  constexpr std::string_view kWhat = "Failed to delete credentials from the Secret Service";
  std::string name = credential_target_name(target);
  Deadline deadline(m_timeout, *m_calls);
  if (auto why = refusal(deadline)) return refused(kWhat, *why);
  Attributes query = attributes(name, nullptr);
  GError* raw = nullptr;
  gboolean removed = secret_password_clearv_sync(schema(), query.get(), deadline.cancellable(), &raw);
  ErrorPtr error(raw);
  if (error) return failure(kWhat, error.get(), deadline);
  // libsecret reports that nothing matched by FALSE with no error set, so a real error has to be
  // ruled out first.
  if (!removed) return xstd::error(fmt::format("{}: not found", kWhat));
  return xstd::ok();
}

}  // namespace xkeychain
