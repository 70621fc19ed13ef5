/*
 * Opens and drives one desktop window on top of SDL, translating between SDL's device pixels and
 * the scale-independent pixels the callers use. A window is created hidden with its placement and
 * show request pending; the first drawn frame, or a task that finds no frame to wait for, maps it
 * and applies both. SDL events arrive in handle_event and become calls to stored callbacks, which
 * are moved out while they run so that they may replace themselves. Work that may open, close or
 * block goes to the foreground executor, and finds its window again by id in the shared window
 * table. Code that runs callbacks in place can watch m_alive, since a callback may destroy the
 * window.
 */
#include "loom-linux/platform/sdl_window.h"

#include <SDL2/SDL.h>

#include <cmath>

#include "loom-linux/platform/log_targets.h"
#include "loom-linux/gpu/gpu_devices.h"
#include "loom-linux/platform/display.h"
#include "loom-linux/platform/frame_requests.h"
#include "loom-linux/platform/frame_timing_log.h"
#include "loom-linux/platform/messages.h"
#include "loom-linux/platform/prompt_buttons.h"
#include "loom-linux/platform/sdl_platform.h"
#include "loom-linux/platform/sdl_keys.h"
#include "loom-linux/platform/window_renderer.h"
#include "loom-linux/platform/x11_window_picture.h"
#include "loom-linux/platform/x11_window_requests.h"
#include "xlog/xlog.h"
#include "xstd/string_utf.h"

namespace loom_linux::platform {

namespace {

using loom::platform::Size;
using loom::platform::WindowBounds;
using loom::platform::WindowBoundsKind;

// The pixels must be tightly packed RGBA, four bytes each: a 32 by 32 icon needs exactly 4096
// bytes. An empty or mismatched icon is skipped, because SDL would read width * 4 bytes for every
// row. The size is computed in size_t so that large dimensions do not wrap in 32 bits.
void set_window_icon(SDL_Window* window, const WindowIcon& icon) {
  if (icon.width == 0 || icon.height == 0 || icon.rgba.size() != std::size_t(icon.width) * icon.height * 4) return;
  // The surface borrows the icon's pixels instead of copying them, so the icon must outlive it.
  // SDL makes its own copy in SDL_SetWindowIcon, which is why the surface can be freed right
  // after.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(icon.rgba.data()), int(icon.width),
                                                            int(icon.height), 32, int(icon.width * 4),
                                                            SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    XLOG_ERROR(kEventsLog, "unable to make the window icon: {}", SDL_GetError());
    return;
  }
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

// For the draggable and resize results SDL hands the press to the window manager; with
// SDL_HITTEST_NORMAL the press arrives as an ordinary mouse event.
SDL_HitTestResult sdl_hit(FrameHit hit) {
  switch (hit) {
    case FrameHit::Draggable: return SDL_HITTEST_DRAGGABLE;
    case FrameHit::ResizeTopLeft: return SDL_HITTEST_RESIZE_TOPLEFT;
    case FrameHit::ResizeTop: return SDL_HITTEST_RESIZE_TOP;
    case FrameHit::ResizeTopRight: return SDL_HITTEST_RESIZE_TOPRIGHT;
    case FrameHit::ResizeRight: return SDL_HITTEST_RESIZE_RIGHT;
    case FrameHit::ResizeBottomRight: return SDL_HITTEST_RESIZE_BOTTOMRIGHT;
    case FrameHit::ResizeBottom: return SDL_HITTEST_RESIZE_BOTTOM;
    case FrameHit::ResizeBottomLeft: return SDL_HITTEST_RESIZE_BOTTOMLEFT;
    case FrameHit::ResizeLeft: return SDL_HITTEST_RESIZE_LEFT;
    // Caption buttons reach the client as clicks.
    default: return SDL_HITTEST_NORMAL;
  }
}

// SDL asks at a left press only, from inside its event pump.
SDL_HitTestResult SDLCALL hit_test_callback(SDL_Window*, const SDL_Point* point, void* data) {
  // The data pointer is the SdlWindow registered with SDL_SetWindowHitTest; the destructor
  // unregisters it before the object goes.
  return sdl_hit(static_cast<SdlWindow*>(data)->press_hit_test(point->x, point->y));
}

// Tries the wanted id first, then the display that contains the desktop origin, then the first in
// the list. The result is null only if the list is empty or holds a null entry, and open() turns
// null into an error.
std::shared_ptr<loom::platform::PlatformDisplay> choose_display(
    const std::vector<std::shared_ptr<loom::platform::PlatformDisplay>>& displays,
    std::optional<loom::platform::DisplayId> wanted) {
  if (wanted) {
    for (const auto& display : displays) {
      if (display->id() == *wanted) return display;
    }
    XLOG_WARN(kEventsLog, "no display has the id {}; the window opens on the primary display", wanted->value);
  }
  for (const auto& display : displays) {
    const auto b = display->bounds();
    // The far edges are exclusive, so one of several adjoining displays matches. With width 1920,
    // a display at x = 0 passes (1920 > 0), one at x = -1920 fails (its right edge is 0), and one
    // at x = 1920 fails the first test.
    if (b.origin.x.value <= 0 && b.origin.y.value <= 0 && b.origin.x.value + b.size.width.value > 0 &&
        b.origin.y.value + b.size.height.value > 0) {
      return display;
    }
  }
  return displays.empty() ? nullptr : displays.front();
}
}  // namespace

// Creates no SDL window: the steps that can fail are in open(), which can return an error.
SdlWindow::SdlWindow(std::shared_ptr<PlatformShared> shared, loom::window::AnyWindowHandle handle,
                     loom::platform::WindowParams params)
    : m_shared(std::move(shared)),
      m_handle(handle),
      m_params(std::move(params)),
      m_clicks(std::chrono::steady_clock::now()),
      m_caption_clicks(std::chrono::steady_clock::now()) {}

// Builds the window in an order that matters: GL devices, SDL window, renderer, then registration
// in the shared table. Nothing is visible when it returns; showing is left to map_now().
xstd::Result<std::unique_ptr<SdlWindow>> SdlWindow::open(std::shared_ptr<PlatformShared> shared,
                                                        loom::window::AnyWindowHandle handle,
                                                        loom::platform::WindowParams params) {
  auto displays = sdl_displays(shared->scale);
  auto display = choose_display(displays, params.display_id);
  if (!display) return xstd::error("no display to open a window on");
  // Owned from here on, so an early return with an error runs the destructor on the partly built
  // window. params is moved from by this line; later code reads it through p.
  std::unique_ptr<SdlWindow> window(new SdlWindow(std::move(shared), handle, std::move(params)));
  const auto& p = window->m_params;
  window->m_display = display;
  window->m_scale = window->m_shared->scale;
  window->m_title_bar_hidden = !p.titlebar || p.titlebar->custom_title_bar;

  // The shared context comes first: it sets the GL attributes the
  // window's visual is chosen by.
  if (!window->m_shared->gpu_devices)
    window->m_shared->gpu_devices = TRY(gpu::GpuDevices::create_for_windows().context("Creating GL renderer"));

  // Hidden until map_now(), so that the first frame can be drawn before the window appears.
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
  if (p.is_resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (window->m_title_bar_hidden) flags |= SDL_WINDOW_BORDERLESS;
  if (p.kind == loom::platform::WindowKind::PopUp) flags |= SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_BORDERLESS;

  // The bounds are in scaled pixels and SDL is given device pixels: a width of 800 at scale 2
  // becomes 1600. SDL refuses no size here because each side is kept at 1 or more.
  const Bounds<Pixels> bounds = initial_window_bounds(p.bounds, *display, displays);
  const auto device = loom::geometry::to_device_pixels(bounds, window->m_scale);
  std::string title = p.titlebar && p.titlebar->title ? std::string(p.titlebar->title->view()) : std::string();
  window->m_window = SDL_CreateWindow(title.c_str(), device.origin.x.value, device.origin.y.value,
                                      std::max(1, device.size.width.value), std::max(1, device.size.height.value),
                                      flags);
  if (!window->m_window) return xstd::error(std::string("unable to create the window: ") + SDL_GetError());
  window->m_id = SDL_GetWindowID(window->m_window);
  if (window->m_shared->window_icon) set_window_icon(window->m_window, *window->m_shared->window_icon);
  window->m_windowed_bounds = bounds;
  // The renderer needs the SDL window to exist, and its targets are then sized from the drawable,
  // not from the requested bounds, since the two can differ.
  window->m_renderer = TRY(WindowRenderer::create(window->m_shared->gpu_devices, window->m_window,
                                                  text::text_rendering_params())
                               .context("Creating GL renderer"));
  window->m_renderer->renderer().set_verify_partial_repaint(window->m_shared->verify_partial_repaint);
  {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window->m_window, &w, &h);
    window->m_renderer->resize(std::uint32_t(std::max(w, 1)), std::uint32_t(std::max(h, 1)),
                               *window->m_shared->devices_invalid);
  }
  window->apply_minimum_size();
  // SDL keeps the raw pointer. It stays valid when the unique_ptr is returned, because moving the
  // owner does not move the object. A failure is only logged: the window still opens.
  if (window->m_title_bar_hidden && SDL_SetWindowHitTest(window->m_window, hit_test_callback, window.get()) != 0) {
    XLOG_ERROR(kEventsLog, "unable to set the hit test of a window: {}", SDL_GetError());
  }
  // The table does not own the window; the destructor removes the entry. Deferred tasks look the
  // id up here instead of holding a pointer.
  window->m_shared->windows[window->m_id] = window.get();
  // Kept even when the window is not to be shown yet: zoom() and toggle_fullscreen() can still
  // change the state, and a later activate() shows the window with it.
  window->m_pending = PendingPlacement {bounds, OpenState::Windowed};
  if (p.show) {
    window->m_show_request = ShowRequest {p.focus, false};
    // Later, from the loop: by then whoever draws for the window has said so.
    window->m_shared->executors.foreground
        .spawn([](std::shared_ptr<PlatformShared> shared, std::uint32_t id) -> loom::executor::Task<void> {
          auto found = shared->windows.find(id);
          if (found != shared->windows.end()) found->second->show_when_ready();
          co_return;
        }(window->m_shared, window->m_id))
        .detach();
  }
  return window;
}

// Clearing m_alive first tells callers further up the stack, which hold a copy of the pointer,
// that this object must not be touched again when their callback returns.
SdlWindow::~SdlWindow() {
  *m_alive = false;
  // GL objects go while the window's surface still exists.
  m_renderer.reset();
  m_shared->windows.erase(m_id);
  // Only this window's own claim is dropped; another window may have become active already.
  if (m_shared->active_window == m_id) m_shared->active_window.reset();
  // Null when open() failed before or while creating the SDL window.
  if (m_window) {
    SDL_SetWindowHitTest(m_window, nullptr, nullptr);
    SDL_DestroyWindow(m_window);
  }
}

// Gives the bounds to return to, not those on screen: in full screen the ones saved on entry, when
// maximized the last windowed ones. Otherwise SDL is asked, and 1600 by 1200 device pixels at
// scale 2 give 800 by 600.
WindowBounds SdlWindow::restorable_bounds() const {
  if (m_fullscreen) return {WindowBoundsKind::Fullscreen, m_fullscreen_restore};
  const bool maximized = (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MAXIMIZED) != 0;
  Bounds<Pixels> bounds = m_windowed_bounds;
  if (!maximized) {
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(m_window, &x, &y);
    SDL_GetWindowSize(m_window, &w, &h);
    bounds = {{Pixels(float(x) / m_scale), Pixels(float(y) / m_scale)}, {Pixels(float(w) / m_scale), Pixels(float(h) / m_scale)}};
  }
  return {maximized ? WindowBoundsKind::Maximized : WindowBoundsKind::Windowed, bounds};
}

// Skipped while the window manager decides the size, so that m_windowed_bounds keeps the last
// ordinary placement for restorable_bounds() to report.
void SdlWindow::update_windowed_bounds() {
  const Uint32 flags = SDL_GetWindowFlags(m_window);
  if (m_fullscreen || (flags & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED))) return;
  m_windowed_bounds = restorable_bounds().bounds;
}

// Matches SDL's display index against the ids of a freshly read list. If SDL has no answer or no
// id matches, the last known display is returned.
std::shared_ptr<loom::platform::PlatformDisplay> SdlWindow::display() const {
  const int index = SDL_GetWindowDisplayIndex(m_window);
  if (index >= 0) {
    for (auto& display : sdl_displays(m_shared->scale)) {
      if (display->id().value == static_cast<std::uint32_t>(index)) return display;
    }
  }
  return m_display;
}

// Computed from the global pointer position, so it also works outside the window, where it can be
// negative. A pointer at x = 500 over a window at x = 300 with scale 2 gives 100.
loom::platform::Point<Pixels> SdlWindow::mouse_position() const {
  int gx = 0, gy = 0, wx = 0, wy = 0;
  SDL_GetGlobalMouseState(&gx, &gy);
  SDL_GetWindowPosition(m_window, &wx, &wy);
  return {Pixels(float(gx - wx) / m_scale), Pixels(float(gy - wy) / m_scale)};
}

loom::keyboard::Modifiers SdlWindow::modifiers() const { return modifiers_of(SDL_GetModState()); }

bool SdlWindow::caps_lock() const { return (SDL_GetModState() & KMOD_CAPS) != 0; }

loom::platform::Size<Pixels> SdlWindow::content_size() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(m_window, &w, &h);
  return {Pixels(float(w) / m_scale), Pixels(float(h) / m_scale)};
}

loom::platform::WindowAppearance SdlWindow::appearance() const { return m_shared->appearance; }

// Before the window is shown the wish is only recorded, and map_now() carries it out after
// mapping.
void SdlWindow::zoom() {
  if (SDL_GetWindowFlags(m_window) & SDL_WINDOW_SHOWN) {
    SDL_MaximizeWindow(m_window);
  } else if (m_pending) {
    m_pending->state = OpenState::Maximized;
  }
}

void SdlWindow::toggle_fullscreen() {
  if (!(SDL_GetWindowFlags(m_window) & SDL_WINDOW_SHOWN)) {
    if (m_pending) m_pending->state = OpenState::Fullscreen;
    return;
  }
  if (!m_fullscreen) {
    // Saved before m_fullscreen is set, because restorable_bounds() returns this very field
    // afterwards. From a maximized window it holds the earlier windowed bounds.
    m_fullscreen_restore = restorable_bounds().bounds;
    if (SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
      XLOG_ERROR(kEventsLog, "unable to enter full screen: {}", SDL_GetError());
      return;
    }
    m_fullscreen = true;
  } else {
    if (SDL_SetWindowFullscreen(m_window, 0) != 0) XLOG_ERROR(kEventsLog, "unable to leave full screen: {}", SDL_GetError());
    m_fullscreen = false;
    // Converted with the current scale, not the one at entry. Bounds 800 wide saved at scale 1
    // come back 1600 device pixels wide if the scale has become 2 meanwhile.
    const auto device = loom::geometry::to_device_pixels(m_fullscreen_restore, m_scale);
    SDL_SetWindowPosition(m_window, device.origin.x.value, device.origin.y.value);
    SDL_SetWindowSize(m_window, device.size.width.value, device.size.height.value);
  }
}

// The hit test goes with the borderless frame: without the system's title bar, it is what lets the
// user drag and resize the window. With system decorations it is removed.
void SdlWindow::request_decorations(bool client_side) {
  m_title_bar_hidden = client_side;
  SDL_SetWindowBordered(m_window, client_side ? SDL_FALSE : SDL_TRUE);
  SDL_SetWindowHitTest(m_window, client_side ? hit_test_callback : nullptr, client_side ? this : nullptr);
}

void SdlWindow::activate() {
  // Later, from the loop: the caller may be inside one of this window's callbacks.
  auto shared = m_shared;
  // Copied out so that the task holds no pointer to this window, which may be gone when it runs.
  const std::uint32_t id = m_id;
  m_shared->executors.foreground
      .spawn([](std::shared_ptr<PlatformShared> shared, std::uint32_t id) -> loom::executor::Task<void> {
        auto found = shared->windows.find(id);
        if (found == shared->windows.end()) co_return;  // closed meanwhile
        SdlWindow& self = *found->second;
        if (self.m_closed) co_return;
        // map_now() clears m_pending, so a value here means the window has not been mapped through
        // it.
        if (self.m_pending) {
          // Never mapped: shown, and raised, with its first frame.
          ShowRequest request = self.m_show_request.value_or(ShowRequest {});
          request.raise = true;
          self.m_show_request = request;
          self.show_when_ready();
          co_return;
        }
        // SDL's own restore, show and raise are the fallback for when present_window() returns
        // false.
        if (present_window(self.m_window)) co_return;
        if (SDL_GetWindowFlags(self.m_window) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(self.m_window);
        SDL_ShowWindow(self.m_window);
        SDL_RaiseWindow(self.m_window);
        co_return;
      }(std::move(shared), id))
      .detach();
}

// Strengthens a show request that is still waiting and returns true; false tells the caller there
// is none, or that the window is closed. A keyboard wish made earlier is kept even if this call
// passes false.
bool SdlWindow::raise_when_shown(bool take_keyboard) {
  if (!m_show_request || m_closed) return false;
  m_show_request->raise = true;
  m_show_request->take_keyboard = m_show_request->take_keyboard || take_keyboard;
  return true;
}

// Waiting makes sense only if someone will draw: with neither a frame callback nor one parked by
// set_minimized(), the window may be shown at once.
bool SdlWindow::waits_for_first_frame() const {
  return m_renderer->frames_presented() == 0 && (m_on_frame || m_parked_frame);
}

// If the first frame is still due, this does nothing and the request stays set; draw() then maps
// the window.
void SdlWindow::show_when_ready() {
  if (m_show_request && !m_closed && !waits_for_first_frame()) map_now();
}

// Copies the last frame into the window's background so that mapping does not flash an empty
// window. Returns false, which map_now() accepts, if nothing has been presented or the frame does
// not fit.
bool SdlWindow::set_first_picture() {
  const renderer::FrameTarget* target = m_renderer->renderer().frame_target();
  if (!target || m_renderer->frames_presented() == 0) return false;
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(m_window, &w, &h);
  const renderer::DeviceSize size = target->size();
  // A picture of another size is not used: map_now() may just have resized the window, say from
  // 800 by 600 to 1000 by 700, with the target still at the old size.
  if (int(size.width) != w || int(size.height) != h) return false;
  // Reading the target's pixels needs the GL context to be current.
  if (!m_renderer->renderer().devices()->make_current(m_window)) return false;
  return set_window_background_picture(m_window, size.width, size.height, target->read_pixels());
}

void SdlWindow::map_now() {
  // Both are taken out before anything is done, so that a draw() reached from here finds no
  // request and does not map the window a second time.
  const ShowRequest request = std::exchange(m_show_request, std::nullopt).value_or(ShowRequest {});
  const std::optional<PendingPlacement> pending = std::exchange(m_pending, std::nullopt);
  if (pending) {
    // Moved only when the bounds changed since the window was made: the
    // window manager places a window as it was made.
    const auto device = loom::geometry::to_device_pixels(pending->bounds, m_scale);
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(m_window, &x, &y);
    SDL_GetWindowSize(m_window, &w, &h);
    if (x != device.origin.x.value || y != device.origin.y.value)
      SDL_SetWindowPosition(m_window, device.origin.x.value, device.origin.y.value);
    const int width = std::max(1, device.size.width.value), height = std::max(1, device.size.height.value);
    if (w != width || h != height) SDL_SetWindowSize(m_window, width, height);
  }
  // After the move and resize above, since the picture is compared with the final drawable size,
  // and before the window is shown.
  const bool pictured = set_first_picture();
  // SDL waits until the window is mapped: the server has painted the
  // picture by then, and later frames draw over it.
  SDL_ShowWindow(m_window);
  // The background is needed only for the moment of mapping.
  if (pictured) clear_window_background(m_window);
  if (pending && pending->state == OpenState::Maximized) SDL_MaximizeWindow(m_window);
  // Must follow SDL_ShowWindow: for a window not yet shown, toggle_fullscreen() only records the
  // state in m_pending, which is already empty here.
  if (pending && pending->state == OpenState::Fullscreen) toggle_fullscreen();
  if (request.raise) SDL_RaiseWindow(m_window);
  if (request.take_keyboard && SDL_SetWindowInputFocus(m_window) != 0)
    XLOG_ERROR(kEventsLog, "unable to give the window the keyboard: {}", SDL_GetError());
}

// Returns at once; the message box runs in a foreground task, because SDL_ShowMessageBox blocks
// until it is answered. The request is copied and the sender moved into the task, so the caller's
// sender is used up.
bool SdlWindow::prompt(const loom::window::PromptRequest& request, scheduler::Sender<std::size_t>& answer) {
  auto shared = m_shared;
  m_shared->executors.foreground
      .spawn([](std::shared_ptr<PlatformShared> shared, std::uint32_t id, loom::window::PromptRequest request,
                scheduler::Sender<std::size_t> answer) -> loom::executor::Task<void> {
        auto found = shared->windows.find(id);
        // If the window has closed meanwhile, the box is shown without a parent.
        SDL_Window* parent = found == shared->windows.end() ? nullptr : found->second->m_window;
        const std::vector<int> ids = prompt_button_ids(request.buttons);
        std::vector<SDL_MessageBoxButtonData> buttons;
        for (std::size_t i = 0; i < request.buttons.size(); ++i) {
          Uint32 flags = 0;
          if (request.buttons[i].kind == loom::window::PromptButtonKind::Ok) flags = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
          if (request.buttons[i].kind == loom::window::PromptButtonKind::Cancel) flags = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
          // The label pointers point into the task's own copy of the request, which lives until
          // the box has closed. ids[i] belongs to button i, and prompt_answer() uses the same list
          // to turn the pressed id back into an index.
          buttons.push_back({flags, ids[i], request.buttons[i].label.c_str()});
        }
        const char* title = request.level == loom::window::PromptLevel::Info      ? "Info"
                            : request.level == loom::window::PromptLevel::Warning ? "Warning"
                                                                                  : "Critical";
        const Uint32 level = request.level == loom::window::PromptLevel::Info      ? SDL_MESSAGEBOX_INFORMATION
                             : request.level == loom::window::PromptLevel::Warning ? SDL_MESSAGEBOX_WARNING
                                                                                   : SDL_MESSAGEBOX_ERROR;
        std::string text = request.message;
        if (request.detail) text += "\n\n" + *request.detail;
        SDL_MessageBoxData data {level, parent, title, text.c_str(), static_cast<int>(buttons.size()), buttons.data(),
                                 nullptr};
        int pressed = 0;
        if (SDL_ShowMessageBox(&data, &pressed) != 0) {
          XLOG_ERROR(kEventsLog, "unable to create task dialog: {}", SDL_GetError());
          co_return;  // the receiver sees the channel closed
        }
        // If the pressed id yields no index, nothing is sent.
        if (auto index = prompt_answer(ids, pressed)) answer.send(*index);
        co_return;
      }(std::move(shared), m_id, request, std::move(answer)))
      .detach();
  return true;
}

void SdlWindow::on_hit_test_window_control(Callback callback) {
  on_hit_test([callback = std::move(callback)](float x, float y) mutable -> std::optional<ControlArea> {
    const auto area = callback({Pixels(x), Pixels(y)});
    // The callback returns a plain number, so values above the last accepted area are dropped
    // before the cast to the enum.
    if (!area || *area > static_cast<std::uint8_t>(ControlArea::Min)) return std::nullopt;
    return static_cast<ControlArea>(*area);
  });
}

// Takes device pixels. The callback gets them divided by the scale, while frame_hit_test() gets
// them as they are, matching the client size in frame_state().
FrameHit SdlWindow::hit_test(std::int32_t x, std::int32_t y) {
  std::optional<ControlArea> control;
  if (auto callback = std::move(m_on_hit_test)) {
    control = callback(float(x) / m_scale, float(y) / m_scale);
    // Put back only if the callback has not installed a successor while it ran.
    if (!m_on_hit_test) m_on_hit_test = std::move(callback);
  }
  return frame_hit_test(frame_state(), x, y, control);
}

// Counts presses on the draggable area, since SDL does not deliver those as clicks. The first
// press counts 1 and starts a drag; a second in time and place counts 2, sets
// m_caption_double_click and returns Normal, so that it reaches the client as a click. A press
// elsewhere resets the count.
FrameHit SdlWindow::press_hit_test(std::int32_t x, std::int32_t y) {
  const FrameHit hit = hit_test(x, y);
  if (hit != FrameHit::Draggable) {
    m_caption_clicks = ClickState(std::chrono::steady_clock::now());
    return hit;
  }
  if (m_caption_clicks.update(SDL_BUTTON_LEFT, x, y, std::chrono::steady_clock::now()) < 2) return hit;
  // A third press starts counting anew, as the next double click.
  m_caption_clicks = ClickState(std::chrono::steady_clock::now());
  m_caption_double_click = true;
  return FrameHit::Normal;
}

// Read anew for each test, because size, maximized state and scale can change between presses. The
// client size is in device pixels.
FrameState SdlWindow::frame_state() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(m_window, &w, &h);
  FrameState frame;
  frame.title_bar_hidden = m_title_bar_hidden;
  frame.movable = m_params.is_movable;
  frame.resizable = m_params.is_resizable;
  frame.maximized = (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MAXIMIZED) != 0;
  frame.fullscreen = m_fullscreen;
  frame.client_width = w;
  frame.client_height = h;
  frame.scale = m_scale;
  return frame;
}

void SdlWindow::update_edge_cursor(std::int32_t x, std::int32_t y) {
  std::optional<std::uint8_t> style;
  // The full hit test only near an edge: a caption button there keeps its cursor.
  if (resize_edge(frame_state(), x, y)) style = resize_cursor_style(hit_test(x, y));
  // Called with pointer positions, so the cursor is changed only when the edge style differs from
  // the one showing. An empty style brings back the cursor the client last chose.
  if (style == m_shared->edge_cursor) return;
  m_shared->edge_cursor = style;
  show_cursor_style(*m_shared, style.value_or(m_shared->cursor_style));
}

void SdlWindow::clear_edge_cursor() {
  if (!m_shared->edge_cursor) return;
  m_shared->edge_cursor.reset();
  show_cursor_style(*m_shared, m_shared->cursor_style);
}

void SdlWindow::toggle_maximized() {
  if (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MAXIMIZED) {
    SDL_RestoreWindow(m_window);
  } else {
    SDL_MaximizeWindow(m_window);
  }
}

// The minimum is given in scaled pixels: 400 at scale 1.5 is 600 device pixels. It must be applied
// again when m_scale changes, as rescale() does.
void SdlWindow::apply_minimum_size() {
  if (!m_params.min_size) return;
  SDL_SetWindowMinimumSize(m_window, std::max(1, saturating_i32(m_params.min_size->width.value * m_scale)),
                           std::max(1, saturating_i32(m_params.min_size->height.value * m_scale)));
}

// Keeps the size in scaled pixels and changes the device pixels: 800 wide going from scale 1 to
// 1.5 becomes 1200. A maximized, minimized or full-screen window keeps the size it was given.
void SdlWindow::rescale(float scale) {
  if (scale == m_scale) return;
  const float old = m_scale;
  int w = 0, h = 0;
  SDL_GetWindowSize(m_window, &w, &h);
  // Set before apply_minimum_size(), which reads it; the old value is still needed for the new
  // size.
  m_scale = scale;
  m_display = display();
  const Uint32 flags = SDL_GetWindowFlags(m_window);
  const bool sized_by_manager = m_fullscreen || (flags & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED));
  // SDL keeps a window at least at its minimum size: a smaller minimum
  // comes before the smaller size, a larger one after the larger size.
  if (scale < old) apply_minimum_size();
  if (!sized_by_manager) {
    const int width = std::max(1, saturating_i32(std::round(float(w) / old * scale)));
    const int height = std::max(1, saturating_i32(std::round(float(h) / old * scale)));
    SDL_SetWindowSize(m_window, width, height);
  }
  if (scale > old) apply_minimum_size();
  // The layout and the glyphs follow the scale even where the size in
  // device pixels stays (maximised, full screen).
  handle_size_changed();
}

void SdlWindow::set_hovered(bool hovered) {
  if (m_hovered == hovered) return;
  m_hovered = hovered;
  run_stored(m_on_hover, hovered);
}

// Asks the should-close callback, if there is one, and on a refusal leaves the window as it was.
// That callback may destroy the window, hence the check of alive before any member is used.
void SdlWindow::close_requested() {
  if (m_closed) return;
  if (auto should_close = std::move(m_on_should_close)) {
    auto alive = m_alive;
    const bool allowed = should_close();
    if (!*alive) return;
    if (!m_on_should_close) m_on_should_close = std::move(should_close);
    if (!allowed) return;
  }
  // Set before the close callback, so that a second close request, even from inside it, returns at
  // the top. No member is touched after the callback, which may therefore destroy the window.
  m_closed = true;
  SDL_HideWindow(m_window);
  if (auto callback = std::move(m_on_close)) callback();  // once
}

void SdlWindow::handle_event(const SDL_Event& event) {
  switch (event.type) {
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: close_requested(); break;
        case SDL_WINDOWEVENT_MOVED:
          update_windowed_bounds();
          run_stored(m_on_moved);
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: handle_size_changed(); break;
        case SDL_WINDOWEVENT_MINIMIZED: set_minimized(true); break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: set_minimized(false); break;
        case SDL_WINDOWEVENT_EXPOSED: request_frame(true); break;
        case SDL_WINDOWEVENT_ENTER: set_hovered(true); break;
        case SDL_WINDOWEVENT_LEAVE:
          // The edge cursor is shared by the windows, so it is withdrawn when the pointer leaves
          // this one.
          clear_edge_cursor();
          set_hovered(false);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST: {
          const bool active = event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
          m_active = active;
          apply_text_input();
          // The loss of one window's focus can be handled after another's gain, so the active
          // window is cleared only if it is still this one.
          if (active) m_shared->active_window = m_id;
          else if (m_shared->active_window == m_id) m_shared->active_window.reset();
          // As a main-thread task: the callback may open or close windows.
          auto shared = m_shared;
          m_shared->executors.foreground
              .spawn([](std::shared_ptr<PlatformShared> shared, std::uint32_t id, bool active) -> loom::executor::Task<void> {
                auto found = shared->windows.find(id);
                if (found == shared->windows.end()) co_return;
                SdlWindow& self = *found->second;
                if (auto callback = std::move(self.m_on_active)) {
                  callback(active);
                  // The id is looked up again because the callback may have closed the window,
                  // leaving self dangling.
                  auto again = shared->windows.find(id);
                  if (again != shared->windows.end() && !again->second->m_on_active) {
                    again->second->m_on_active = std::move(callback);
                  }
                }
                co_return;
              }(std::move(shared), m_id, active))
              .detach();
          break;
        }
        default: break;
      }
      break;
    default: handle_input_event(event); break;
  }
}

// Asks for a frame without drawing. While recovery is wanted, the request goes through the paced
// path; otherwise a tick is pushed only if ask() returns true, and tick_refused() records a push
// that failed.
void SdlWindow::invalidate() {
  if (m_closed) return;
  FrameRequests& requests = *m_shared->frame_requests;
  if (m_shared->recovery_wanted()) {
    requests.ask_paced(m_id);
  } else if (requests.ask(m_id) && !push_frame_tick()) {
    requests.tick_refused();
  }
}

// Delivers waiting input first, so that the frame shows its effect, then runs the frame callback.
// With that callback moved out, a nested call returns early instead of recursing; so does a call
// while it is parked for a minimized window.
void SdlWindow::request_frame(bool force) {
  if (m_closed) return;
  // The window was uncovered or its surface is new: what it shows must be
  // presented whole, drawn anew or not.
  if (force) m_renderer->present_whole_next();
  auto callback = std::move(m_on_frame);
  if (!callback) return;
  ++m_frames.requested;
  // Emptied before delivery, so input queued by a handler waits for the next frame instead of
  // changing the list being walked.
  if (auto pending = std::exchange(m_pending_input, {}); !pending.empty()) {
    if (auto input = std::move(m_on_input)) {
      auto alive = m_alive;
      for (const auto& event : pending) {
        input(event);
        if (!*alive) return;
      }
      if (!m_on_input) m_on_input = std::move(input);
    }
  }
  if (force) m_renderer->mark_drawable();
  auto alive = m_alive;
  const auto timing = m_shared->frame_timing;
  const auto started = timing ? FrameTimingLog::now() : FrameTimingLog::Start {};
  // The callback may return without drawing; comparing this count afterwards keeps such frames out
  // of the timing log.
  const std::size_t drawn = m_frames.drawn;
  callback(false, force);
  if (!*alive) return;
  if (timing && m_frames.drawn != drawn) timing->frame(m_id, started, m_renderer->renderer().shaded_pixels());
  if (!m_on_frame) m_on_frame = std::move(callback);
  update_text_input();
}

void SdlWindow::draw(const loom::scene::Scene& scene) {
  ++m_frames.drawn;
  m_renderer->draw(scene, m_background != loom::platform::WindowBackgroundAppearance::Opaque);
  // The first frame, drawn or failed: a window to be shown waits no longer.
  if (m_show_request && !m_closed) map_now();
}

std::shared_ptr<loom::platform::PlatformAtlas> SdlWindow::sprite_atlas() const { return m_renderer->renderer().atlas(); }

// The renderer is resized before the resize callback, and the frame follows last, so it is laid
// out and drawn at the new size. The drawable is kept at 1 by 1 or more.
void SdlWindow::handle_size_changed() {
  update_windowed_bounds();
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(m_window, &w, &h);
  m_renderer->resize(std::uint32_t(std::max(w, 1)), std::uint32_t(std::max(h, 1)), *m_shared->devices_invalid);
  if (!run_stored(m_on_resize)) return;
  request_frame(true);
}

// Minimizing parks the frame callback, which makes request_frame() return without drawing.
// Restoring puts it back unless a new one was set meanwhile. Repeated events for the same state do
// nothing.
void SdlWindow::set_minimized(bool minimized) {
  if (minimized == m_minimized) return;
  m_minimized = minimized;
  if (minimized) {
    m_parked_frame = std::move(m_on_frame);
    return;
  }
  // Restored at the size it had: the resize callback runs, the renderer
  // keeps its targets.
  if (m_parked_frame && !m_on_frame) m_on_frame = std::move(m_parked_frame);
  run_stored(m_on_resize);
}

// The renderer decides how long to pause between steps; SDL_Delay then blocks the calling thread
// for that time.
void SdlWindow::rebuild_renderer(std::shared_ptr<gpu::GpuDevices> devices) {
  m_renderer->handle_device_lost(std::move(devices), [](std::chrono::milliseconds pause) {
    SDL_Delay(std::uint32_t(pause.count()));
  });
}

// Empty when there are no devices or the renderer text is empty; each case is logged.
std::optional<gpu::GpuSpecs> SdlWindow::gpu_specs() const {
  const auto* devices = m_renderer ? m_renderer->renderer().devices().get() : nullptr;
  if (!devices) {
    XLOG_ERROR(kEventsLog, "devices missing");
    return std::nullopt;
  }
  // GL's stand-in for the adapter description.
  if (devices->renderer_text().empty()) {
    XLOG_ERROR(kEventsLog, "the GPU's renderer text cannot be read");
    return std::nullopt;
  }
  return gpu::gpu_specs_from_gl(devices->vendor_text(), devices->renderer_text(), devices->version_text());
}

void SdlWindow::system_appearance_changed() {
  run_stored(m_on_appearance);
}

}  // namespace loom_linux::platform
