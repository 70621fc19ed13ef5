#include "loom-linux/platform/sdl_platform.h"

#include <SDL2/SDL.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstdlib>

#include "loom-linux/platform/log_targets.h"
#include "loom/platform/task_timings.h"
#include "loom/platform/thread_pool.h"
#include "loom-linux/platform/desktop_scale.h"
#include "loom-linux/platform/display.h"
#include "loom-linux/platform/frame_requests.h"
#include "loom-linux/platform/frame_timing_log.h"
#include "loom-linux/gpu/driver_warm_up.h"
#include "loom-linux/platform/portal_settings.h"
#include "loom-linux/gpu/gpu_devices.h"
#include "loom-linux/renderer/shader_warm_up.h"
#include "loom-linux/platform/sdl_window.h"
#include "loom-linux/platform/ibus_input.h"
#include "loom-linux/platform/keycode_remaps.h"
#include "loom-linux/platform/vsync_thread.h"
#include "loom-linux/platform/root_property_watch.h"
#include "loom-linux/platform/x11_clipboard.h"
#include "loom-linux/platform/x11_errors.h"
#include "loom-linux/platform/xkb_keyboard.h"
#include "loom-linux/text/ft_text_system.h"
#include "xlog/xlog.h"

namespace loom_linux::platform {

namespace {

std::uint32_t window_id_of(const SDL_Event& event) {
  switch (event.type) {
    case SDL_WINDOWEVENT: return event.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return event.key.windowID;
    case SDL_TEXTINPUT: return event.text.windowID;
    case SDL_TEXTEDITING: return event.edit.windowID;
    case SDL_TEXTEDITING_EXT: return event.editExt.windowID;
    case SDL_MOUSEMOTION: return event.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return event.button.windowID;
    case SDL_MOUSEWHEEL: return event.wheel.windowID;
    case SDL_DROPBEGIN:
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
    case SDL_DROPCOMPLETE: return event.drop.windowID;
    default: return 0;
  }
}

// SDL's input events: the X events it copies (key presses among them),
// keyboard, text, mouse, touch and gestures; and the window events before
// them, so that a key comes after the focus change queued before it (a
// key that closes the active window closes the one it was pressed in).
constexpr Uint32 kFirstInput = SDL_WINDOWEVENT;
static_assert(SDL_WINDOWEVENT + 1 == SDL_SYSWMEVENT);
constexpr Uint32 kLastInput = SDL_CLIPBOARDUPDATE - 1;
}  // namespace

// What the drain lets through once its 10 ms are used up.
class SdlPlatform::Pump final : public loom::platform::PumpPorts {
 public:
  explicit Pump(SdlPlatform& platform) : m_platform(platform) {}
  loom::platform::Instant now() const override { return std::chrono::steady_clock::now(); }
  void pump_paint_message() override {
    SDL_PumpEvents();
    SDL_Event event;
    const Uint32 frame = message_types().frame;
    if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, frame, frame) == 1) m_platform.handle_event(event);
  }
  void pump_input_messages() override {
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, kFirstInput, kLastInput) == 1) m_platform.handle_event(event);
  }
  bool repost_wake() override { return push_message(Message::RunQueued, m_platform.validation_number()); }

 private:
  SdlPlatform& m_platform;
};

struct SdlPlatform::SentMessage {
  explicit SentMessage(xstd::UniqueFunction<void()> w) : work(std::move(w)) {}
  xstd::UniqueFunction<void()> work;
  std::mutex lock;
  std::condition_variable done_signal;
  enum class State { Waiting, Ran, Dropped } state { State::Waiting };
  void finish(State final_state) {
    {
      std::lock_guard guard(lock);
      state = final_state;
    }
    done_signal.notify_all();
  }
};

namespace {

// The X server is gone: nothing can be drawn or asked any more. Each Xlib
// connection of the process (SDL's, the clipboard's) reports it from its
// own thread, and Xlib's own handler calls exit() from each of them, which
// runs the exit handlers twice. The first report ends the process at once.
int x_connection_lost(Display*) {
  static std::atomic_flag ended;
  if (ended.test_and_set()) {
    for (;;) ::pause();
  }
  static constexpr char kText[] = "lost the connection to the X server\n";
  [[maybe_unused]] const auto written = ::write(STDERR_FILENO, kText, sizeof kText - 1);
  ::_exit(1);
}

}  // namespace

xstd::Result<std::shared_ptr<SdlPlatform>> SdlPlatform::create(SdlPlatformOptions options) {
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // Long compositions arrive whole instead of cut at 32 bytes.
  SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
  // The click that activates a window reaches it.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // GL through EGL on X11 too, as in the surfaceless tests: a GLX context
  // cannot be made current on a thread that had an EGL one.
  SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
  // X11 unless SDL_VIDEODRIVER names another: when the display cannot be
  // opened SDL would fall back to its offscreen driver, and the program
  // would run on with windows no one can see.
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_DEFAULT);
  // First of all: the driver loads, and compiles the first frame's shaders,
  // while SDL and the program set up.
  auto warm_up = options.warm_gpu_driver ? std::make_unique<gpu::DriverWarmUp>(renderer::warm_first_frame_shaders)
                                         : nullptr;
  // Before SDL's video: SDL keeps the handler it finds and puts it back
  // when its video ends.
  x11_errors::install();
  auto sdl = xsdl::Subsystem::acquire(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  if (!sdl) return xstd::error("unable to start SDL video: " + sdl.error().message());
  XSetIOErrorHandler(x_connection_lost);
  // Keys type through the platform's own translation and input method, in
  // the order the loop takes them: SDL's text input would hand them to an
  // input method of its own, whose answers come after every key it read at
  // once. X events come along to see the presses of remapped keycodes.
  SDL_StopTextInput();
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  message_types();
  auto platform = std::shared_ptr<SdlPlatform>(new SdlPlatform(std::move(options)));
  platform->m_sdl.emplace(std::move(sdl).value());
  platform->m_driver_warm_up = std::move(warm_up);
  return platform;
}

SdlPlatform::SdlPlatform(SdlPlatformOptions options) : m_options(std::move(options)), m_shared(std::make_shared<PlatformShared>()) {
  m_shared->validation_number = loom::platform::random_validation_number();
  m_shared->main_thread = std::this_thread::get_id();
  m_shared->frame_requests = std::make_shared<FrameRequests>();
  m_shared->frame_timing = FrameTimingLog::from_environment();
  m_shared->verify_partial_repaint = m_options.verify_partial_repaint;
  // First: the portal's answer comes while the rest is set up, and is
  // waited for only when the first window or the application asks.
  if (m_options.use_portal) {
    const std::uint64_t validation = m_shared->validation_number;
    m_portal = std::make_unique<PortalSettings>([validation](loom::platform::WindowAppearance appearance) {
      push_message(Message::AppearanceChanged, validation, static_cast<std::uintptr_t>(appearance));
    });
  }
  m_shared->window_icon = m_options.window_icon;
  settle_scale();
  const std::size_t threads =
      m_options.pool_threads ? m_options.pool_threads : std::max<std::size_t>(2, std::thread::hardware_concurrency());
  auto ports = std::make_shared<loom::platform::ThreadedPorts>(
      threads, [](std::uint64_t validation) { return push_message(Message::RunQueued, validation); });
  auto [sender, receiver] = loom::platform::main_queue();
  m_shared->dispatcher = std::make_shared<loom::platform::QueueDispatcher>(
      std::move(sender), m_shared->main_thread, m_shared->validation_number, std::move(ports));
  m_receiver.emplace(std::move(receiver));
  m_shared->executors = loom::executor::make_executors(m_shared->dispatcher);
  m_pump = std::make_unique<Pump>(*this);
  auto keyboard = m_options.keyboard_layout ? XkbKeyboard::from_names(*m_options.keyboard_layout)
                                            : XkbKeyboard::from_x_server();
  if (!keyboard.ok() && !m_options.keyboard_layout) {
    // No X server keymap (another video driver): a US keyboard.
    XLOG_WARN(kPlatformLog, "using a US keymap: {}", keyboard.error().display_chain());
    keyboard = XkbKeyboard::from_names("us");
  }
  if (keyboard.ok()) {
    m_shared->keyboard = std::make_shared<XkbKeyboard>(std::move(*keyboard));
    if (!m_options.keyboard_layout) {
      watch_layout_names();
      start_typing_services();
    }
  } else {
    XLOG_ERROR(kPlatformLog, "no keymap, keys give no keystrokes: {}", keyboard.error().display_chain());
  }
}

void SdlPlatform::settle_appearance() {
  if (!m_portal || m_appearance_settled) return;
  m_appearance_settled = true;
  m_shared->appearance = m_portal->initial_appearance();
}

SdlPlatform::~SdlPlatform() {
  end_sent_messages();
  m_layout_names_watch.reset();
  m_resources_watch.reset();
  m_portal.reset();
  m_driver_warm_up.reset();
  m_clipboard.reset();
  m_frame_clock.reset();
  for (SDL_Cursor*& cursor : m_shared->cursors) {
    if (cursor) SDL_FreeCursor(std::exchange(cursor, nullptr));
  }
  // Queued work is dropped with the receiver; the pool and timers stop with
  // the dispatcher's ports, which the executors also hold.
  m_receiver.reset();
  m_shared->executors = {};
  m_shared->dispatcher.reset();
  m_shared->gpu_devices.reset();
  m_shared->input_method.reset();
  m_shared->keycode_remaps.reset();
  m_sdl.reset();
}

// ---- The loop

void SdlPlatform::run(xstd::UniqueFunction<void()> on_launch) {
  m_ran = true;
  on_launch();
  if (m_options.frame_interval.count() > 0)
    m_frame_clock = std::make_unique<VSyncThread>(*this, VSyncThread::display_interval());
  while (!m_quit_requested) {
    SDL_Event event;
    if (SDL_WaitEvent(&event) == 0) {
      XLOG_ERROR(kPlatformLog, "waiting for events failed: {}", SDL_GetError());
      break;
    }
    handle_event(event);
  }
  // The thread may wait on a sent message: release it before joining.
  if (m_frame_clock) m_frame_clock->stop();
  end_sent_messages();
  m_frame_clock.reset();
  if (auto callback = std::move(m_quit)) callback();
}

bool SdlPlatform::pump_pending() {
  bool any = false;
  SDL_Event event;
  while (SDL_PollEvent(&event) == 1) {
    handle_event(event);
    any = true;
  }
  return any;
}

void SdlPlatform::quit() {
  // From another thread the message itself is already "later".
  if (std::this_thread::get_id() != m_shared->main_thread) {
    if (!push_message(Message::Quit, m_shared->validation_number)) XLOG_ERROR(kPlatformLog, "unable to post the quit message: {}", SDL_GetError());
    return;
  }
  // As a main-thread task: the loop ends after the caller has returned.
  m_shared->executors.foreground
      .spawn([](std::uint64_t validation) -> loom::executor::Task<void> {
        if (!push_message(Message::Quit, validation)) XLOG_ERROR(kPlatformLog, "unable to post the quit message: {}", SDL_GetError());
        co_return;
      }(m_shared->validation_number))
      .detach();
}

void SdlPlatform::handle_event(const SDL_Event& event) {
  const MessageTypes& types = message_types();
  if (event.type == types.message) return handle_message(event);
  if (event.type == SDL_SYSWMEVENT) return handle_x_event(event);
  if (event.type == types.frame) return frame_tick();
  if (event.type == SDL_KEYMAPCHANGED) return keymap_changed();
  // SIGTERM and SIGINT reach the loop as SDL_QUIT: the program shuts down
  // as for the Quit action, with its quit hook.
  if (event.type == SDL_QUIT) {
    m_quit_requested = true;
    return;
  }
  const std::uint32_t id = window_id_of(event);
  SdlWindow* window = id == 0 ? nullptr : window_by_id(id);
  if (!window) {
    if (event.type == SDL_DROPFILE || event.type == SDL_DROPTEXT) SDL_free(event.drop.file);
    if (event.type == SDL_TEXTEDITING_EXT) SDL_free(event.editExt.text);
    if (id == 0) return;
    XLOG_DEBUG(kPlatformLog, "event {:#x} for window {}, which is closed", event.type, id);
    return;
  }
  switch (event.type) {
    case SDL_KEYDOWN: {
      window->handle_key_down(event.key);
      // The key may have moved the focus: the input method follows it now, for the next key.
      if (SdlWindow* still = window_by_id(id)) still->update_text_input();
      break;
    }
    case SDL_TEXTINPUT: window->handle_text(event.text); break;
    case SDL_TEXTEDITING: window->handle_editing(event.edit.text, event.edit.start, event.edit.length); break;
    case SDL_TEXTEDITING_EXT:
      window->handle_editing(event.editExt.text ? event.editExt.text : "", event.editExt.start, event.editExt.length);
      SDL_free(event.editExt.text);
      break;
    default:
      window->handle_event(event);
      if (event.type != SDL_MOUSEBUTTONDOWN) break;
      // A click may have focused a field: its text input starts before SDL reads the next keys.
      if (SdlWindow* still = window_by_id(id)) still->update_text_input();
      break;
  }
}

void SdlPlatform::handle_message(const SDL_Event& event) {
  const DecodedMessage message = decode_message(event);
  if (!loom::platform::check_validation_number(static_cast<std::uint32_t>(message.message), message.validation_number,
                                               m_shared->validation_number)) {
    return;
  }
  switch (message.message) {
    case Message::RunQueued: loom::platform::drain_main_queue(*m_receiver, m_shared->dispatcher->pending(), *m_pump); break;
    case Message::Sent: run_sent_messages(); break;
    case Message::Quit: m_quit_requested = true; break;
    case Message::MenuAction: {
      if (message.payload >= m_dock_items.size()) {
        XLOG_ERROR(kPlatformLog, "Dock menu for index {} not found", message.payload);
        break;
      }
      auto action = m_dock_items[message.payload].action->boxed_clone();
      if (auto callback = std::move(m_menu_action)) {
        callback(*action);
        if (!m_menu_action) m_menu_action = std::move(callback);
      }
      break;
    }
    case Message::KeyboardLayoutChanged:
      if (auto callback = std::move(m_keyboard_layout_changed)) {
        callback();
        if (!m_keyboard_layout_changed) m_keyboard_layout_changed = std::move(callback);
      }
      break;
    case Message::KeymapChanged:
      keymap_changed();
      break;
    case Message::InputMethod:
      if (m_shared->input_method_window) {
        if (SdlWindow* window = window_by_id(*m_shared->input_method_window)) window->take_input_method_answers();
      }
      break;
    case Message::AppearanceChanged:
      appearance_changed(static_cast<loom::platform::WindowAppearance>(message.payload));
      break;
    case Message::ScaleChanged:
      scale_changed(std::bit_cast<float>(static_cast<std::uint32_t>(message.payload)));
      break;
  }
}

void SdlPlatform::frame_tick() {
  auto asked = m_shared->frame_requests->take();
  // A lost device is found here, before drawing with it: the frames wait
  // for the VSync thread's recovery, which draws every window.
  const auto& devices = m_shared->gpu_devices;
  if (!asked.empty() && devices && devices->make_current().ok() && devices->reset_reported()) {
    *m_shared->device_lost = true;
    for (std::uint32_t id : asked) m_shared->frame_requests->ask_paced(id);
    return;
  }
  // Only the windows that asked; a frame may close windows, so each is
  // looked up again.
  for (std::uint32_t id : asked) {
    if (SdlWindow* window = window_by_id(id)) window->request_frame(false);
  }
}

void SdlPlatform::appearance_changed(loom::platform::WindowAppearance appearance) {
  settle_appearance();
  if (appearance == m_shared->appearance) return;
  m_shared->appearance = appearance;
  std::vector<std::uint32_t> ids;
  for (const auto& [id, window] : m_shared->windows) ids.push_back(id);
  for (std::uint32_t id : ids) {
    if (SdlWindow* window = window_by_id(id)) window->system_appearance_changed();
  }
}

bool SdlPlatform::send_to_main_thread(xstd::UniqueFunction<void()> work) {
  if (std::this_thread::get_id() == m_shared->main_thread) {
    work();
    return true;
  }
  auto message = std::make_shared<SentMessage>(std::move(work));
  {
    std::lock_guard guard(m_sent_lock);
    if (m_loop_ended) return false;
    m_sent.push_back(message);
    if (!push_message(Message::Sent, m_shared->validation_number)) {
      m_sent.pop_back();
      return false;
    }
  }
  std::unique_lock lock(message->lock);
  message->done_signal.wait(lock, [&] { return message->state != SentMessage::State::Waiting; });
  return message->state == SentMessage::State::Ran;
}

void SdlPlatform::run_sent_messages() {
  for (;;) {
    std::shared_ptr<SentMessage> next;
    {
      std::lock_guard guard(m_sent_lock);
      if (m_sent.empty()) return;
      next = std::move(m_sent.front());
      m_sent.pop_front();
    }
    next->work();
    next->finish(SentMessage::State::Ran);
  }
}

void SdlPlatform::end_sent_messages() {
  std::deque<std::shared_ptr<SentMessage>> dropped;
  {
    std::lock_guard guard(m_sent_lock);
    m_loop_ended = true;
    dropped = std::move(m_sent);
    m_sent.clear();
  }
  for (auto& message : dropped) message->finish(SentMessage::State::Dropped);
}

SdlWindow* SdlPlatform::window_by_id(std::uint32_t sdl_window_id) const {
  auto found = m_shared->windows.find(sdl_window_id);
  return found == m_shared->windows.end() ? nullptr : found->second;
}

// ---- Windows and displays

xstd::Result<std::unique_ptr<loom::platform::PlatformWindow>> SdlPlatform::open_window(
    loom::window::AnyWindowHandle handle, loom::platform::WindowParams params) {
  settle_appearance();
  auto window = TRY(SdlWindow::open(m_shared, handle, std::move(params)));
  return std::unique_ptr<loom::platform::PlatformWindow>(std::move(window));
}

std::optional<loom::window::AnyWindowHandle> SdlPlatform::active_window() {
  if (!m_shared->active_window) return std::nullopt;
  SdlWindow* window = window_by_id(*m_shared->active_window);
  if (!window) return std::nullopt;
  return window->handle();
}

std::vector<std::shared_ptr<loom::platform::PlatformDisplay>> SdlPlatform::displays() {
  return sdl_displays(m_shared->scale);
}

std::shared_ptr<loom::platform::PlatformDisplay> SdlPlatform::primary_display() {
  return sdl_primary_display(m_shared->scale);
}

namespace {
// The desktop's scale now; 1 (logged) when the resources cannot be read.
float read_desktop_scale() {
  auto resources = read_root_resources();
  if (!resources.ok()) XLOG_WARN(kDisplayLog, "the desktop's resources cannot be read: {}", resources.error().display_chain());
  return desktop_scale(std::getenv("GDK_SCALE"), resources.ok() ? *resources : std::nullopt);
}
}  // namespace

void SdlPlatform::settle_scale() {
  if (m_options.scale_override) {
    m_shared->scale = *m_options.scale_override;
    return;
  }
  m_shared->scale = read_desktop_scale();
  // GDK_SCALE holds for the program's life; Xft.dpi is the desktop's
  // setting, which it may change while the program runs (xrdb, a settings
  // daemon).
  if (const char* fixed = std::getenv("GDK_SCALE"); fixed && gdk_scale(fixed)) return;
  const std::uint64_t validation = m_shared->validation_number;
  auto watch = RootPropertyWatch::start("RESOURCE_MANAGER", [validation] {
    push_message(Message::ScaleChanged, validation, std::bit_cast<std::uint32_t>(read_desktop_scale()));
  });
  if (!watch.ok()) {
    XLOG_WARN(kDisplayLog, "the desktop's scale is read at the start only: {}", watch.error().display_chain());
    return;
  }
  m_resources_watch = std::move(*watch);
}

void SdlPlatform::scale_changed(float scale) {
  if (scale == m_shared->scale) return;
  XLOG_DEBUG(kDisplayLog, "the desktop's scale changed from {} to {}", m_shared->scale, scale);
  m_shared->scale = scale;
  std::vector<std::uint32_t> ids;
  for (const auto& [id, window] : m_shared->windows) ids.push_back(id);
  // A window's resize callback may close others: each is looked up again.
  for (std::uint32_t id : ids) {
    if (SdlWindow* window = window_by_id(id)) window->rescale(scale);
  }
}

// ---- Keyboard, cursor, hooks and menus

std::shared_ptr<loom::text::PlatformTextSystem> SdlPlatform::text_system() {
  if (!m_text_system) {
    auto made = text::FtTextSystem::create();
    if (!made) {
      XLOG_ERROR("loom_linux::platform", "text system unavailable: {}", made.error().message());
      return nullptr;
    }
    m_text_system = std::move(*made);
  }
  return m_text_system;
}

loom::platform::KeyboardLayout SdlPlatform::keyboard_layout() {
  if (!m_shared->keyboard) {
    XLOG_ERROR(kPlatformLog, "no keymap to name the keyboard layout");
    return {"unknown", "unknown"};
  }
  return m_shared->keyboard->layout();
}

std::shared_ptr<loom::keyboard::KeyboardMapper> SdlPlatform::keyboard_mapper() {
  if (!m_shared->keyboard) return std::make_shared<loom::keyboard::IdentityMapper>();
  return m_shared->keyboard->mapper();
}

void SdlPlatform::watch_layout_names() {
  const std::uint64_t validation = m_shared->validation_number;
  auto watch = RootPropertyWatch::start("_XKB_RULES_NAMES", [validation] {
    push_message(Message::KeymapChanged, validation);
  });
  if (!watch.ok()) {
    XLOG_WARN(kPlatformLog, "layout names are read at keymap changes only: {}", watch.error().display_chain());
    return;
  }
  m_layout_names_watch = std::move(*watch);
}

void SdlPlatform::start_typing_services() {
  auto remaps = KeycodeRemaps::start();
  if (remaps.ok()) m_shared->keycode_remaps = std::move(*remaps);
  else XLOG_WARN(kPlatformLog, "keys remapped for one press may type nothing: {}", remaps.error().display_chain());
  const std::uint64_t validation = m_shared->validation_number;
  auto input_method = IbusInput::connect([validation] { push_message(Message::InputMethod, validation); });
  if (input_method.ok()) m_shared->input_method = std::move(*input_method);
  else XLOG_DEBUG(kPlatformLog, "no input method: {}", input_method.error().display_chain());
}

void SdlPlatform::keymap_changed() {
  if (m_shared->keyboard) {
    if (auto reloaded = m_shared->keyboard->reload(); !reloaded.ok()) {
      XLOG_ERROR(kPlatformLog, "keeping the old keymap: {}", reloaded.error().display_chain());
    }
  }
  // As the layout-change message, so the callback runs from the loop.
  if (!push_message(Message::KeyboardLayoutChanged, m_shared->validation_number)) {
    XLOG_ERROR(kPlatformLog, "unable to post the keyboard layout change: {}", SDL_GetError());
  }
}

std::optional<int> system_cursor_of_style(std::uint8_t style) {
  // The closed and open hands have no cursor of their own: the arrow.
  static constexpr SDL_SystemCursor kCursors[] = {
      SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_IBEAM,  SDL_SYSTEM_CURSOR_CROSSHAIR, SDL_SYSTEM_CURSOR_ARROW,
      SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_HAND,   SDL_SYSTEM_CURSOR_SIZEWE,    SDL_SYSTEM_CURSOR_SIZEWE,
      SDL_SYSTEM_CURSOR_SIZEWE,   SDL_SYSTEM_CURSOR_SIZENS, SDL_SYSTEM_CURSOR_SIZENS,    SDL_SYSTEM_CURSOR_SIZENS,
      SDL_SYSTEM_CURSOR_SIZENWSE, SDL_SYSTEM_CURSOR_SIZENESW, SDL_SYSTEM_CURSOR_SIZEWE,  SDL_SYSTEM_CURSOR_SIZENS,
      SDL_SYSTEM_CURSOR_IBEAM,    SDL_SYSTEM_CURSOR_NO,     SDL_SYSTEM_CURSOR_HAND,      SDL_SYSTEM_CURSOR_ARROW,
      SDL_SYSTEM_CURSOR_ARROW,
  };
  static_assert(std::size(kCursors) == SdlPlatform::kCursorStyles);
  if (style >= std::size(kCursors)) return std::nullopt;
  return kCursors[style];
}

void show_cursor_style(PlatformShared& shared, std::uint8_t style) {
  const auto system = system_cursor_of_style(style);
  if (!system) {
    SDL_ShowCursor(SDL_DISABLE);
    return;
  }
  SDL_ShowCursor(SDL_ENABLE);
  // SDL keeps using a cursor while it is set; one per style, made once.
  SDL_Cursor*& cursor = shared.cursors[style];
  if (!cursor) cursor = SDL_CreateSystemCursor(static_cast<SDL_SystemCursor>(*system));
  if (!cursor) {
    XLOG_ERROR(kPlatformLog, "unable to load a system cursor: {}", SDL_GetError());
    return;
  }
  SDL_SetCursor(cursor);
}

void SdlPlatform::set_cursor_style(std::uint8_t style) {
  if (style == m_shared->cursor_style) return;
  m_shared->cursor_style = style;
  // Over a window's edge its resize cursor stays; the style shows once the
  // pointer leaves the edge.
  if (!m_shared->edge_cursor) show_cursor_style(*m_shared, style);
}

void SdlPlatform::set_clear_pending_input_callback(xstd::UniqueFunction<void()> callback) {
  m_clear_pending_input = std::move(callback);
}
void SdlPlatform::set_action_availability_callback(xstd::UniqueFunction<bool(const loom::action::Action&)> callback) {
  m_action_availability = std::move(callback);
}
void SdlPlatform::set_menu_action_callback(xstd::UniqueFunction<void(const loom::action::Action&)> callback) {
  m_menu_action = std::move(callback);
}
void SdlPlatform::set_keyboard_layout_callback(xstd::UniqueFunction<void()> callback) {
  m_keyboard_layout_changed = std::move(callback);
}
void SdlPlatform::set_quit_callback(xstd::UniqueFunction<void()> callback) { m_quit = std::move(callback); }

void SdlPlatform::set_menus(std::vector<loom::menu::Menu> menus, const loom::keymap::Keymap&) {
  m_menus.clear();
  for (auto& menu : menus) m_menus.push_back(loom::menu::into_platform_menu(std::move(menu)));
}

std::vector<loom::menu::PlatformMenu> SdlPlatform::menus() { return m_menus; }

void SdlPlatform::set_dock_menu(std::vector<loom::menu::Menu> menus) { m_dock_items = dock_menu_items(menus); }

loom::executor::Task<std::vector<RecentFolders>> SdlPlatform::update_jump_list(std::vector<loom::menu::Menu> menus,
                                                                               std::vector<RecentFolders> recent) {
  set_dock_menu(std::move(menus));
  m_recent_folders = std::move(recent);
  return loom::executor::Task<std::vector<RecentFolders>>::ready({});
}

std::vector<JumpListEntry> SdlPlatform::jump_list() { return jump_list_entries(app_path(), m_dock_items, m_recent_folders); }

void SdlPlatform::post_menu_action(std::size_t index) {
  if (!push_message(Message::MenuAction, m_shared->validation_number, index)) {
    XLOG_ERROR(kPlatformLog, "unable to post the menu action: {}", SDL_GetError());
  }
}

}  // namespace loom_linux::platform
