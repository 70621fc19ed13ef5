/*
 * Asks the desktop portal over D-Bus to open files and waits for the user's answer on the calling
 * thread. portal_open_file subscribes to the signals, sends the request, then runs a main loop of
 * its own until on_response or on_owner_changed records the outcome in a shared Waiting and quits
 * the loop. The recorded response code then selects between the chosen paths, a cancellation and
 * an error.
 */
#include "loom-linux/platform/portal_file_chooser.h"

#include <gio/gio.h>
#include <unistd.h>

#include <atomic>
#include <memory>

#include "loom-linux/platform/log_targets.h"
#include "xlog/xlog.h"

namespace loom_linux::platform {

namespace {
namespace chooser {

constexpr const char* kChooserBusName = "org.freedesktop.portal.Desktop";
constexpr const char* kChooserObject = "/org/freedesktop/portal/desktop";
constexpr const char* kChooserInterface = "org.freedesktop.portal.FileChooser";
// How long the portal may take to start and take the request; the dialog
// itself then stays open as long as the user likes.
constexpr int kChooserCallMilliseconds = 25000;

// The freeing function is part of the type, so the pointers below need no deleter passed in when
// they are made.
template <class T, void (*Free)(T*)>
struct GFree {
  void operator()(T* p) const {
    if (p) Free(p);
  }
};
// g_object_unref takes an untyped pointer and so does not fit GFree's parameter; this wrapper has
// the signature it asks for.
void unref_object(GDBusConnection* c) { g_object_unref(c); }
using Connection = std::unique_ptr<GDBusConnection, GFree<GDBusConnection, unref_object>>;
using Context = std::unique_ptr<GMainContext, GFree<GMainContext, g_main_context_unref>>;
using Loop = std::unique_ptr<GMainLoop, GFree<GMainLoop, g_main_loop_unref>>;
using Variant = std::unique_ptr<GVariant, GFree<GVariant, g_variant_unref>>;

// Takes over the error and frees it, so the caller must not read it afterwards. Null is accepted.
std::string error_text(GError* error) {
  std::string text = error ? error->message : "unknown error";
  if (error) g_error_free(error);
  return text;
}

// The Response of the request, or the portal gone before it came.
struct Waiting {
  GMainLoop* loop { nullptr };
  std::optional<std::uint32_t> response;
  Variant results;
  bool portal_gone { false };
};

void on_response(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                 gpointer data) {
  auto* waiting = static_cast<Waiting*>(data);
  // The first response stands; a later one would replace results already recorded.
  if (waiting->response) return;
  std::uint32_t code = 2;
  GVariant* results = nullptr;
  // The "@a{sv}" format hands out a reference of our own, which the reset below passes to Waiting
  // to release.
  g_variant_get(parameters, "(u@a{sv})", &code, &results);
  waiting->response = code;
  waiting->results.reset(results);
  g_main_loop_quit(waiting->loop);
}

void on_owner_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                      gpointer data) {
  auto* waiting = static_cast<Waiting*>(data);
  const gchar* name = nullptr;
  const gchar* old_owner = nullptr;
  const gchar* new_owner = nullptr;
  g_variant_get(parameters, "(&s&s&s)", &name, &old_owner, &new_owner);
  // The signal also comes when the portal starts: an old owner of "" and a new one of ":1.80" is
  // ignored, while ":1.80" followed by "" means it has left the bus.
  if (g_strcmp0(name, kChooserBusName) != 0 || (new_owner && *new_owner)) return;
  waiting->portal_gone = true;
  g_main_loop_quit(waiting->loop);
}

// The object path the portal gives the request made with `token`.
std::string request_path(GDBusConnection* bus, const std::string& token) {
  // A unique name of ":1.42" and a token "t" give
  // "/org/freedesktop/portal/desktop/request/1_42/t". The path must match the portal's own, or the
  // early subscription hears nothing.
  std::string sender = g_dbus_connection_get_unique_name(bus);
  if (!sender.empty() && sender.front() == ':') sender.erase(0, 1);
  for (char& c : sender) c = c == '.' ? '_' : c;
  return std::string(kChooserObject) + "/request/" + sender + "/" + token;
}

// The returned variant is floating: the g_variant_new call that builds the request's arguments
// takes it over, so nobody frees it here.
GVariant* chooser_options(const FileChooserRequest& request, const std::string& token) {
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  g_variant_builder_add(&options, "{sv}", "modal", g_variant_new_boolean(TRUE));
  g_variant_builder_add(&options, "{sv}", "multiple", g_variant_new_boolean(request.options.multiple));
  g_variant_builder_add(&options, "{sv}", "directory", g_variant_new_boolean(request.options.directories));
  if (request.options.prompt) {
    g_variant_builder_add(&options, "{sv}", "accept_label", g_variant_new_string(request.options.prompt->c_str()));
  }
  const auto patterns = portal_filter_patterns(request.options);
  if (!patterns.empty()) {
    // Builds a new variant at each call, because the builder that receives one takes it over. The
    // first pattern is therefore built twice, once for the list and once as the current filter.
    // For "*.png" the result is ("*.png", [(0, "*.png")]).
    const auto filter = [](const std::string& pattern) {
      GVariantBuilder globs;
      g_variant_builder_init(&globs, G_VARIANT_TYPE("a(us)"));
      g_variant_builder_add(&globs, "(us)", 0u, pattern.c_str());
      return g_variant_new("(sa(us))", pattern.c_str(), &globs);
    };
    GVariantBuilder filters;
    g_variant_builder_init(&filters, G_VARIANT_TYPE("a(sa(us))"));
    for (const auto& pattern : patterns) g_variant_builder_add_value(&filters, filter(pattern));
    g_variant_builder_add(&options, "{sv}", "filters", g_variant_builder_end(&filters));
    g_variant_builder_add(&options, "{sv}", "current_filter", filter(patterns.front()));
  }
  return g_variant_builder_end(&options);
}

loom::platform::PathsAnswer chosen_paths(GVariant* results) {
  std::vector<std::filesystem::path> paths;
  const gchar** uris = nullptr;
  if (results && g_variant_lookup(results, "uris", "^a&s", &uris) && uris) {
    for (const gchar** uri = uris; *uri; ++uri) {
      gchar* file = g_filename_from_uri(*uri, nullptr, nullptr);
      if (!file) {
        g_free(uris);
        return xstd::error(std::string("the file chooser chose what is not a local file: ") + *uri);
      }
      paths.emplace_back(file);
      g_free(file);
    }
    g_free(uris);
  }
  // A success without any uris gives the same answer as a cancelled dialog.
  if (paths.empty()) return std::optional<std::vector<std::filesystem::path>>();
  return std::optional(std::move(paths));
}

// The process id and the counter keep tokens of one process distinct, also between threads: in
// process 4321 the second token ends in "4321_2".
std::string next_token() {
  static std::atomic<unsigned> counter {0};
  return "quorvel" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
}

}  // namespace chooser
}  // namespace

// The accepted extensions "png" and "jpg" give "*.png" and "*.jpg". An empty list makes
// chooser_options leave out both filter entries.
std::vector<std::string> portal_filter_patterns(const loom::platform::PathPromptOptions& options) {
  std::vector<std::string> out;
  if (options.directories || !options.accepted_types) return out;
  for (const std::string& ext : loom::platform::accepted_extensions(*options.accepted_types)) out.push_back("*." + ext);
  return out;
}

std::optional<loom::platform::PathsAnswer> portal_open_file(const FileChooserRequest& request,
                                                            const std::string& bus_address) {
  using namespace chooser;
  // Shared by the calls below. GLib wants it null on entry, which holds because each failure
  // returns at once.
  GError* error = nullptr;
  std::string address = bus_address;
  if (address.empty()) {
    gchar* session = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!session) {
      XLOG_DEBUG(kPlatformLog, "no session bus for the portal's file chooser: {}", error_text(error));
      return std::nullopt;
    }
    address = session;
    g_free(session);
  }
  // The signals of a connection reach the main context that was the
  // thread's own when they were subscribed: this thread's, while it waits.
  Context context(g_main_context_new());
  g_main_context_push_thread_default(context.get());
  // Declared after the context and before the connection, so on every return the connection is
  // released first, then the context is popped, then freed.
  struct PopContext {
    GMainContext* context;
    ~PopContext() { g_main_context_pop_thread_default(context); }
  } pop {context.get()};
  // The message bus flag makes the connection register with the bus and receive the unique name
  // that request_path needs.
  Connection bus(g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error));
  if (!bus) {
    XLOG_DEBUG(kPlatformLog, "the session bus cannot be reached: {}", error_text(error));
    return std::nullopt;
  }
  Loop loop(g_main_loop_new(context.get(), FALSE));
  Waiting waiting;
  waiting.loop = loop.get();
  const std::string token = next_token();
  std::string handle = request_path(bus.get(), token);
  const auto subscribe_response = [&](const std::string& path) {
    return g_dbus_connection_signal_subscribe(bus.get(), kChooserBusName, "org.freedesktop.portal.Request", "Response",
                                              path.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_response,
                                              &waiting, nullptr);
  };
  // Subscribed before the call: the answer may come before the call returns.
  std::vector<guint> subscriptions {subscribe_response(handle)};
  subscriptions.push_back(g_dbus_connection_signal_subscribe(
      bus.get(), "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged", "/org/freedesktop/DBus",
      kChooserBusName, G_DBUS_SIGNAL_FLAGS_NONE, on_owner_changed, &waiting, nullptr));
  // The callbacks hold a pointer to `waiting`, so this is declared after it and runs before it is
  // destroyed. The ids are held by reference, so one added later for a different handle is dropped
  // too.
  struct Unsubscribe {
    GDBusConnection* bus;
    std::vector<guint>& ids;
    ~Unsubscribe() {
      for (guint id : ids) g_dbus_connection_signal_unsubscribe(bus, id);
    }
  } unsubscribe {bus.get(), subscriptions};

  // Signals arriving during this blocking call are queued on the context, and their callbacks run
  // only once the loop below does, so a quit cannot come before the run. A reply of another type
  // than "(o)" counts as an error.
  Variant reply(g_dbus_connection_call_sync(
      bus.get(), kChooserBusName, kChooserObject, kChooserInterface, "OpenFile",
      g_variant_new("(ss@a{sv})", request.parent_window.c_str(), request.title.c_str(), chooser_options(request, token)),
      G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, kChooserCallMilliseconds, nullptr, &error));
  if (!reply) {
    // No portal, or one without a file chooser: the next chooser is tried.
    XLOG_DEBUG(kPlatformLog, "the portal offers no file chooser: {}", error_text(error));
    return std::nullopt;
  }
  const gchar* returned = nullptr;
  // The path is borrowed from `reply`, which must stay alive while it is read.
  g_variant_get(reply.get(), "(&o)", &returned);
  // Portals before the handle token named the request themselves.
  if (returned && handle != returned) {
    handle = returned;
    subscriptions.push_back(subscribe_response(handle));
  }
  // No timeout applies here: the loop ends with a response or with the portal leaving the bus.
  if (!waiting.response && !waiting.portal_gone) g_main_loop_run(loop.get());
  // Tests the response and not portal_gone, so an answer that came before the portal left still
  // counts. From here on the outer optional is always filled, so the caller tries no second
  // chooser after this dialog.
  if (!waiting.response) return loom::platform::PathsAnswer(xstd::error("the desktop portal ended while its file chooser was open"));
  switch (*waiting.response) {
    case 0: return chosen_paths(waiting.results.get());
    case 1: return loom::platform::PathsAnswer(std::optional<std::vector<std::filesystem::path>>());
    default: return loom::platform::PathsAnswer(xstd::error("the desktop portal's file chooser failed"));
  }
}

}  // namespace loom_linux::platform
