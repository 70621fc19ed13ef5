#pragma once
// The headless platform's window and display. Tests drive a window through
// its simulate_* calls, which go through the same callbacks the real
// platform calls.

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "loom/platform/platform_window.h"
#include "loom/platform/window_control_hit_test.h"
#include "loom-testing/test_atlas.h"
#include "loom/scene/scene.h"

namespace loom_testing {

class TestPlatform;

class TestDisplay final : public PlatformDisplay {
 public:
  TestDisplay(DisplayId id, Bounds<Pixels> bounds, Bounds<Pixels> visible)
      : m_id(id), m_bounds(bounds), m_visible(visible) {}
  DisplayId id() const override { return m_id; }
  Bounds<Pixels> bounds() const override { return m_bounds; }
  Bounds<Pixels> visible_bounds() const override { return m_visible; }

 private:
  DisplayId m_id;
  Bounds<Pixels> m_bounds;
  Bounds<Pixels> m_visible;
};

// What a test input handler was given beyond committed text: the open
// composition and the calls in their order. The test sets `bounds` (the
// answer of bounds_for_range) and `accepts`.
struct TestComposition {
  std::string marked;
  std::optional<InputHandler::Range> selected;
  std::optional<Bounds<Pixels>> bounds;
  bool accepts { true };
  std::vector<std::string> calls;
};

// A text input that records what it was given: committed text is appended
// to `text` (the selection is always at its end); composition steps replace
// the marked text, which a commit or a cancel then replaces.
class TestInputHandler final : public InputHandler {
 public:
  explicit TestInputHandler(std::shared_ptr<std::string> text, bool accepts = true,
                            std::shared_ptr<TestComposition> composition = std::make_shared<TestComposition>())
      : m_text(std::move(text)), m_accepts(accepts), m_composition(std::move(composition)) {}
  bool accepts_text_input() override { return m_accepts && m_composition->accepts; }
  void replace_text_in_range(std::optional<Range>, std::string_view text) override {
    m_composition->calls.push_back("replace_text_in_range");
    m_composition->marked.clear();
    m_composition->selected.reset();
    *m_text += text;
  }
  void replace_and_mark_text_in_range(std::optional<Range>, std::string_view text,
                                      std::optional<Range> selected) override {
    m_composition->calls.push_back("replace_and_mark_text_in_range");
    m_composition->marked = std::string(text);
    m_composition->selected = selected;
  }
  std::optional<Range> ime_selection_range() override {
    const std::size_t end = m_text->size();
    if (m_composition->selected) return Range {end + m_composition->selected->start, end + m_composition->selected->end};
    return Range {end, end};
  }
  std::optional<Bounds<Pixels>> ime_bounds_for_range(Range) override {
    m_composition->calls.push_back("bounds_for_range");
    return m_composition->bounds;
  }

 private:
  std::shared_ptr<std::string> m_text;
  bool m_accepts;
  std::shared_ptr<TestComposition> m_composition;
};

// A platform that groups windows into native tabs, as a test plays it: the
// tab group an opening window answers with (given the window's own handle)
// and whether its tab bar shows. Windows of such a platform keep the tab
// commands they are given, for simulate_tab_command.
struct TestWindowTabs {
  std::function<std::optional<std::vector<SystemWindowTab>>(window::AnyWindowHandle)> tabbed {};
  bool tab_bar_visible { false };
};

enum class TestTabCommand : std::uint8_t { MoveTabToNewWindow, MergeAllWindows, SelectNextTab, SelectPreviousTab, ToggleTabBar };

class TestPlatformWindow final : public PlatformWindow, public WindowControlHitTest {
 public:
  TestPlatformWindow(TestPlatform& platform, window::AnyWindowHandle handle, WindowParams params);
  ~TestPlatformWindow() override;

  WindowBounds restorable_bounds() const override { return m_bounds; }
  std::shared_ptr<PlatformDisplay> display() const override { return m_display; }
  Point<Pixels> mouse_position() const override { return m_mouse_position; }
  keyboard::Modifiers modifiers() const override { return {}; }
  bool caps_lock() const override { return false; }
  Size<Pixels> content_size() const override { return m_bounds.bounds.size; }
  float scale_factor() const override { return m_scale_factor; }
  WindowAppearance appearance() const override { return m_appearance; }
  bool is_active() const override { return m_active; }
  bool is_hovered() const override { return false; }
  void zoom() override { m_bounds.kind = WindowBoundsKind::Maximized; }
  void toggle_fullscreen() override { m_bounds.kind = WindowBoundsKind::Fullscreen; }
  void request_decorations(bool client_side) override { m_client_decorations = client_side; }
  void set_background_appearance(WindowBackgroundAppearance appearance) override { m_background = appearance; }
  void activate() override { m_active = true; }
  void completed_frame() override { ++m_completed_frames; }
  void invalidate() override {
    if (!m_frame_asked) ++m_frame_asks;
    m_frame_asked = true;
  }
  std::uint8_t frame_throttle() const override { return m_frame_throttle; }
  void set_frame_throttle(std::uint8_t throttle) { m_frame_throttle = throttle; }
  // Keeps a copy of the scene for the test to read.
  void draw(const scene::Scene& scene) override {
    m_last_scene = scene;
    ++m_draw_count;
  }
  std::shared_ptr<PlatformAtlas> sprite_atlas() const override { return m_atlas; }
  std::unique_ptr<InputHandler> take_input_handler() override { return std::move(m_input_handler); }
  void set_input_handler(std::unique_ptr<InputHandler> handler) override { m_input_handler = std::move(handler); }
  bool prompt(const window::PromptRequest& request, scheduler::Sender<std::size_t>& answer) override;

  void on_close(xstd::UniqueFunction<void()> callback) override { m_on_close = std::move(callback); }
  void on_request_frame(xstd::UniqueFunction<void(bool, bool)> callback) override { m_on_frame = std::move(callback); }
  void on_resize(xstd::UniqueFunction<void()> callback) override { m_on_resize = std::move(callback); }
  void on_moved(xstd::UniqueFunction<void()> callback) override { m_on_moved = std::move(callback); }
  void on_appearance_changed(xstd::UniqueFunction<void()> callback) override { m_on_appearance = std::move(callback); }
  void on_active_status_change(xstd::UniqueFunction<void(bool)> callback) override { m_on_active = std::move(callback); }
  void on_hover_status_change(xstd::UniqueFunction<void(bool)> callback) override { m_on_hover = std::move(callback); }
  void on_input(xstd::UniqueFunction<window::DispatchEventResult(const window::PlatformInput&)> callback) override {
    m_on_input = std::move(callback);
  }
  void on_hit_test_window_control(Callback callback) override {
    m_on_hit_test = std::move(callback);
  }
  // Without native tabs (TestPlatform::set_window_tabs), and without a
  // frame answer of the test's, as a platform without them answers.
  std::optional<std::vector<SystemWindowTab>> tabbed_windows() const override {
    return m_tabs && m_tabs->tabbed ? m_tabs->tabbed(m_handle) : PlatformWindow::tabbed_windows();
  }
  bool tab_bar_visible() const override { return m_tabs ? m_tabs->tab_bar_visible : PlatformWindow::tab_bar_visible(); }
  void on_move_tab_to_new_window(xstd::UniqueFunction<void()> callback) override {
    keep_tab_command(TestTabCommand::MoveTabToNewWindow, std::move(callback));
  }
  void on_merge_all_windows(xstd::UniqueFunction<void()> callback) override {
    keep_tab_command(TestTabCommand::MergeAllWindows, std::move(callback));
  }
  void on_select_next_tab(xstd::UniqueFunction<void()> callback) override {
    keep_tab_command(TestTabCommand::SelectNextTab, std::move(callback));
  }
  void on_select_previous_tab(xstd::UniqueFunction<void()> callback) override {
    keep_tab_command(TestTabCommand::SelectPreviousTab, std::move(callback));
  }
  void on_toggle_tab_bar(xstd::UniqueFunction<void()> callback) override {
    keep_tab_command(TestTabCommand::ToggleTabBar, std::move(callback));
  }
  FrameDecorations frame_decorations() const override {
    ++m_frame_answers;
    return m_frame_decorations ? *m_frame_decorations : PlatformWindow::frame_decorations();
  }

  // ---- Simulation
  // What the system's hit test would hear at a point: the window control
  // area there, none for the client.
  std::optional<std::uint8_t> simulate_hit_test(Point<Pixels> point) {
    return m_on_hit_test ? m_on_hit_test(point) : std::nullopt;
  }
  window::DispatchEventResult simulate_input(const window::PlatformInput& input);
  // Key-downs for each keystroke of the text ("ctrl-a g"); a key without
  // modifiers other than shift produces its character. Returns the last result.
  window::DispatchEventResult simulate_keystrokes(std::string_view text);
  // One keystroke ("enter", "shift-tab") pressed and released.
  void simulate_key_press(std::string_view keystroke);
  // Each character as the platform delivers it to a focused text input: its
  // key down, then the text to the window's input handler. False when no
  // input handler was there to take it.
  bool simulate_typing(std::string_view text);
  void simulate_close();
  void simulate_frame(bool force_render = false);
  // A new content size, reported through the resize callback.
  void simulate_resize(Size<Pixels> size) {
    m_bounds.bounds.size = size;
    if (m_on_resize) m_on_resize();
  }
  void simulate_active(bool active);
  // A move or resize by the user: the new placement, then the resize callback.
  void simulate_bounds(WindowBounds bounds);
  // The system's light or dark appearance changed.
  void simulate_appearance(WindowAppearance appearance);
  // With native prompts on, prompts are shown here and answered by
  // simulate_prompt_answer; off (the default), the framework keeps them.
  void set_native_prompts(bool native) { m_native_prompts = native; }
  const std::vector<window::PromptRequest>& native_prompts() const { return m_prompts; }
  bool simulate_prompt_answer(std::size_t index) { return m_prompt_answer.send(index); }

  const WindowParams& params() const { return m_params; }
  WindowBounds bounds() const { return m_bounds; }
  bool client_decorations() const { return m_client_decorations; }
  std::size_t completed_frames() const { return m_completed_frames; }
  // Whether the window asked for a frame since the last frame request, and
  // how many times it asked while no ask was pending (asks within one
  // refresh come to one frame).
  bool frame_asked() const { return m_frame_asked; }
  std::size_t frame_asks() const { return m_frame_asks; }
  // The scene of the last draw (empty before the first), and how many draws.
  const scene::Scene& last_scene() const { return m_last_scene; }
  std::size_t scene_draws() const { return m_draw_count; }
  TestAtlas& atlas() const { return *m_atlas; }
  void set_scale_factor(float scale) { m_scale_factor = scale; }
  // The system's tab command; false when the window kept none for it.
  bool simulate_tab_command(TestTabCommand command) {
    auto& kept = m_tab_commands[static_cast<std::size_t>(command)];
    if (!kept) return false;
    kept();
    return true;
  }
  void set_tab_bar_visible(bool visible) {
    if (m_tabs) m_tabs->tab_bar_visible = visible;
  }
  void set_frame_decorations(FrameDecorations frame) { m_frame_decorations = frame; }
  // How many times the frame answer was read.
  std::size_t frame_answers() const { return m_frame_answers; }
  void set_mouse_position(Point<Pixels> position) { m_mouse_position = position; }

 private:
  TestPlatform& m_platform;
  window::AnyWindowHandle m_handle;
  WindowParams m_params;
  WindowBounds m_bounds;
  std::shared_ptr<PlatformDisplay> m_display;
  WindowAppearance m_appearance { WindowAppearance::Light };
  WindowBackgroundAppearance m_background { WindowBackgroundAppearance::Opaque };
  bool m_active { true };
  bool m_client_decorations { false };
  std::size_t m_completed_frames { 0 };
  std::size_t m_frame_asks { 0 };
  bool m_frame_asked { false };
  std::uint8_t m_frame_throttle { 0 };
  std::size_t m_draw_count { 0 };
  std::shared_ptr<bool> m_alive { std::make_shared<bool>(true) };
  scene::Scene m_last_scene;
  std::shared_ptr<TestAtlas> m_atlas { std::make_shared<TestAtlas>() };
  float m_scale_factor { 1.0f };
  Point<Pixels> m_mouse_position {};
  std::unique_ptr<InputHandler> m_input_handler;
  bool m_native_prompts { false };
  std::vector<window::PromptRequest> m_prompts;
  scheduler::Sender<std::size_t> m_prompt_answer;
  xstd::UniqueFunction<void()> m_on_close;
  xstd::UniqueFunction<void(bool, bool)> m_on_frame;
  xstd::UniqueFunction<void()> m_on_resize;
  xstd::UniqueFunction<void()> m_on_moved;
  xstd::UniqueFunction<void()> m_on_appearance;
  xstd::UniqueFunction<void(bool)> m_on_active;
  xstd::UniqueFunction<void(bool)> m_on_hover;
  xstd::UniqueFunction<window::DispatchEventResult(const window::PlatformInput&)> m_on_input;
  Callback m_on_hit_test;
  std::optional<TestWindowTabs> m_tabs;
  std::array<xstd::UniqueFunction<void()>, 5> m_tab_commands;
  std::optional<FrameDecorations> m_frame_decorations;
  mutable std::size_t m_frame_answers { 0 };

  void keep_tab_command(TestTabCommand command, xstd::UniqueFunction<void()> callback) {
    if (m_tabs) m_tab_commands[static_cast<std::size_t>(command)] = std::move(callback);
  }
};

}  // namespace loom_testing
