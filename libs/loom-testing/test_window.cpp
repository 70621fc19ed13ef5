/*
 * Plays the system's part for a headless window: each simulated event updates the window's state
 * where needed, then runs the callback the framework installed. Keystroke and typing helpers
 * funnel into simulate_input, and typing also hands text to the input handler. The window is
 * listed with its platform from construction to destruction. Input, frame and close callbacks are
 * moved out of their members before they run, because they may destroy the window.
 */
#include "loom-testing/test_window.h"

#include "loom-testing/test_platform.h"
#include "xstd/panic.h"

namespace loom_testing {

TestPlatformWindow::TestPlatformWindow(TestPlatform& platform, window::AnyWindowHandle handle, WindowParams params)
    : m_platform(platform), m_handle(handle), m_params(std::move(params)) {
  // The tab settings are copied here, so a later set_window_tabs on the platform does not change
  // this window.
  m_bounds = {WindowBoundsKind::Windowed, m_params.bounds};
  m_display = m_platform.primary_display();
  m_tabs = m_platform.window_tabs();
  m_platform.register_window(m_handle, this);
}

TestPlatformWindow::~TestPlatformWindow() {
  *m_alive = false;
  m_platform.unregister_window(m_handle, this);
}

window::DispatchEventResult TestPlatformWindow::simulate_input(const window::PlatformInput& input) {
  if (!m_on_input) return {};
  // NOTE: a listener may close the window, which destroys this object
  // during the call; the callback is held here and nothing of this object
  // is touched afterwards unless it is still alive.
  auto alive = m_alive;
  auto callback = std::move(m_on_input);
  auto result = callback(input);
  // A callback installed during the call wins over the old one. Until this line the member is
  // empty, so nested input returns a default result.
  if (*alive && !m_on_input) m_on_input = std::move(callback);
  return result;
}

window::DispatchEventResult TestPlatformWindow::simulate_keystrokes(std::string_view text) {
  window::DispatchEventResult last;
  auto parsed = keyboard::parse_keystroke_sequence(text, keyboard::IdentityMapper());
  if (auto* error = std::get_if<keyboard::InvalidKeystrokeError>(&parsed)) xstd::panic(error->debug());
  for (auto& binding : std::get<0>(parsed)) {
    keyboard::Keystroke keystroke = binding.keystroke;
    const auto& m = keystroke.modifiers;
    if (!keystroke.key_char && !m.control && !m.alt && !m.platform && !m.function) {
      if (keystroke.key.size() == 1) {
        std::string ch = keystroke.key;
        // "shift-a" has key "a" and yields the character "A"; shift leaves keys other than a to z
        // unchanged.
        if (m.shift && ch[0] >= 'a' && ch[0] <= 'z') ch[0] = static_cast<char>(ch[0] - 'a' + 'A');
        keystroke.key_char = ch;
      } else if (keystroke.key == "space") {
        keystroke.key_char = " ";
      }
    }
    last = simulate_input(window::KeyDownEvent {std::move(keystroke), false, false});
  }
  return last;
}

void TestPlatformWindow::simulate_key_press(std::string_view keystroke) {
  auto parsed = keyboard::Keystroke::parse(keystroke);
  if (parsed.is_error()) xstd::panic(parsed.error().display_chain());
  simulate_input(window::KeyDownEvent {*parsed, false, false});
  simulate_input(window::KeyUpEvent {std::move(parsed).value()});
}

bool TestPlatformWindow::simulate_typing(std::string_view text) {
  for (char c : text) {
    const std::string ch(1, c);
    simulate_input(window::KeyDownEvent {{c == ' ' ? std::string("space") : ch, ch, {}}, false, false});
    // Taken after the key down, so a handler installed by that event gets the character. On false,
    // earlier characters stay committed.
    auto handler = take_input_handler();
    if (!handler) return false;
    handler->replace_text_in_range(std::nullopt, ch);
    set_input_handler(std::move(handler));
  }
  return true;
}

void TestPlatformWindow::simulate_close() {
  if (auto callback = std::move(m_on_close)) callback();
}

void TestPlatformWindow::simulate_frame(bool force_render) {
  if (!m_on_frame) return;
  // Cleared before the callback, so an invalidate during the frame counts as a new ask.
  m_frame_asked = false;
  auto alive = m_alive;
  auto callback = std::move(m_on_frame);
  callback(false, force_render);
  if (*alive && !m_on_frame) m_on_frame = std::move(callback);
}

void TestPlatformWindow::simulate_active(bool active) {
  m_active = active;
  if (m_on_active) m_on_active(active);
}

void TestPlatformWindow::simulate_bounds(WindowBounds bounds) {
  m_bounds = bounds;
  if (m_on_resize) m_on_resize();
}

void TestPlatformWindow::simulate_appearance(WindowAppearance appearance) {
  m_appearance = appearance;
  if (m_on_appearance) m_on_appearance();
}

bool TestPlatformWindow::prompt(const window::PromptRequest& request, scheduler::Sender<std::size_t>& answer) {
  // Returning false leaves the sender with the caller; otherwise it is kept for
  // simulate_prompt_answer, replacing any earlier one.
  if (!m_native_prompts) return false;
  m_prompts.push_back(request);
  m_prompt_answer = std::move(answer);
  return true;
}

}  // namespace loom_testing
