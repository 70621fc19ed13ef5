/*
 * Asks the settings portal for the desktop's colour scheme over D-Bus and reports later changes,
 * on a thread that runs a private GLib main context. The constructor fills the shared State and
 * starts watch, which subscribes, sends the first read and runs the loop until the destructor
 * quits it. The first answer meets initial_appearance under a lock: it is stored for that call or,
 * if the call already gave up, goes to the changed callback. Signalled changes go straight to the
 * callback.
 */
#include "loom-linux/platform/portal_settings.h"

#include <gio/gio.h>

#include <condition_variable>
#include <mutex>

#include "loom-linux/platform/log_targets.h"
#include "xlog/xlog.h"

namespace loom_linux::platform {

namespace {
constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettings = "org.freedesktop.portal.Settings";

// Unwraps nested variants down to a uint32.
std::optional<std::uint32_t> uint_of(GVariant* value) {
  // Takes a reference of its own, so each pass can release the outer variant once it holds the
  // inner one. A uint32 1 inside two variants takes two passes and gives 1; any other type at the
  // core gives nullopt.
  GVariant* current = g_variant_ref(value);
  while (g_variant_is_of_type(current, G_VARIANT_TYPE_VARIANT)) {
    GVariant* inner = g_variant_get_variant(current);
    g_variant_unref(current);
    current = inner;
  }
  std::optional<std::uint32_t> out;
  if (g_variant_is_of_type(current, G_VARIANT_TYPE_UINT32)) out = g_variant_get_uint32(current);
  g_variant_unref(current);
  return out;
}
}  // namespace

loom::platform::WindowAppearance appearance_of_color_scheme(std::uint32_t value) {
  return value == 1 ? loom::platform::WindowAppearance::Dark : loom::platform::WindowAppearance::Light;
}

// Shared by the owner and the watcher thread. The lock guards first and waited_out; the callback,
// address, deadline and GLib objects are set before the thread starts and are not reassigned
// after.
struct PortalSettings::State {
  std::function<void(loom::platform::WindowAppearance)> changed;
  std::string bus_address;
  std::chrono::steady_clock::time_point deadline;
  GMainContext* context { nullptr };
  GMainLoop* loop { nullptr };
  GCancellable* cancellable { nullptr };
  // The loop thread's own: the first read has not ended.
  bool read_out { false };
  std::mutex lock;
  std::condition_variable answered;
  std::optional<loom::platform::WindowAppearance> first;
  // initial_appearance stopped waiting: the read, when it ends, is a change.
  bool waited_out { false };
};

namespace {
void on_setting_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                        gpointer data) {
  auto* state = static_cast<PortalSettings::State*>(data);
  const gchar* ns = nullptr;
  const gchar* key = nullptr;
  GVariant* value = nullptr;
  // The two strings are borrowed from parameters, while value is a new reference that is released
  // below.
  g_variant_get(parameters, "(&s&sv)", &ns, &key, &value);
  if (value && g_strcmp0(ns, "org.freedesktop.appearance") == 0 && g_strcmp0(key, "color-scheme") == 0) {
    // A value that is not a uint32 is ignored, so the last known appearance stands.
    if (auto scheme = uint_of(value)) state->changed(appearance_of_color_scheme(*scheme));
  }
  if (value) g_variant_unref(value);
}

// The first read's answer: kept for initial_appearance, or told as a change
// once it stopped waiting (not when the watcher is ending).
void answer(PortalSettings::State& state, loom::platform::WindowAppearance appearance, bool tell_late) {
  bool late = false;
  {
    // Reading waited_out and storing first under one lock means the answer takes exactly one
    // route, even when the wait times out at the same moment.
    std::lock_guard guard(state.lock);
    late = state.waited_out;
    if (!late) state.first = appearance;
  }
  state.answered.notify_all();
  if (late && tell_late) {
    XLOG_DEBUG(kPlatformLog, "the portal's colour scheme came after the first window");
    // Runs with the lock released, so the callback cannot block a thread that needs the state.
    state.changed(appearance);
  }
}

void on_read(GObject* source, GAsyncResult* result, gpointer data) {
  auto* state = static_cast<PortalSettings::State*>(data);
  // Lets watch's final drain loop end; the rest of this function still completes within the same
  // context iteration.
  state->read_out = false;
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (!reply) {
    // A cancelled read means the watcher is being destroyed, so no late change is told. Other
    // failures still count as an answer of light, which ends the wait early.
    const bool ending = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    XLOG_DEBUG(kPlatformLog, "no colour scheme from the portal: {}", error ? error->message : "");
    if (error) g_error_free(error);
    answer(*state, loom::platform::WindowAppearance::Light, !ending);
    return;
  }
  GVariant* value = g_variant_get_child_value(reply, 0);
  auto scheme = uint_of(value);
  g_variant_unref(value);
  g_variant_unref(reply);
  // An answer without a uint32 becomes 0, which maps to light.
  answer(*state, appearance_of_color_scheme(scheme.value_or(0)), true);
}

// The session bus (shared with the rest of the process), or a connection
// of its own to the given address; null without one.
GDBusConnection* connect(const std::string& address) {
  GError* error = nullptr;
  // Either way the caller owns one reference. The message bus flag makes GLib register with the
  // bus, which a connection to a bus address needs before it can make calls.
  GDBusConnection* bus =
      address.empty()
          ? g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error)
          : g_dbus_connection_new_for_address_sync(
                address.c_str(),
                static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                  G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, &error);
  if (!bus) {
    XLOG_DEBUG(kPlatformLog, "no bus for the portal: {}", error ? error->message : "");
    if (error) g_error_free(error);
  }
  return bus;
}

void watch(const std::shared_ptr<PortalSettings::State>& state) {
  // GDBus delivers replies and signals to the context that is the thread default when the call is
  // made, so this comes before connecting, subscribing and reading.
  g_main_context_push_thread_default(state->context);
  GDBusConnection* bus = connect(state->bus_address);
  guint subscription = 0;
  if (bus) {
    // Subscribed before the read: a change after the portal answered is
    // never missed.
    subscription = g_dbus_connection_signal_subscribe(bus, kPortalName, kSettings, "SettingChanged", kPortalPath, nullptr,
                                                      G_DBUS_SIGNAL_FLAGS_NONE, on_setting_changed, state.get(), nullptr);
    state->read_out = true;
    // NOTE: the bus's own timeout: a portal still starting may answer after
    // the first window, and its answer is then a change.
    g_dbus_connection_call(bus, kPortalName, kPortalPath, kSettings, "Read",
                           g_variant_new("(ss)", "org.freedesktop.appearance", "color-scheme"), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, -1, state->cancellable, on_read, state.get());
  } else {
    // Answers at once so that initial_appearance does not sit out the bound. The loop below still
    // runs, because the destructor ends the thread through it.
    answer(*state, loom::platform::WindowAppearance::Light, true);
  }
  g_main_loop_run(state->loop);
  // A read still out ends cancelled, on this context.
  g_cancellable_cancel(state->cancellable);
  while (state->read_out) g_main_context_iteration(state->context, TRUE);
  if (bus) {
    g_dbus_connection_signal_unsubscribe(bus, subscription);
    // Closes just the private connection; the session bus is shared with the process and only
    // loses this reference.
    if (!state->bus_address.empty()) (void)g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
  }
  g_main_context_pop_thread_default(state->context);
}
}  // namespace

PortalSettings::PortalSettings(std::function<void(loom::platform::WindowAppearance)> changed,
                               PortalSettingsOptions options)
    : m_state(std::make_shared<State>()) {
  m_state->changed = std::move(changed);
  m_state->bus_address = std::move(options.bus_address);
  // Counted from construction, not from the first question: with a bound of 1000 ms, a caller
  // asking after 400 ms waits at most 600 ms more.
  m_state->deadline = std::chrono::steady_clock::now() + options.read_bound;
  m_state->context = g_main_context_new();
  m_state->loop = g_main_loop_new(m_state->context, FALSE);
  m_state->cancellable = g_cancellable_new();
  // Started last, since watch reads the fields above without the lock.
  m_thread = std::thread([state = m_state] { watch(state); });
}

PortalSettings::~PortalSettings() {
  // Through the loop's own context: a quit before the loop started running
  // would be lost.
  g_cancellable_cancel(m_state->cancellable);
  GSource* source = g_idle_source_new();
  g_source_set_callback(
      source,
      [](gpointer loop) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
        return G_SOURCE_REMOVE;
      },
      m_state->loop, nullptr);
  g_source_attach(source, m_state->context);
  g_source_unref(source);
  if (m_thread.joinable()) m_thread.join();
  // The watcher uses these objects until it returns, so they are released after the join.
  g_object_unref(m_state->cancellable);
  g_main_loop_unref(m_state->loop);
  g_main_context_unref(m_state->context);
}

loom::platform::WindowAppearance PortalSettings::initial_appearance() {
  std::unique_lock guard(m_state->lock);
  // The predicate is checked even when the deadline has passed, so an answer already stored is
  // returned without waiting.
  if (!m_state->answered.wait_until(guard, m_state->deadline, [&] { return m_state->first.has_value(); })) {
    // Still under the lock: from here answer passes the result to the callback instead of storing
    // it.
    m_state->waited_out = true;
    XLOG_DEBUG(kPlatformLog, "no colour scheme from the portal yet: light until it answers");
    return loom::platform::WindowAppearance::Light;
  }
  return *m_state->first;
}

}  // namespace loom_linux::platform
