/*
 * Talks to the IBus daemon over a private D-Bus connection and turns its signals into ImeEvent
 * values. connect finds the daemon's address, creates an input context, installs a message filter
 * and announces the capabilities. From then on two threads meet in the Inbox: the filter appends
 * events on GDBus's worker thread and calls wake, and the loop empties the list through
 * take_events. Requests go out through State::call, either waiting for the answer or not; the
 * first waiting call that fails marks the connection unusable for good.
 */
#include "loom-linux/platform/ibus_input.h"

#include <gio/gio.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <mutex>

#include "loom-linux/platform/log_targets.h"
#include "xlog/xlog.h"

namespace loom_linux::platform {

namespace {

constexpr const char* kService = "org.freedesktop.IBus";
constexpr const char* kContextInterface = "org.freedesktop.IBus.InputContext";
// The daemon's answer to a key comes at once; one that takes longer than
// this has stopped, and typing goes on without it.
constexpr int kAnswerMs = 3000;
// The bus file holds two short lines.
constexpr std::streamsize kMostBusFileBytes = 4096;
// Capabilities: the program draws the composition; it tells focus changes.
constexpr std::uint32_t kPreeditText = 1, kFocus = 8;

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

// Reads at most kMostBusFileBytes and cuts off the rest. An empty file gives an empty string; only
// a file that cannot be opened gives nullopt.
std::optional<std::string> read_small_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text(static_cast<std::size_t>(kMostBusFileBytes), '\0');
  in.read(text.data(), kMostBusFileBytes);
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

// The first file with a non-empty id wins; an empty one is passed over like a missing one.
std::optional<std::string> machine_id() {
  for (const char* path : {"/var/lib/dbus/machine-id", "/etc/machine-id"}) {
    if (auto text = read_small_file(path)) {
      auto id = trimmed(std::move(*text));
      if (!id.empty()) return id;
    }
  }
  return std::nullopt;
}

// The text of an IBusText value: ("IBusText", attachments, text, attributes).
std::string text_of(GVariant* value) {
  // The value may or may not be wrapped in a variant. Either branch yields a reference of our own,
  // so the single unref at the end fits both.
  GVariant* inner = g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT) ? g_variant_get_variant(value) : g_variant_ref(value);
  std::string out;
  // Child 2 is the text, so a container with fewer than three children gives an empty string
  // instead of an out-of-range access.
  if (g_variant_is_container(inner) && g_variant_n_children(inner) >= 3) {
    GVariant* text = g_variant_get_child_value(inner, 2);
    if (g_variant_is_of_type(text, G_VARIANT_TYPE_STRING)) out = g_variant_get_string(text, nullptr);
    g_variant_unref(text);
  }
  g_variant_unref(inner);
  return out;
}

// Translates one signal, or gives nullopt for one it does not know. The body's type is checked
// before its children are read, because the GVariant getters demand the exact type. Each child
// fetched is a new reference and is released once its value is copied.
std::optional<ImeEvent> event_of(const char* member, GVariant* body) {
  const std::string_view name = member ? member : "";
  ImeEvent event;
  if (name == "CommitText" && body && g_variant_is_of_type(body, G_VARIANT_TYPE("(v)"))) {
    GVariant* text = g_variant_get_child_value(body, 0);
    event.kind = ImeEvent::Kind::Commit;
    event.text = text_of(text);
    g_variant_unref(text);
    return event;
  }
  // The second form carries one more number at the end, which is not read; the first three
  // children are the same in both.
  if ((name == "UpdatePreeditText" && body && g_variant_is_of_type(body, G_VARIANT_TYPE("(vub)"))) ||
      (name == "UpdatePreeditTextWithMode" && body && g_variant_is_of_type(body, G_VARIANT_TYPE("(vubu)")))) {
    GVariant* text = g_variant_get_child_value(body, 0);
    GVariant* cursor = g_variant_get_child_value(body, 1);
    GVariant* visible = g_variant_get_child_value(body, 2);
    event.kind = ImeEvent::Kind::Preedit;
    event.text = text_of(text);
    event.cursor = g_variant_get_uint32(cursor);
    event.visible = g_variant_get_boolean(visible);
    g_variant_unref(text);
    g_variant_unref(cursor);
    g_variant_unref(visible);
    return event;
  }
  if (name == "HidePreeditText" || name == "ShowPreeditText") {
    event.kind = name == "HidePreeditText" ? ImeEvent::Kind::HidePreedit : ImeEvent::Kind::ShowPreedit;
    return event;
  }
  if (name == "ForwardKeyEvent" && body && g_variant_is_of_type(body, G_VARIANT_TYPE("(uuu)"))) {
    event.kind = ImeEvent::Kind::ForwardedKey;
    // The numbers are copied straight into the event in the order keysym, keycode, state.
    g_variant_get(body, "(uuu)", &event.keysym, &event.keycode, &event.state);
    return event;
  }
  return std::nullopt;
}

}  // namespace

std::string ibus_bus_file_name(std::string_view machine, std::string_view display) {
  // "host:number.screen"; no host means the local socket.
  const std::size_t colon = display.find(':');
  // A display without a colon counts as all host and leaves the number empty. With one,
  // "localhost:10.0" gives host "localhost" and number "10", so the name ends in "-localhost-10".
  std::string_view host = colon == std::string_view::npos ? display : display.substr(0, colon);
  std::string_view number = colon == std::string_view::npos ? std::string_view() : display.substr(colon + 1);
  number = number.substr(0, number.find('.'));
  if (host.empty()) host = "unix";
  return std::string(machine) + "-" + std::string(host) + "-" + std::string(number);
}

// Tries the sources in order and treats an empty variable like an unset one. An address from
// IBUS_ADDRESS is returned as it is, without the check for a running process that the file's
// address has to pass.
std::optional<std::string> ibus_address() {
  if (const char* address = std::getenv("IBUS_ADDRESS"); address && *address) return std::string(address);
  std::string path;
  if (const char* file = std::getenv("IBUS_ADDRESS_FILE"); file && *file) {
    path = file;
  } else {
    const char* display = std::getenv("DISPLAY");
    const auto id = machine_id();
    // The file name is built from both the display and the machine id, so without either there is
    // nothing to look up.
    if (!display || !*display || !id) return std::nullopt;
    std::string config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) config = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home) config = std::string(home) + "/.config";
    else return std::nullopt;
    path = config + "/ibus/bus/" + ibus_bus_file_name(*id, display);
  }
  const auto text = read_small_file(path);
  if (!text) return std::nullopt;
  std::optional<std::string> address;
  // Zero means no usable pid was found; strtol also gives 0 for text without digits. It must be
  // refused before kill, where zero and negative numbers address process groups. Signal 0 delivers
  // nothing and only tests for existence, and a failure other than ESRCH, such as EPERM, still
  // means that the process is there.
  long pid = 0;
  std::size_t from = 0;
  while (from < text->size()) {
    std::size_t end = text->find('\n', from);
    // The last line may lack its newline; it then runs to the end of the text.
    if (end == std::string::npos) end = text->size();
    const std::string_view line(text->data() + from, end - from);
    // 13 is the length of "IBUS_ADDRESS=", and 16 below that of "IBUS_DAEMON_PID=". If a key
    // appears twice, the later line wins; other lines are skipped.
    if (line.starts_with("IBUS_ADDRESS=")) address = trimmed(std::string(line.substr(13)));
    if (line.starts_with("IBUS_DAEMON_PID=")) pid = std::strtol(std::string(line.substr(16)).c_str(), nullptr, 10);
    from = end + 1;
  }
  // A file left behind by a daemon that ended names a dead socket.
  if (!address || address->empty() || pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH))
    return std::nullopt;
  return address;
}

// What the D-Bus thread fills and the loop reads. The filter may still run
// after it was removed: it owns a reference of its own.
struct Inbox {
  // Held while events is touched from either thread. context_path and wake are set before the
  // filter is installed and not changed afterwards.
  std::mutex lock;
  std::vector<ImeEvent> events;
  std::string context_path;
  xstd::UniqueFunction<void()> wake;
};

struct IbusInput::State {
  GDBusConnection* connection { nullptr };
  std::shared_ptr<Inbox> inbox;
  guint filter { 0 };
  std::string path;
  // Goes from true to false once and is never set back; call then sends nothing more.
  std::atomic<bool> usable { true };

  // Also runs when connect fails halfway, so the connection may be null and the filter still 0.
  // The filter goes before the connection it is attached to is closed and released.
  ~State() {
    if (!connection) return;
    if (filter) g_dbus_connection_remove_filter(connection, filter);
    g_dbus_connection_close_sync(connection, nullptr, nullptr);
    g_object_unref(connection);
  }

  // Runs for each message on GDBus's worker thread and owns the message it is given. Returning it
  // passes it on; releasing it and returning null ends its way here.
  static GDBusMessage* on_message(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer data) {
    // Replies have to pass through, or the waiting calls on this connection would never see their
    // answers.
    if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_SIGNAL) return message;
    auto& inbox = **static_cast<std::shared_ptr<Inbox>*>(data);
    const char* path = g_dbus_message_get_path(message);
    const char* interface = g_dbus_message_get_interface(message);
    if (!path || !interface || g_strcmp0(interface, kContextInterface) != 0) return message;
    auto event = event_of(g_dbus_message_get_member(message), g_dbus_message_get_body(message));
    {
      std::lock_guard guard(inbox.lock);
      // A signal for some other context is passed on untouched.
      if (inbox.context_path != path) return message;
      if (event) inbox.events.push_back(std::move(*event));
    }
    // Called after the lock is released, so wake may itself lead to take_events without a
    // deadlock. Moving the contents out leaves the optional engaged, so the test still tells
    // whether an event was added.
    if (event && inbox.wake) inbox.wake();
    g_object_unref(message);
    return nullptr;
  }

  // A method of our input context; waits for the answer when `wait`.
  GVariant* call(const char* method, GVariant* parameters, const GVariantType* reply, bool wait) {
    if (!usable) {
      // Parameters usually arrive as a floating reference that the D-Bus call would have consumed.
      // With no call made, it is sunk and dropped here, or it would leak.
      if (parameters) g_variant_unref(g_variant_ref_sink(parameters));
      return nullptr;
    }
    if (!wait) {
      // With no callback given, a failure goes unnoticed and leaves usable as it was.
      g_dbus_connection_call(connection, kService, path.c_str(), kContextInterface, method, parameters, nullptr,
                             G_DBUS_CALL_FLAGS_NONE, kAnswerMs, nullptr, nullptr, nullptr);
      return nullptr;
    }
    GError* error = nullptr;
    // Blocks the caller for up to kAnswerMs. Null comes back for a timeout, an error reply or an
    // answer of a type other than `reply`, and each of them ends the use of the input method.
    GVariant* answer = g_dbus_connection_call_sync(connection, kService, path.c_str(), kContextInterface, method,
                                                   parameters, reply, G_DBUS_CALL_FLAGS_NONE, kAnswerMs, nullptr, &error);
    if (!answer) {
      XLOG_ERROR(kPlatformLog, "the input method stopped answering, typing goes on without it: {}",
                 error ? error->message : "no answer");
      if (error) g_error_free(error);
      usable = false;
    }
    return answer;
  }
};

// Each early return destroys the state, which closes whatever was opened so far. The calls wait
// for their answers, so this can block the calling thread.
xstd::Result<std::unique_ptr<IbusInput>> IbusInput::connect(xstd::UniqueFunction<void()> wake) {
  const auto address = ibus_address();
  if (!address) return xstd::error("no IBus daemon runs for this display");
  auto state = std::make_unique<State>();
  GError* error = nullptr;
  state->connection = g_dbus_connection_new_for_address_sync(
      address->c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (!state->connection) {
    std::string message = error ? error->message : "unknown error";
    if (error) g_error_free(error);
    return xstd::error("unable to connect to the IBus daemon: " + message);
  }
  GVariant* created = g_dbus_connection_call_sync(state->connection, kService, "/org/freedesktop/IBus", kService,
                                                  "CreateInputContext", g_variant_new("(s)", "quorvel"),
                                                  G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, kAnswerMs, nullptr,
                                                  &error);
  if (!created) {
    std::string message = error ? error->message : "unknown error";
    if (error) g_error_free(error);
    return xstd::error("the IBus daemon made no input context: " + message);
  }
  // "&o" lends a pointer into `created`, so the path has to be copied before that value is
  // released.
  const gchar* path = nullptr;
  g_variant_get(created, "(&o)", &path);
  state->path = path;
  g_variant_unref(created);

  // Filled in before the filter is added, because the filter can run on the other thread as soon
  // as it exists.
  state->inbox = std::make_shared<Inbox>();
  state->inbox->context_path = state->path;
  state->inbox->wake = std::move(wake);
  state->filter = g_dbus_connection_add_filter(
      state->connection, &State::on_message, new std::shared_ptr<Inbox>(state->inbox),
      [](gpointer data) { delete static_cast<std::shared_ptr<Inbox>*>(data); });
  // The daemon's signals reach a client that asked for them.
  g_dbus_connection_call(state->connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                         "AddMatch",
                         g_variant_new("(s)", "type='signal',interface='org.freedesktop.IBus.InputContext'"), nullptr,
                         G_DBUS_CALL_FLAGS_NONE, kAnswerMs, nullptr, nullptr, nullptr);
  // The first call through State::call, and a waiting one: a daemon that does not answer it is
  // reported as an error here and not at the first key. The reply's contents are not looked at.
  GVariant* set = state->call("SetCapabilities", g_variant_new("(u)", kPreeditText | kFocus), nullptr, true);
  if (!set) return xstd::error("the IBus input context refused its capabilities");
  g_variant_unref(set);
  XLOG_DEBUG(kPlatformLog, "input method context {}", state->path);
  return std::unique_ptr<IbusInput>(new IbusInput(std::move(state)));
}

IbusInput::IbusInput(std::unique_ptr<State> state) : m_state(std::move(state)) {}
// Defined here because destroying the unique_ptr needs the complete State, which the header only
// declares.
IbusInput::~IbusInput() = default;

bool IbusInput::usable() const { return m_state->usable; }

// False covers both a key the input method did not want and a call that failed, so the caller
// handles the key itself in either case.
bool IbusInput::process_key(std::uint32_t keysym, std::uint32_t keycode, std::uint32_t state) {
  GVariant* answer = m_state->call("ProcessKeyEvent", g_variant_new("(uuu)", keysym, keycode, state),
                                   G_VARIANT_TYPE("(b)"), true);
  if (!answer) return false;
  gboolean taken = FALSE;
  g_variant_get(answer, "(b)", &taken);
  g_variant_unref(answer);
  return taken;
}

std::vector<ImeEvent> IbusInput::take_events() {
  std::lock_guard guard(m_state->inbox->lock);
  // Leaves an empty list behind under the same lock, so an event is handed out once and none is
  // lost in between.
  return std::exchange(m_state->inbox->events, {});
}

// These do not wait for an answer, so a slow daemon does not hold up a focus change.
void IbusInput::focus_in() { m_state->call("FocusIn", nullptr, nullptr, false); }
void IbusInput::focus_out() { m_state->call("FocusOut", nullptr, nullptr, false); }
void IbusInput::reset() { m_state->call("Reset", nullptr, nullptr, false); }

void IbusInput::set_cursor_location(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
  m_state->call("SetCursorLocation", g_variant_new("(iiii)", x, y, width, height), nullptr, false);
}

}  // namespace loom_linux::platform
