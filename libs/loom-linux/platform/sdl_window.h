#pragma once
// SdlWindow: one application window as an SDL window (OpenGL, hidden until
// shown, borderless when the application draws its title bar). The loop
// routes each SDL event of the window here; the window turns it into the
// framework's callbacks. Frames draw through the window's GL renderer
// (window_renderer.h).
//
// A window is created unmapped. Shown (at its opening or by an
// activation), it is mapped once it has a frame, with that frame as the
// picture the X server maps it with (x11_window_picture.h), so that it
// never shows black; a window no one draws for (without a frame callback)
// is mapped as soon as the loop takes the request.

#include <array>
#include <chrono>
#include <filesystem>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "loom/platform/platform_window.h"
#include "loom/platform/window_control_hit_test.h"
#include "loom-linux/gpu/gpu_info.h"
#include "loom-linux/platform/click_state.h"
#include "loom-linux/platform/frame_hit_test.h"
#include "loom-linux/platform/placement.h"

struct SDL_Window;
union SDL_Event;
struct SDL_KeyboardEvent;
struct SDL_TextInputEvent;
struct SDL_TextEditingEvent;

namespace loom_linux::gpu {
class GpuDevices;
}

namespace loom_linux::platform {

struct PlatformShared;
class WindowRenderer;
class IbusInput;
struct ImeEvent;

// How many frames a window was asked for, completed and drew.
struct FrameCounts {
  std::size_t requested { 0 };
  std::size_t completed { 0 };
  std::size_t drawn { 0 };
};

class SdlWindow final : public loom::platform::PlatformWindow, public loom::platform::WindowControlHitTest {
 public:
  static xstd::Result<std::unique_ptr<SdlWindow>> open(std::shared_ptr<PlatformShared> shared,
                                                       loom::window::AnyWindowHandle handle,
                                                       loom::platform::WindowParams params);
  ~SdlWindow() override;

  // ---- PlatformWindow
  loom::platform::WindowBounds restorable_bounds() const override;
  std::shared_ptr<loom::platform::PlatformDisplay> display() const override;
  loom::platform::Point<loom::platform::Pixels> mouse_position() const override;
  loom::keyboard::Modifiers modifiers() const override;
  bool caps_lock() const override;
  loom::platform::Size<loom::platform::Pixels> content_size() const override;
  float scale_factor() const override { return m_scale; }
  loom::platform::WindowAppearance appearance() const override;
  bool is_active() const override { return m_active; }
  bool is_hovered() const override { return m_hovered; }
  void zoom() override;
  void toggle_fullscreen() override;
  void request_decorations(bool client_side) override;
  void set_background_appearance(loom::platform::WindowBackgroundAppearance appearance) override {
    m_background = appearance;  // stored only: no backdrop effects on X11
  }
  void activate() override;
  void completed_frame() override { ++m_frames.completed; }
  // Asks the VSync thread for a frame at the next refresh.
  void invalidate() override;
  void draw(const loom::scene::Scene& scene) override;
  std::shared_ptr<loom::platform::PlatformAtlas> sprite_atlas() const override;
  std::unique_ptr<loom::platform::InputHandler> take_input_handler() override { return std::move(m_input_handler); }
  void set_input_handler(std::unique_ptr<loom::platform::InputHandler> handler) override {
    m_input_handler = std::move(handler);
  }
  bool prompt(const loom::window::PromptRequest& request, scheduler::Sender<std::size_t>& answer) override;
  void on_close(xstd::UniqueFunction<void()> callback) override { m_on_close = std::move(callback); }
  void on_request_frame(xstd::UniqueFunction<void(bool, bool)> callback) override { m_on_frame = std::move(callback); }
  void on_resize(xstd::UniqueFunction<void()> callback) override { m_on_resize = std::move(callback); }
  void on_moved(xstd::UniqueFunction<void()> callback) override { m_on_moved = std::move(callback); }
  void on_appearance_changed(xstd::UniqueFunction<void()> callback) override {
    m_on_appearance = std::move(callback);
  }
  void on_active_status_change(xstd::UniqueFunction<void(bool)> callback) override {
    m_on_active = std::move(callback);
  }
  void on_hover_status_change(xstd::UniqueFunction<void(bool)> callback) override { m_on_hover = std::move(callback); }
  void on_input(xstd::UniqueFunction<loom::window::DispatchEventResult(const loom::window::PlatformInput&)> callback)
      override {
    m_on_input = std::move(callback);
  }

  void on_hit_test_window_control(Callback callback) override;

  // ---- Window-control hooks of the framework's window
  void on_hit_test(xstd::UniqueFunction<std::optional<ControlArea>(float x, float y)> callback) {
    m_on_hit_test = std::move(callback);
  }
  // Whether the application may close the window; unset: it may.
  void on_should_close(xstd::UniqueFunction<bool()> callback) { m_on_should_close = std::move(callback); }

  // ---- From the loop
  std::uint32_t sdl_id() const { return m_id; }
  SDL_Window* sdl_window() const { return m_window; }
  loom::window::AnyWindowHandle handle() const { return m_handle; }
  void handle_event(const SDL_Event& event);
  // A key press, in the order the loop takes them: the input method first
  // while it composes, then the key bindings, then the input method, then
  // the key's own text (never for a chord with Control, Alt or Super).
  void handle_key_down(const SDL_KeyboardEvent& event);
  void handle_key_up(const SDL_KeyboardEvent& event);
  // Text from SDL's own text events (SDL's text input stays off: keys type
  // through handle_key_down).
  void handle_text(const SDL_TextInputEvent& event);
  // A press of a keycode remapped for it (see KeycodeRemaps): its keysyms
  // then, and the X modifier state. With Control, Alt or Super held it is
  // the chord of its keysym, sent to the bindings at once. The key-down SDL
  // may send for it after does nothing more.
  void type_remapped_key(std::uint32_t keycode, std::uint32_t state, const std::array<std::uint32_t, 2>& keysyms);
  // What the input method said since it was last asked, applied in order.
  void take_input_method_answers();
  // A composition step of the input method: the text so far and the
  // selection in it, counted in characters; an empty text ends it.
  void handle_editing(std::string_view text, std::int32_t start, std::int32_t length = 0);
  // After each frame, a click and a key-down: text input on exactly while
  // the handler accepts it.
  void update_text_input();
  // A paint: queued input first, then the frame (with force: after clearing
  // the renderer's skip flag); parked while minimised.
  void request_frame(bool force);
  // Input that arrived between paints (touchpad gestures), delivered to the
  // input callback before the next frame.
  void queue_input(loom::window::PlatformInput input) { m_pending_input.push_back(std::move(input)); }
  // Rebuilds the renderer from new devices after a loss; it skips draws
  // until the next forced paint.
  void rebuild_renderer(std::shared_ptr<gpu::GpuDevices> devices);
  WindowRenderer& renderer() const { return *m_renderer; }
  // The GPU this window's renderer draws with, from its devices' GL texts;
  // none (logged) without devices or without a renderer text.
  std::optional<gpu::GpuSpecs> gpu_specs() const override;
  void system_appearance_changed();
  // The desktop's scale changed: the window keeps its logical size (its
  // top-left corner stays), its minimum size follows, and it lays out and
  // draws again at the new scale, also when maximised.
  void rescale(float scale);
  // The hit-test answer for a client point (device pixels).
  FrameHit hit_test(std::int32_t x, std::int32_t y);
  // SDL's question at a left press: the hit test, except that the second
  // press of a double click on the drag area answers Normal and is taken
  // by the window, which toggles maximised and restored.
  FrameHit press_hit_test(std::int32_t x, std::int32_t y);
  const FrameCounts& frame_counts() const { return m_frames; }
  // Where the window goes when it is first mapped; none once mapped.
  std::optional<PendingPlacement> pending_placement() const { return m_pending; }
  // For the platform's activation: when the window is to be shown but
  // waits for its first frame, it is raised (and given the keyboard) as it
  // is mapped, and true; false when it is mapped or not to be shown.
  bool raise_when_shown(bool take_keyboard);
  bool captured() const { return m_captured; }
  bool text_input_enabled() const { return m_text_input_enabled; }
  // The caret's rectangle last given to the input method (device pixels):
  // where it places its candidate window.
  std::optional<loom::geometry::Bounds<loom::geometry::DevicePixels>> text_input_rect() const {
    return m_sent_text_input_rect;
  }

 private:
  SdlWindow(std::shared_ptr<PlatformShared> shared, loom::window::AnyWindowHandle handle,
            loom::platform::WindowParams params);
  // The input callback's answer; none without a callback.
  std::optional<loom::window::DispatchEventResult> send_input(const loom::window::PlatformInput& input);
  void handle_input_event(const SDL_Event& event);
  void handle_button(const SDL_Event& event, bool down);
  std::optional<loom::window::PlatformInput> key_input(const SDL_KeyboardEvent& event, bool down);
  // Whether the input method took the key; what it said is applied.
  bool input_method_takes(std::uint32_t keycode, const SDL_KeyboardEvent& event, bool release);
  // The input method of this window: while it has the keyboard and a text
  // input accepts text.
  IbusInput* input_method() const;
  void apply_input_method_answer(const ImeEvent& answer);
  // A key the input method handed back, as the key it is.
  void handle_forwarded_key(const ImeEvent& key);
  // Text into the focused input, when it accepts text.
  void type_text(std::string_view text);
  void apply_text_input();
  void set_hovered(bool hovered);
  void update_windowed_bounds();
  void close_requested();
  void handle_size_changed();
  void set_minimized(bool minimized);
  FrameState frame_state() const;
  void apply_minimum_size();
  // The resize cursor over an edge of the window, else the platform's style.
  void update_edge_cursor(std::int32_t x, std::int32_t y);
  void clear_edge_cursor();
  void toggle_maximized();
  // A press on the caption that the window itself answers; true when taken.
  bool handle_caption_press(const SDL_Event& event, bool down);
  // Maps a window to be shown unless it waits for its first frame.
  void show_when_ready();
  // Whether a frame is coming that the window should be mapped with: none
  // presented yet, and someone draws for the window.
  bool waits_for_first_frame() const;
  // Maps the window at its pending placement, with its last frame as the
  // server's first picture of it, then raises it as asked.
  void map_now();
  // The last frame as the window's background picture; false when there
  // is none of the window's size.
  bool set_first_picture();

  std::shared_ptr<PlatformShared> m_shared;
  loom::window::AnyWindowHandle m_handle;
  loom::platform::WindowParams m_params;
  SDL_Window* m_window { nullptr };
  std::uint32_t m_id { 0 };
  std::shared_ptr<loom::platform::PlatformDisplay> m_display;
  float m_scale { 1.0f };
  bool m_title_bar_hidden { false };
  bool m_active { false };
  bool m_hovered { false };
  bool m_captured { false };
  bool m_fullscreen { false };
  bool m_closed { false };
  // False once the window is destroyed: an input callback may close it,
  // and the code that called the callback must not touch it afterwards.
  std::shared_ptr<bool> m_alive { std::make_shared<bool>(true) };

  // Runs the callback kept in `slot`, the slot empty meanwhile so that the
  // callback may set a new one; false when the callback destroyed the window.
  template <class Slot, class... Args>
  bool run_stored(Slot& slot, Args&&... args) {
    auto callback = std::move(slot);
    if (!callback) return true;
    auto alive = m_alive;
    callback(std::forward<Args>(args)...);
    if (!*alive) return false;
    if (!slot) slot = std::move(callback);
    return true;
  }
  Bounds<Pixels> m_windowed_bounds {};   // the last bounds while neither maximised nor full screen
  Bounds<Pixels> m_fullscreen_restore {};
  std::optional<PendingPlacement> m_pending;
  // What a window to be shown does once mapped.
  struct ShowRequest {
    bool raise { false };
    bool take_keyboard { false };
  };
  std::optional<ShowRequest> m_show_request;
  std::optional<FrameHit> m_pending_caption;
  ClickState m_clicks;
  // Left presses on the drag area, which SDL hands to the window manager
  // (as moves) before the window hears them.
  ClickState m_caption_clicks;
  // The press that SDL let through as the second of a double click on the
  // drag area, then its release: the window's, not the application's.
  bool m_caption_double_click { false };
  bool m_swallow_left_release { false };
  loom::platform::WindowBackgroundAppearance m_background { loom::platform::WindowBackgroundAppearance::Opaque };
  FrameCounts m_frames;
  std::unique_ptr<WindowRenderer> m_renderer;
  // The frame callback while the window is minimised: paints request nothing.
  xstd::UniqueFunction<void(bool, bool)> m_parked_frame;
  bool m_minimized { false };
  std::vector<loom::window::PlatformInput> m_pending_input;
  std::unique_ptr<loom::platform::InputHandler> m_input_handler;

  xstd::UniqueFunction<void()> m_on_close;
  xstd::UniqueFunction<void(bool, bool)> m_on_frame;
  xstd::UniqueFunction<void()> m_on_resize;
  xstd::UniqueFunction<void()> m_on_moved;
  xstd::UniqueFunction<void()> m_on_appearance;
  xstd::UniqueFunction<void(bool)> m_on_active;
  xstd::UniqueFunction<void(bool)> m_on_hover;
  xstd::UniqueFunction<loom::window::DispatchEventResult(const loom::window::PlatformInput&)> m_on_input;
  xstd::UniqueFunction<std::optional<ControlArea>(float, float)> m_on_hit_test;
  xstd::UniqueFunction<bool()> m_on_should_close;
  // Paths of a drop in progress (SDL sends one event per file).
  std::vector<std::filesystem::path> m_dropping;
  // Key events: modifier changes are reported once each.
  std::optional<loom::keyboard::Modifiers> m_last_modifiers;
  std::optional<bool> m_last_caps_lock;
  // Text input: on at creation until the first frame tells; the open composition.
  bool m_text_input_enabled { true };
  bool m_composing { false };
  std::string m_marked_text;
  std::optional<Bounds<Pixels>> m_text_input_rect;
  std::optional<loom::geometry::Bounds<loom::geometry::DevicePixels>> m_sent_text_input_rect;
  // The input method's composition as last sent, for when it shows it again.
  std::string m_ime_preedit;
  std::uint32_t m_ime_cursor { 0 };
  // The input method is being asked about a key the bindings had first.
  bool m_asking_after_bindings { false };
  // A remapped key typed from its X event: SDL's key-down after it types
  // nothing, and after a chord sent from it goes no further.
  std::optional<std::uint32_t> m_typed_remapped_keycode;
  bool m_remapped_chord_sent { false };
};

}  // namespace loom_linux::platform
