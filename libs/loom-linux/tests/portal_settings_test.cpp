// The portal's colour scheme read beside the start, on a bus of the test's
// own: a stand-in portal that answers at once, holds its answers until the
// test lets them go, or says that the scheme changed; a bus without a
// portal; no bus at all.

#include "loom-linux/platform/portal_settings.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "testing/private_session_bus.h"
#include "testing/temp_dir.h"

namespace loom_linux::platform {
namespace {

using namespace std::chrono_literals;
using loom::platform::WindowAppearance;

// A bound nothing in these tests waits out unless it should: a wait that
// long is a fault, which the test's own timeout shows.
constexpr auto kNeverReached = std::chrono::milliseconds(std::chrono::hours(1));
constexpr auto kGuard = 20s;

constexpr const char* kIntrospection =
    "<node><interface name='org.freedesktop.portal.Settings'>"
    "<method name='Read'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='v' direction='out'/></method>"
    "<signal name='SettingChanged'><arg type='s'/><arg type='s'/><arg type='v'/></signal>"
    "</interface></node>";

// org.freedesktop.portal.Desktop on the given bus, served from a GLib loop
// thread of its own. Its Read answers `scheme` wrapped twice, as the portal
// does, at once or when released.
class StandInPortal {
 public:
  StandInPortal(const std::string& address, std::uint32_t scheme, bool hold) : m_scheme(scheme), m_hold(hold) {
    m_context = g_main_context_new();
    m_loop = g_main_loop_new(m_context, FALSE);
    m_thread = std::thread([this, address] { serve(address); });
    std::unique_lock guard(m_lock);
    m_changed.wait(guard, [&] { return m_started; });
  }
  ~StandInPortal() {
    g_main_context_invoke(m_context, [](gpointer loop) -> gboolean {
      g_main_loop_quit(static_cast<GMainLoop*>(loop));
      return G_SOURCE_REMOVE;
    }, m_loop);
    m_thread.join();
    g_main_loop_unref(m_loop);
    g_main_context_unref(m_context);
  }
  bool ok() const { return m_owned; }
  // The reads asked so far, waited for (bounded) until there are `n`.
  bool wait_for_reads(std::size_t n) {
    std::unique_lock guard(m_lock);
    return m_changed.wait_for(guard, kGuard, [&] { return m_reads >= n; });
  }
  // Answers the reads held so far.
  void release() {
    g_main_context_invoke(m_context, [](gpointer self) -> gboolean {
      static_cast<StandInPortal*>(self)->answer_held();
      return G_SOURCE_REMOVE;
    }, this);
  }
  void tell_change(std::uint32_t scheme) {
    g_dbus_connection_emit_signal(m_bus, nullptr, "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings",
                                  "SettingChanged",
                                  g_variant_new("(ssv)", "org.freedesktop.appearance", "color-scheme",
                                                g_variant_new_uint32(scheme)),
                                  nullptr);
    g_dbus_connection_flush_sync(m_bus, nullptr, nullptr);
  }

 private:
  static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
                      GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<StandInPortal*>(data);
    {
      std::lock_guard guard(self->m_lock);
      ++self->m_reads;
    }
    self->m_changed.notify_all();
    self->m_held.push_back(invocation);
    if (!self->m_hold) self->answer_held();
  }
  void answer_held() {
    for (GDBusMethodInvocation* invocation : std::exchange(m_held, {}))
      g_dbus_method_invocation_return_value(invocation,
                                            g_variant_new("(v)", g_variant_new_variant(g_variant_new_uint32(m_scheme))));
  }
  void serve(const std::string& address) {
    g_main_context_push_thread_default(m_context);
    m_bus = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    static const GDBusInterfaceVTable vtable {on_call, nullptr, nullptr, {}};
    guint object = 0;
    if (m_bus) {
      object = g_dbus_connection_register_object(m_bus, "/org/freedesktop/portal/desktop", node->interfaces[0], &vtable,
                                                 this, nullptr, nullptr);
      GVariant* reply = g_dbus_connection_call_sync(
          m_bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
          g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
          -1, nullptr, nullptr);
      if (reply) {
        std::uint32_t result = 0;
        g_variant_get(reply, "(u)", &result);
        m_owned = result == 1;
        g_variant_unref(reply);
      }
    }
    {
      std::lock_guard guard(m_lock);
      m_started = true;
    }
    m_changed.notify_all();
    if (m_bus) g_main_loop_run(m_loop);
    answer_held();
    if (m_bus) {
      g_dbus_connection_unregister_object(m_bus, object);
      (void)g_dbus_connection_close_sync(m_bus, nullptr, nullptr);
      g_object_unref(m_bus);
    }
    g_dbus_node_info_unref(node);
    g_main_context_pop_thread_default(m_context);
  }

  std::uint32_t m_scheme;
  bool m_hold;
  GMainContext* m_context { nullptr };
  GMainLoop* m_loop { nullptr };
  GDBusConnection* m_bus { nullptr };
  std::vector<GDBusMethodInvocation*> m_held;
  std::thread m_thread;
  std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_started { false };
  bool m_owned { false };
  std::size_t m_reads { 0 };
};

// The appearances a watcher told, in order.
struct Told {
  std::mutex lock;
  std::condition_variable arrived;
  std::vector<WindowAppearance> appearances;
  std::function<void(WindowAppearance)> sink() {
    return [this](WindowAppearance appearance) {
      {
        std::lock_guard guard(lock);
        appearances.push_back(appearance);
      }
      arrived.notify_all();
    };
  }
  std::size_t count() {
    std::lock_guard guard(lock);
    return appearances.size();
  }
  std::vector<WindowAppearance> wait_for(std::size_t n) {
    std::unique_lock guard(lock);
    arrived.wait_for(guard, kGuard, [&] { return appearances.size() >= n; });
    return appearances;
  }
};

TEST(PortalSettings, TheFirstWindowTakesTheSchemeThePortalReads) {
  const struct {
    std::uint32_t scheme;
    WindowAppearance expected;
  } cases[] = {{0, WindowAppearance::Light}, {1, WindowAppearance::Dark}, {2, WindowAppearance::Light}};
  for (const auto& c : cases) {
    testing_support::TempDir dir;
    testing_support::PrivateSessionBus bus(dir.path());
    ASSERT_TRUE(bus.ok());
    StandInPortal portal(bus.address(), c.scheme, false);
    ASSERT_TRUE(portal.ok());
    Told told;
    PortalSettings settings(told.sink(), {kNeverReached, bus.address()});
    EXPECT_EQ(settings.initial_appearance(), c.expected) << c.scheme;
    EXPECT_EQ(told.count(), 0u) << c.scheme;
  }
}

// A bus of the test's own, with the stand-in portal on it once started.
class PortalOnABus : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(bus.ok()); }
  void start_portal(std::uint32_t scheme, bool hold) {
    portal.emplace(bus.address(), scheme, hold);
    ASSERT_TRUE(portal->ok());
  }
  testing_support::TempDir dir;
  testing_support::PrivateSessionBus bus {dir.path()};
  std::optional<StandInPortal> portal;
  Told told;
};

// A portal that answers after the first window stopped waiting: the window
// starts light and turns dark on the answer; a later change is told too.
TEST_F(PortalOnABus, AnAnswerAfterTheBoundIsToldAsAChange) {
  ASSERT_NO_FATAL_FAILURE(start_portal(1, true));
  PortalSettings settings(told.sink(), {0ms, bus.address()});
  ASSERT_TRUE(portal->wait_for_reads(1));
  EXPECT_EQ(settings.initial_appearance(), WindowAppearance::Light);
  EXPECT_EQ(told.count(), 0u);
  portal->release();
  EXPECT_EQ(told.wait_for(1), std::vector<WindowAppearance> {WindowAppearance::Dark});
  portal->tell_change(0);
  EXPECT_EQ(told.wait_for(2), (std::vector<WindowAppearance> {WindowAppearance::Dark, WindowAppearance::Light}));
}

// A portal that never answers holds neither the first window past the
// bound nor the end of the watcher.
TEST_F(PortalOnABus, APortalThatNeverAnswersHoldsNothing) {
  ASSERT_NO_FATAL_FAILURE(start_portal(1, true));
  {
    PortalSettings ending(told.sink(), {kNeverReached, bus.address()});
    ASSERT_TRUE(portal->wait_for_reads(1));
  }
  {
    PortalSettings settings(told.sink(), {10ms, bus.address()});
    ASSERT_TRUE(portal->wait_for_reads(2));
    EXPECT_EQ(settings.initial_appearance(), WindowAppearance::Light);
  }
  EXPECT_EQ(told.count(), 0u);
}

// Without a portal, or without a bus, the answer is light as soon as the
// bus refuses, never at the bound.
TEST_F(PortalOnABus, WithoutAPortalOrABusTheFirstWindowIsLightWithoutWaitingOutTheBound) {
  for (const std::string& address : {bus.address(), "unix:path=" + (dir / "no-bus").string()}) {
    PortalSettings settings(told.sink(), {kNeverReached, address});
    EXPECT_EQ(settings.initial_appearance(), WindowAppearance::Light) << address;
  }
  EXPECT_EQ(told.count(), 0u);
}

}  // namespace
}  // namespace loom_linux::platform
