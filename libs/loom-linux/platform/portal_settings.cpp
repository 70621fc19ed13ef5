#include "loom-linux/platform/portal_settings.h"

#include <gio/gio.h>

#include <mutex>

#include "xlog/xlog.h"

namespace loom_linux::platform {

namespace {
constexpr std::string_view kLog = "loom_linux::platform";
constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettings = "org.freedesktop.portal.Settings";

// Unwraps nested variants down to a uint32.
std::optional<std::uint32_t> uint_of(GVariant* value) {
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

loom::platform::WindowAppearance PortalSettings::read_appearance() {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    if (error) g_error_free(error);
    return loom::platform::WindowAppearance::Light;
  }
  GVariant* reply = g_dbus_connection_call_sync(bus, kPortalName, kPortalPath, kSettings, "Read",
                                                g_variant_new("(ss)", "org.freedesktop.appearance", "color-scheme"),
                                                nullptr, G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, &error);
  g_object_unref(bus);
  if (!reply) {
    XLOG_DEBUG(kLog, "no colour scheme from the portal: {}", error ? error->message : "");
    if (error) g_error_free(error);
    return loom::platform::WindowAppearance::Light;
  }
  GVariant* value = g_variant_get_child_value(reply, 0);
  auto scheme = uint_of(value);
  g_variant_unref(value);
  g_variant_unref(reply);
  return appearance_of_color_scheme(scheme.value_or(0));
}

struct PortalSettings::State {
  std::function<void(loom::platform::WindowAppearance)> changed;
  std::mutex lock;
  GMainContext* context { nullptr };
  GMainLoop* loop { nullptr };
};

namespace {
void on_setting_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                        gpointer data) {
  auto* state = static_cast<PortalSettings::State*>(data);
  const gchar* ns = nullptr;
  const gchar* key = nullptr;
  GVariant* value = nullptr;
  g_variant_get(parameters, "(&s&sv)", &ns, &key, &value);
  if (value && g_strcmp0(ns, "org.freedesktop.appearance") == 0 && g_strcmp0(key, "color-scheme") == 0) {
    if (auto scheme = uint_of(value)) state->changed(appearance_of_color_scheme(*scheme));
  }
  if (value) g_variant_unref(value);
}
}  // namespace

PortalSettings::PortalSettings(std::function<void(loom::platform::WindowAppearance)> changed)
    : m_state(std::make_shared<State>()) {
  m_state->changed = std::move(changed);
  m_state->context = g_main_context_new();
  m_state->loop = g_main_loop_new(m_state->context, FALSE);
  m_thread = std::thread([state = m_state] {
    g_main_context_push_thread_default(state->context);
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    guint subscription = 0;
    if (bus) {
      subscription = g_dbus_connection_signal_subscribe(bus, kPortalName, kSettings, "SettingChanged", kPortalPath,
                                                        nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_setting_changed,
                                                        state.get(), nullptr);
    } else if (error) {
      g_error_free(error);
    }
    g_main_loop_run(state->loop);
    if (bus) {
      g_dbus_connection_signal_unsubscribe(bus, subscription);
      g_object_unref(bus);
    }
    g_main_context_pop_thread_default(state->context);
  });
}

PortalSettings::~PortalSettings() {
  // Through the loop's own context: a quit before the loop started running
  // would be lost.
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
  g_main_loop_unref(m_state->loop);
  g_main_context_unref(m_state->context);
}

}  // namespace loom_linux::platform
