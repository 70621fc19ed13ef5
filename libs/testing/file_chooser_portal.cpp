/*
 * Answers OpenFile calls on a D-Bus connection from a thread of its own and records what each
 * caller asked for. The constructor starts serve() on that thread and returns once the attempts to
 * connect and take the bus name are over, so ok() is settled by then. serve() next runs the GLib
 * loop, whose method handler stores the call, returns the request's handle and sends the Response
 * signal. The chosen answer and the recorded calls are shared between threads under m_lock, and
 * m_changed wakes the waiters. The destructor stops the loop, joins the thread and then frees the
 * loop state.
 */
#include "testing/file_chooser_portal.h"

#include <gio/gio.h>

namespace testing_support {

namespace {

// GDBus checks calls and replies against this description, so its types must agree with the format
// the handler unpacks and with the "(o)" it returns.
constexpr const char* kFileChooserXml =
    "<node><interface name='org.freedesktop.portal.FileChooser'>"
    "<method name='OpenFile'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='a{sv}' direction='in'/><arg type='o' direction='out'/></method>"
    "</interface></node>";

}  // namespace

struct FileChooserPortal::Loop {
  GMainContext* context { g_main_context_new() };
  GMainLoop* loop { g_main_loop_new(context, FALSE) };
  // Stays null when the connection fails. serve() closes and releases it, so the destructor below
  // leaves it alone.
  GDBusConnection* bus { nullptr };
  ~Loop() {
    g_main_loop_unref(loop);
    g_main_context_unref(context);
  }
};

namespace {

// The Response of one request, sent once the call has been answered.
struct PendingResponse {
  GDBusConnection* bus;
  std::string destination;
  std::string handle;
  std::uint32_t response;
  std::vector<std::string> uris;
};

// Takes ownership of the PendingResponse and frees it after sending. It must return
// G_SOURCE_REMOVE, since GLib would otherwise call it again with the freed pointer.
gboolean send_response(gpointer data) {
  auto* pending = static_cast<PendingResponse*>(data);
  GVariantBuilder results;
  g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
  // Only response 0 carries "uris"; a cancel sends an empty result dictionary.
  if (pending->response == 0) {
    GVariantBuilder uris;
    g_variant_builder_init(&uris, G_VARIANT_TYPE_STRING_ARRAY);
    for (const auto& uri : pending->uris) g_variant_builder_add(&uris, "s", uri.c_str());
    g_variant_builder_add(&results, "{sv}", "uris", g_variant_builder_end(&uris));
  }
  g_dbus_connection_emit_signal(pending->bus, pending->destination.c_str(), pending->handle.c_str(),
                                "org.freedesktop.portal.Request", "Response",
                                g_variant_new("(u@a{sv})", pending->response, g_variant_builder_end(&results)), nullptr);
  g_dbus_connection_flush_sync(pending->bus, nullptr, nullptr);
  delete pending;
  return G_SOURCE_REMOVE;
}

}  // namespace

FileChooserPortal::FileChooserPortal(const std::string& bus_address) {
  m_loop = new Loop;
  // Started in the body, when the mutex, the condition variable and the flags that serve() uses
  // have all been constructed.
  m_thread = std::thread([this, bus_address] { serve(bus_address); });
  std::unique_lock guard(m_lock);
  m_changed.wait(guard, [&] { return m_started; });
}

FileChooserPortal::~FileChooserPortal() {
  // Quitting from inside the context matters when the loop has not begun to run yet: the callback
  // stays queued until it does, whereas a direct quit that early would be lost and the join would
  // hang.
  g_main_context_invoke(m_loop->context, [](gpointer loop) -> gboolean {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
  }, m_loop->loop);
  m_thread.join();
  delete m_loop;
}

void FileChooserPortal::answer_files(std::vector<std::string> uris) {
  std::lock_guard guard(m_lock);
  m_response = 0;
  m_uris = std::move(uris);
}

// Response 1 stays in force for later calls until answer_files() sets it back to 0.
void FileChooserPortal::answer_cancel() {
  std::lock_guard guard(m_lock);
  m_response = 1;
  m_uris.clear();
}

std::vector<FileChooserPortal::Call> FileChooserPortal::calls() const {
  std::lock_guard guard(m_lock);
  return m_calls;
}

bool FileChooserPortal::wait_for_calls(std::size_t n, std::chrono::milliseconds bound) const {
  std::unique_lock guard(m_lock);
  // Counts calls since construction, not since this wait began. A call is recorded before its
  // reply is sent, so true does not mean that the caller has its Response yet.
  return m_changed.wait_for(guard, bound, [&] { return m_calls.size() >= n; });
}

void FileChooserPortal::serve(const std::string& address) {
  // GDBus delivers method calls to the context that is the thread's default when the object is
  // registered, so this must come before the registration.
  g_main_context_push_thread_default(m_loop->context);
  m_loop->bus = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kFileChooserXml, nullptr);
  static const GDBusInterfaceVTable vtable {
      [](GDBusConnection* bus, const gchar* sender, const gchar*, const gchar*, const gchar*, GVariant* parameters,
         GDBusMethodInvocation* invocation, gpointer data) {
        auto* self = static_cast<FileChooserPortal*>(data);
        const gchar* parent = nullptr;
        const gchar* title = nullptr;
        GVariant* options = nullptr;
        // parent and title point into parameters and are not freed; options is a new reference,
        // released below once the token borrowed from it has been copied into the handle.
        g_variant_get(parameters, "(&s&s@a{sv})", &parent, &title, &options);
        Call call;
        call.parent_window = parent;
        call.title = title;
        gboolean flag = FALSE;
        if (g_variant_lookup(options, "multiple", "b", &flag)) call.multiple = flag;
        if (g_variant_lookup(options, "directory", "b", &flag)) call.directory = flag;
        if (g_variant_lookup(options, "modal", "b", &flag)) call.modal = flag;
        const gchar* text = nullptr;
        if (g_variant_lookup(options, "accept_label", "&s", &text)) call.accept_label = text;
        // Used in the handle when the caller gives no handle_token, as the failed lookup leaves it
        // unchanged.
        const gchar* token = "t";
        g_variant_lookup(options, "handle_token", "&s", &token);
        if (GVariant* filters = g_variant_lookup_value(options, "filters", G_VARIANT_TYPE("a(sa(us))"))) {
          GVariantIter iter;
          g_variant_iter_init(&iter, filters);
          const gchar* name = nullptr;
          GVariantIter* globs = nullptr;
          // g_variant_iter_loop frees the previous round's values itself, which holds only while
          // the loop runs to its end; leaving it early would leak globs.
          while (g_variant_iter_loop(&iter, "(&sa(us))", &name, &globs)) {
            std::string line = std::string(name) + ":";
            std::uint32_t kind = 0;
            const gchar* glob = nullptr;
            while (g_variant_iter_loop(globs, "(u&s)", &kind, &glob)) line += std::string(" ") + glob;
            call.filters.push_back(line);
          }
          g_variant_unref(filters);
        }
        // The request's object path, as the portal makes it from the
        // caller's unique name and token.
        std::string caller = sender + 1;
        // With the leading colon skipped, sender ":1.42" becomes "1_42", and token "t" gives the
        // handle "/org/freedesktop/portal/desktop/request/1_42/t".
        for (char& c : caller) c = c == '.' ? '_' : c;
        const std::string handle = std::string("/org/freedesktop/portal/desktop/request/") + caller + "/" + token;
        auto* pending = new PendingResponse {bus, sender, handle, 0, {}};
        {
          // The answer is copied here, so a later answer_files() or answer_cancel() does not
          // change the response to this call.
          std::lock_guard guard(self->m_lock);
          pending->response = self->m_response;
          pending->uris = self->m_uris;
          self->m_calls.push_back(std::move(call));
        }
        self->m_changed.notify_all();
        g_variant_unref(options);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", handle.c_str()));
        // The loop thread owns this context, so GLib runs send_response at once, after the
        // handle's reply was queued on the same connection. The caller therefore gets the handle
        // before the signal.
        g_main_context_invoke(self->m_loop->context, send_response, pending);
      },
      nullptr, nullptr, {}};
  guint object = 0;
  if (m_loop->bus) {
    // The object is registered before the name is requested, so a client that sees the name finds
    // the object already there.
    object = g_dbus_connection_register_object(m_loop->bus, "/org/freedesktop/portal/desktop", node->interfaces[0],
                                               &vtable, this, nullptr, nullptr);
    GVariant* reply = g_dbus_connection_call_sync(
        m_loop->bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1,
        nullptr, nullptr);
    if (reply) {
      std::uint32_t result = 0;
      g_variant_get(reply, "(u)", &result);
      // Any other result, or a failed call, leaves m_owned false.
      m_owned = result == 1;
      g_variant_unref(reply);
    }
  }
  {
    // m_owned is written before this, so the constructor's wait on m_started also makes it visible
    // to ok().
    std::lock_guard guard(m_lock);
    m_started = true;
  }
  m_changed.notify_all();
  // Without a connection the loop never runs; the thread cleans up and ends, and the destructor
  // just joins it.
  if (m_loop->bus) g_main_loop_run(m_loop->loop);
  if (m_loop->bus) {
    g_dbus_connection_unregister_object(m_loop->bus, object);
    (void)g_dbus_connection_close_sync(m_loop->bus, nullptr, nullptr);
    g_object_unref(m_loop->bus);
  }
  g_dbus_node_info_unref(node);
  g_main_context_pop_thread_default(m_loop->context);
}

}  // namespace testing_support
