#pragma once
// The platform's side of a window and of a display, and the options the
// application passes when it opens a window.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "loom/geometry/geometry.h"
#include "loom/keyboard/keystroke.h"
#include "loom/platform/gpu_specs.h"
#include "xstd/unique_function.h"
#include "loom/window/input_event.h"
#include "loom/window/prompt.h"
#include "loom/window/window_id.h"
#include "xstd/result.h"
#include "xstd/shared_string.h"
#include "xstd/string_utf.h"

namespace loom::scene {
class Scene;
}
namespace loom::image {
class RenderImage;
}

namespace loom::platform {

class PlatformAtlas;

using geometry::Bounds;
using geometry::Pixels;
using geometry::Point;
using geometry::Size;

struct DisplayId {
  std::uint32_t value { 0 };
  friend bool operator==(const DisplayId&, const DisplayId&) = default;
  std::string debug() const { return "DisplayId(" + std::to_string(value) + ")"; }
};

class PlatformDisplay {
 public:
  virtual ~PlatformDisplay() = default;
  virtual DisplayId id() const = 0;
  virtual Bounds<Pixels> bounds() const = 0;
  // The work area, without task bars.
  virtual Bounds<Pixels> visible_bounds() const = 0;
  // Centred on the display, at most 1024 × 768.
  virtual Bounds<Pixels> default_bounds() const;
};

enum class WindowBoundsKind : std::uint8_t { Windowed, Maximized, Fullscreen };

struct WindowBounds {
  WindowBoundsKind kind { WindowBoundsKind::Windowed };
  Bounds<Pixels> bounds {};
  friend bool operator==(const WindowBounds&, const WindowBounds&) = default;
  // "Windowed(Bounds { ... })"
  std::string debug() const;
};

// The edge or corner a window is resized from.
enum class ResizeEdge : std::uint8_t { Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left, TopLeft };

enum class WindowKind : std::uint8_t { Normal, PopUp, Floating, Dialog };
enum class WindowBackgroundAppearance : std::uint8_t { Opaque, Transparent, Blurred, MicaBackdrop, MicaAltBackdrop };
enum class WindowDecorations : std::uint8_t { Server, Client };

// The sides of a window drawing its own frame that lie against a screen
// edge or another window: no shadow or rounded corner is drawn there.
struct Tiling {
  bool top { false };
  bool left { false };
  bool right { false };
  bool bottom { false };
  friend bool operator==(const Tiling&, const Tiling&) = default;
};

// How a window's frame is drawn, as the window border element reads it
// when it lays out: by the system (the element lays its content out alone
// and adds nothing around it), or by the window with its tiled sides.
struct FrameDecorations {
  WindowDecorations kind { WindowDecorations::Server };
  Tiling tiling;
  friend bool operator==(const FrameDecorations&, const FrameDecorations&) = default;
};
enum class WindowAppearance : std::uint8_t { Light, VibrantLight, Dark, VibrantDark };

// A window's tab in a native tab group (system window tabs).
struct SystemWindowTab {
  xstd::SharedString title;
  std::chrono::steady_clock::time_point last_active {};
  window::WindowId id {};
  window::AnyWindowHandle handle {};
  friend bool operator==(const SystemWindowTab&, const SystemWindowTab&) = default;
};

struct TitlebarOptions {
  std::optional<xstd::SharedString> title;
  bool custom_title_bar { false };
};

struct WindowParams {
  std::optional<TitlebarOptions> titlebar;
  Bounds<Pixels> bounds {};
  std::optional<DisplayId> display_id;
  std::optional<Size<Pixels>> min_size;
  WindowKind kind { WindowKind::Normal };
  bool is_movable { true };
  bool is_resizable { true };
  bool is_minimizable { true };
  bool is_movable_by_window_background { false };
  bool focus { true };
  bool show { true };
};

// The text input of the focused text field. Offsets and ranges are byte
// offsets into its UTF-8 text, the form in which the platform's typed text
// and input-method compositions arrive.
class InputHandler {
 public:
  using Range = xstd::string_utf::OffsetRange;
  virtual ~InputHandler() = default;
  // Inserts the text at the range, else over the marked text, else at the
  // selection; an open composition ends.
  virtual void replace_text_in_range(std::optional<Range> range, std::string_view text) = 0;
  // A composition step: the text replaces the range (else the marked text,
  // else the selection) and becomes the marked text; `selected` is the
  // selection within it. Handlers without compositions ignore it.
  virtual void replace_and_mark_text_in_range(std::optional<Range> range, std::string_view text,
                                              std::optional<Range> selected) {
    (void)range, (void)text, (void)selected;
  }
  // Where the input method's windows go: the selection (the caret when it
  // is empty), and where a range is drawn in logical window coordinates;
  // none leaves them where they are.
  virtual std::optional<Range> ime_selection_range() { return std::nullopt; }
  virtual std::optional<Bounds<Pixels>> ime_bounds_for_range(Range) { return std::nullopt; }
  virtual bool accepts_text_input() = 0;
};

class PlatformWindow {
 public:
  virtual ~PlatformWindow() = default;

  virtual WindowBounds restorable_bounds() const = 0;
  virtual std::shared_ptr<PlatformDisplay> display() const = 0;
  virtual Point<Pixels> mouse_position() const = 0;
  virtual keyboard::Modifiers modifiers() const = 0;
  virtual bool caps_lock() const = 0;
  virtual Size<Pixels> content_size() const = 0;
  virtual float scale_factor() const = 0;
  virtual WindowAppearance appearance() const = 0;
  virtual bool is_active() const = 0;
  virtual bool is_hovered() const = 0;

  virtual void zoom() = 0;
  virtual void toggle_fullscreen() = 0;
  virtual void request_decorations(bool client_side) = 0;
  virtual void set_background_appearance(WindowBackgroundAppearance appearance) = 0;
  virtual void activate() = 0;
  virtual void completed_frame() {}
  // Something in the window changed: the platform calls the frame callback
  // once at its next refresh. Frames come only after such a call (or from
  // the system: exposure, resize), so a window where nothing changes draws
  // nothing.
  virtual void invalidate() = 0;
  // 0 or 1: every frame request draws; 2 or more: the framework skips
  // requests closer than 16.667 ms to the previous one.
  virtual std::uint8_t frame_throttle() const { return 0; }
  // An interactive resize from the edge, for windows that draw their own
  // border; nothing where the system resizes.
  virtual void start_window_resize(ResizeEdge) {}

  // Renders and presents a finished scene; reads it only.
  virtual void draw(const scene::Scene& scene) = 0;
  // The atlas that sprite primitives of this window's scenes name.
  virtual std::shared_ptr<PlatformAtlas> sprite_atlas() const = 0;

  virtual std::unique_ptr<InputHandler> take_input_handler() = 0;
  virtual void set_input_handler(std::unique_ptr<InputHandler> handler) = 0;

  // ---- System window tabs: no platform here groups windows into tabs.
  // The tabs of the native group an opening window joined, by which it
  // looks itself up among the application's tab groups: none, so no lookup
  // happens.
  virtual std::optional<std::vector<SystemWindowTab>> tabbed_windows() const { return std::nullopt; }
  // Whether the tab bar shows, for a tab group that has no such flag yet.
  virtual bool tab_bar_visible() const { return false; }
  // The tab commands' callbacks (move the window's tab to a window of its
  // own, merge all windows into one group, show the next or the previous
  // tab, show or hide the tab bar): taken over and dropped, never called.
  virtual void on_move_tab_to_new_window(xstd::UniqueFunction<void()> callback) { (void)callback; }
  virtual void on_merge_all_windows(xstd::UniqueFunction<void()> callback) { (void)callback; }
  virtual void on_select_next_tab(xstd::UniqueFunction<void()> callback) { (void)callback; }
  virtual void on_select_previous_tab(xstd::UniqueFunction<void()> callback) { (void)callback; }
  virtual void on_toggle_tab_bar(xstd::UniqueFunction<void()> callback) { (void)callback; }
  // The frame as the system draws it: the border element adds nothing.
  virtual FrameDecorations frame_decorations() const { return {}; }

  // None where no renderer holds a device.
  virtual std::optional<GpuSpecs> gpu_specs() const { return std::nullopt; }
  // No platform here renders a window offscreen into an image.
  virtual xstd::Result<std::shared_ptr<image::RenderImage>> render_to_image(const scene::Scene&) {
    return xstd::error("render_to_image not implemented for this platform");
  }
  // Shows the prompt natively and takes `answer` to report the chosen
  // button; false (leaving `answer` alone) when the platform has no prompt
  // of its own and the framework draws it.
  virtual bool prompt(const window::PromptRequest&, scheduler::Sender<std::size_t>& /*answer*/) { return false; }

  // Callbacks; each replaces an earlier one.
  virtual void on_close(xstd::UniqueFunction<void()> callback) = 0;
  virtual void on_request_frame(xstd::UniqueFunction<void(bool require_presentation, bool force_render)> callback) = 0;
  virtual void on_resize(xstd::UniqueFunction<void()> callback) = 0;
  virtual void on_moved(xstd::UniqueFunction<void()> callback) = 0;
  virtual void on_appearance_changed(xstd::UniqueFunction<void()> callback) = 0;
  virtual void on_active_status_change(xstd::UniqueFunction<void(bool)> callback) = 0;
  virtual void on_hover_status_change(xstd::UniqueFunction<void(bool)> callback) = 0;
  virtual void on_input(xstd::UniqueFunction<window::DispatchEventResult(const window::PlatformInput&)> callback) = 0;
};

}  // namespace loom::platform
