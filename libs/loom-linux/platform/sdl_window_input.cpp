// SdlWindow's input: SDL's mouse, wheel, drop, key, text and editing events
// as the framework's input events and input-handler calls.

#include <SDL2/SDL.h>

#include <chrono>

#include "loom-linux/platform/ibus_input.h"
#include "loom-linux/platform/sdl_keys.h"
#include "loom-linux/platform/log_targets.h"
#include "loom-linux/platform/sdl_platform.h"
#include "loom-linux/platform/sdl_window.h"
#include "loom-linux/platform/xkb_keyboard.h"
#include "loom-linux/platform/x11_window_requests.h"
#include "xlog/xlog.h"
#include "xstd/string_utf.h"

namespace loom_linux::platform {

namespace {

using loom::window::MouseButton;

MouseButton button_of(std::uint8_t sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT: return MouseButton::Left;
    case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
    case SDL_BUTTON_RIGHT: return MouseButton::Right;
    case SDL_BUTTON_X1: return MouseButton::Back;
    default: return MouseButton::Forward;
  }
}

// A move reports one pressed button, tested in this order.
std::optional<MouseButton> pressed_of(std::uint32_t state) {
  if (state & SDL_BUTTON_LMASK) return MouseButton::Left;
  if (state & SDL_BUTTON_RMASK) return MouseButton::Right;
  if (state & SDL_BUTTON_MMASK) return MouseButton::Middle;
  if (state & SDL_BUTTON_X1MASK) return MouseButton::Back;
  if (state & SDL_BUTTON_X2MASK) return MouseButton::Forward;
  return std::nullopt;
}

// The modifiers of a key event as the key translation reads them. SDL
// reports AltGr as the right Alt on most X11 keymaps.
HeldModifiers held_of(const SDL_KeyboardEvent& event, const XkbKeyboard& keyboard) {
  HeldModifiers held = held_modifiers_of(event.keysym.mod);
  if ((event.keysym.mod & KMOD_RALT) && keyboard.right_alt_is_alt_gr()) {
    held.alt_gr = true;
    held.alt = (event.keysym.mod & KMOD_LALT) != 0;
  }
  return held;
}

// The X modifier state the input method reads.
std::uint32_t input_method_state_of(const HeldModifiers& held) {
  return (held.shift ? kImeShift : 0) | (held.caps_lock ? kImeLock : 0) | (held.control ? kImeControl : 0) |
         (held.alt ? kImeAlt : 0) | (held.num_lock ? kImeNumLock : 0) | (held.platform ? kImeSuper : 0) |
         (held.alt_gr ? kImeAltGr : 0);
}

// The modifiers of an X modifier state (a key the input method handed back).
HeldModifiers held_of_input_method_state(std::uint32_t state) {
  HeldModifiers held;
  held.shift = (state & kImeShift) != 0;
  held.caps_lock = (state & kImeLock) != 0;
  held.control = (state & kImeControl) != 0;
  held.alt = (state & kImeAlt) != 0;
  held.num_lock = (state & kImeNumLock) != 0;
  held.platform = (state & kImeSuper) != 0;
  held.alt_gr = (state & kImeAltGr) != 0;
  return held;
}

// Shift, Control, the locks and the other keys that only modify (X's
// IsModifierKey).
bool is_modifier_keysym(std::uint32_t keysym) {
  return (keysym >= 0xffe1 && keysym <= 0xffee) || (keysym >= 0xfe01 && keysym <= 0xfe13) || keysym == 0xff7e ||
         keysym == 0xff7f;
}

}  // namespace

// Typed text without control characters (below 32, 127 to 159); a byte
// that begins no character is kept as it came.
std::string typed_text(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    const std::size_t length = xstd::string_utf::decode_char(text, i, cp);
    if (!(cp < 32 || (cp >= 127 && cp <= 159))) out.append(text.substr(i, length));
    i += length;
  }
  return out;
}

std::size_t utf8_offset_of_character(std::string_view text, std::int32_t characters) {
  std::size_t i = 0;
  for (std::int32_t n = 0; n < characters && i < text.size(); ++n) {
    char32_t cp = 0;
    i += xstd::string_utf::decode_char(text, i, cp);
  }
  return i;
}

std::optional<loom::window::DispatchEventResult> SdlWindow::send_input(const loom::window::PlatformInput& input) {
  auto callback = std::move(m_on_input);
  if (!callback) return std::nullopt;
  auto alive = m_alive;
  auto result = callback(input);
  if (!*alive) return std::nullopt;
  if (!m_on_input) m_on_input = std::move(callback);
  return result;
}

void SdlWindow::handle_input_event(const SDL_Event& event) {
  using namespace loom::window;
  switch (event.type) {
    case SDL_MOUSEMOTION:
      set_hovered(true);
      // While a button is held the pointer belongs to what it pressed.
      if (m_title_bar_hidden && event.motion.state == 0) update_edge_cursor(event.motion.x, event.motion.y);
      send_input(MouseMoveEvent {{Pixels(float(event.motion.x) / m_scale), Pixels(float(event.motion.y) / m_scale)},
                                 pressed_of(event.motion.state),
                                 modifiers()});
      break;
    case SDL_MOUSEBUTTONDOWN: handle_button(event, true); break;
    case SDL_MOUSEBUTTONUP: handle_button(event, false); break;
    case SDL_MOUSEWHEEL: {
      int x = 0, y = 0;
      SDL_GetMouseState(&x, &y);
      float dx = event.wheel.preciseX;
      float dy = event.wheel.preciseY;
      if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
        dx = -dx;
        dy = -dy;
      }
      const auto held = modifiers();
      const WheelLines lines = wheel_lines(dx, dy, held.shift);
      send_input(ScrollWheelEvent {{Pixels(float(x) / m_scale), Pixels(float(y) / m_scale)},
                                   {ScrollDelta::Kind::Lines, lines.x, lines.y},
                                   held,
                                   TouchPhase::Moved});
      break;
    }
    case SDL_DROPBEGIN: m_dropping.clear(); break;
    case SDL_DROPFILE:
      if (event.drop.file) {
        m_dropping.emplace_back(std::string(event.drop.file));
        SDL_free(event.drop.file);
      }
      break;
    case SDL_DROPTEXT: SDL_free(event.drop.file); break;  // only files are taken
    case SDL_DROPCOMPLETE: {
      auto paths = std::exchange(m_dropping, {});
      if (paths.empty()) break;
      // X11 reports no drag-over: the files enter and drop at once, where
      // the pointer is.
      const auto at = mouse_position();
      auto alive = m_alive;
      send_input(FileDropEvent {FileDropEvent::Entered {at, ExternalPaths {std::move(paths)}}});
      if (*alive) send_input(FileDropEvent {FileDropEvent::Submit {at}});
      break;
    }
    case SDL_KEYUP: handle_key_up(event.key); break;
    default: break;
  }
}

bool SdlWindow::handle_caption_press(const SDL_Event& event, bool down) {
  if (event.button.button != SDL_BUTTON_LEFT) return false;
  if (down && std::exchange(m_caption_double_click, false)) {
    m_swallow_left_release = true;
    toggle_maximized();
    return true;
  }
  return !down && std::exchange(m_swallow_left_release, false);
}

void SdlWindow::handle_button(const SDL_Event& event, bool down) {
  using namespace loom::window;
  if (handle_caption_press(event, down)) return;
  const auto& b = event.button;
  const MouseButton button = button_of(b.button);
  const Point<Pixels> position {Pixels(float(b.x) / m_scale), Pixels(float(b.y) / m_scale)};
  std::uint32_t count = 0;
  if (down) {
    // Keeps the pointer events while a button is held outside the window.
    if (SDL_CaptureMouse(SDL_TRUE) == 0) m_captured = true;
    count = m_clicks.update(static_cast<std::uint8_t>(button), b.x, b.y, std::chrono::steady_clock::now());
  } else {
    if (m_captured && SDL_CaptureMouse(SDL_FALSE) != 0) XLOG_ERROR(kEventsLog, "unable to release the mouse: {}", SDL_GetError());
    m_captured = false;
    count = m_clicks.count();
  }
  auto alive = m_alive;
  const auto result = down ? send_input(MouseDownEvent {button, position, modifiers(), count})
                           : send_input(MouseUpEvent {button, position, modifiers(), count});
  if (!*alive) return;
  const bool handled = result && !result->propagate;
  // A right press on the drag area that no element took asks for the
  // window manager's window menu, as on a title bar of its own.
  if (!handled && down && button == MouseButton::Right && m_title_bar_hidden &&
      hit_test(b.x, b.y) == FrameHit::Draggable) {
    int screen_x = 0, screen_y = 0;
    SDL_GetGlobalMouseState(&screen_x, &screen_y);
    if (m_captured && SDL_CaptureMouse(SDL_FALSE) == 0) m_captured = false;
    if (!show_window_menu(m_window, screen_x, screen_y)) {
      XLOG_DEBUG(kEventsLog, "the window manager offers no window menu");
    }
    return;
  }
  // Caption buttons the application draws but no element took: close,
  // maximise and minimise are done here.
  if (handled || button != MouseButton::Left || !m_title_bar_hidden) {
    if (!down) m_pending_caption.reset();
    return;
  }
  const FrameHit hit = hit_test(b.x, b.y);
  const bool caption = hit == FrameHit::CloseButton || hit == FrameHit::MaxButton || hit == FrameHit::MinButton;
  if (down) {
    m_pending_caption = caption ? std::optional(hit) : std::nullopt;
    return;
  }
  const auto pending = std::exchange(m_pending_caption, std::nullopt);
  if (!pending || *pending != hit) return;
  switch (hit) {
    case FrameHit::CloseButton: close_requested(); break;
    case FrameHit::MaxButton: toggle_maximized(); break;
    case FrameHit::MinButton: SDL_MinimizeWindow(m_window); break;
    default: break;
  }
}

std::optional<loom::window::PlatformInput> SdlWindow::key_input(const SDL_KeyboardEvent& event, bool down) {
  const int scancode = event.keysym.scancode;
  switch (modifier_key_of(scancode)) {
    case ModifierKey::Modifier: {
      // Auto-repeat of a held modifier changes nothing: one event per change.
      const auto now = modifiers_of(event.keysym.mod);
      if (m_last_modifiers == now) return std::nullopt;
      m_last_modifiers = now;
      return loom::window::ModifiersChangedEvent {now, (event.keysym.mod & KMOD_CAPS) != 0};
    }
    case ModifierKey::CapsLock: {
      const bool caps = (event.keysym.mod & KMOD_CAPS) != 0;
      if (m_last_caps_lock == caps) return std::nullopt;
      m_last_caps_lock = caps;
      return loom::window::ModifiersChangedEvent {modifiers_of(event.keysym.mod), caps};
    }
    case ModifierKey::None: break;
  }
  if (!m_shared->keyboard) return std::nullopt;
  const auto keycode = keycode_of_scancode(scancode);
  if (!keycode) return std::nullopt;
  auto key = m_shared->keyboard->translate(*keycode, held_of(event, *m_shared->keyboard));
  if (!key) return std::nullopt;
  if (!down) return loom::window::KeyUpEvent {std::move(key->keystroke)};
  return loom::window::KeyDownEvent {std::move(key->keystroke), event.repeat != 0, key->prefer_character_input,
                                     std::move(key->latin_keystroke)};
}

IbusInput* SdlWindow::input_method() const {
  IbusInput* ime = m_shared->input_method.get();
  if (!ime || !ime->usable() || m_shared->input_method_window != m_id) return nullptr;
  return ime;
}

bool SdlWindow::input_method_takes(std::uint32_t keycode, const SDL_KeyboardEvent& event, bool release) {
  IbusInput* ime = input_method();
  if (!ime || !m_shared->keyboard) return false;
  const HeldModifiers held = held_of(event, *m_shared->keyboard);
  const std::uint32_t state = input_method_state_of(held) | (release ? kImeRelease : 0);
  // Keycodes as evdev counts them.
  const bool taken = ime->process_key(m_shared->keyboard->keysym(keycode, held), keycode - 8, state);
  take_input_method_answers();
  return taken;
}

void SdlWindow::handle_key_down(const SDL_KeyboardEvent& event) {
  auto alive = m_alive;
  // Answers that came on their own since the last key go first.
  take_input_method_answers();
  if (!*alive) return;
  const auto keycode = keycode_of_scancode(event.keysym.scancode);
  const bool typed_remapped = keycode && std::exchange(m_typed_remapped_keycode, std::nullopt) == keycode;
  // Its chord went to the bindings from the X event already.
  if (std::exchange(m_remapped_chord_sent, false) && typed_remapped) return;
  // While it composes, the input method has the keys before the bindings
  // (enter ends the composition rather than sending the message).
  bool asked = false;
  if (keycode && m_composing && input_method()) {
    asked = true;
    if (input_method_takes(*keycode, event, false) || !*alive) return;
  }
  if (auto input = key_input(event, true)) {
    const auto result = send_input(*input);
    if (!*alive || (result && !result->propagate)) return;
  }
  if (!keycode || !m_shared->keyboard) return;
  if (!asked && input_method()) {
    m_asking_after_bindings = true;
    const bool taken = input_method_takes(*keycode, event, false);
    if (!*alive) return;
    m_asking_after_bindings = false;
    if (taken) return;
  }
  const HeldModifiers held = held_of(event, *m_shared->keyboard);
  // A chord is a command, bound or not: it never types.
  if (is_chord(held) || typed_remapped || modifier_key_of(event.keysym.scancode) != ModifierKey::None) return;
  if (auto text = m_shared->keyboard->type(*keycode, held)) type_text(*text);
}

void SdlWindow::handle_key_up(const SDL_KeyboardEvent& event) {
  auto alive = m_alive;
  if (const auto keycode = keycode_of_scancode(event.keysym.scancode); keycode && input_method()) {
    (void)input_method_takes(*keycode, event, true);
    if (!*alive) return;
  }
  if (auto input = key_input(event, false)) send_input(*input);
}

void SdlWindow::type_text(std::string_view text) {
  const std::string typed = typed_text(text);
  if (typed.empty()) return;
  if (auto handler = std::move(m_input_handler)) {
    if (handler->accepts_text_input()) handler->replace_text_in_range(std::nullopt, typed);
    if (!m_input_handler) m_input_handler = std::move(handler);
  }
}

void SdlWindow::type_remapped_key(std::uint32_t keycode, std::uint32_t state,
                                  const std::array<std::uint32_t, 2>& keysyms) {
  // X's modifier bits: Shift, Control, Mod1 (Alt), Mod4 (Super).
  constexpr std::uint32_t kShift = 1u << 0, kControl = 1u << 2, kAlt = 1u << 3, kSuper = 1u << 6;
  m_typed_remapped_keycode = keycode;
  m_remapped_chord_sent = false;
  if (state & (kControl | kAlt | kSuper)) {
    // The keymap SDL reads by the key-down may have the key back as it was
    // (or never had it): the chord is the remapped keysym's.
    const HeldModifiers held {.shift = (state & kShift) != 0,
                              .control = (state & kControl) != 0,
                              .alt = (state & kAlt) != 0,
                              .platform = (state & kSuper) != 0};
    auto chord = XkbKeyboard::chord_of_keysym(keysyms[0], held);
    if (!chord) return;
    m_remapped_chord_sent = true;
    send_input(loom::window::KeyDownEvent {std::move(*chord), false, false, std::nullopt});
    return;
  }
  const std::uint32_t keysym = (state & kShift) && keysyms[1] ? keysyms[1] : keysyms[0];
  if (auto text = XkbKeyboard::text_of_keysym(keysym)) type_text(*text);
}

void SdlWindow::handle_text(const SDL_TextInputEvent& event) {
  m_composing = false;
  m_marked_text.clear();
  const std::string text = typed_text(event.text);
  if (text.empty()) return;
  if (auto handler = std::move(m_input_handler)) {
    handler->replace_text_in_range(std::nullopt, text);
    if (!m_input_handler) m_input_handler = std::move(handler);
  }
}

void SdlWindow::take_input_method_answers() {
  IbusInput* ime = m_shared->input_method.get();
  if (!ime) return;
  auto answers = ime->take_events();
  // Answers for a window that no longer has the input method are dropped.
  if (m_shared->input_method_window != m_id) return;
  auto alive = m_alive;
  for (const ImeEvent& answer : answers) {
    apply_input_method_answer(answer);
    if (!*alive) return;
  }
}

void SdlWindow::apply_input_method_answer(const ImeEvent& answer) {
  switch (answer.kind) {
    case ImeEvent::Kind::Commit: {
      m_ime_preedit.clear();
      const bool was_composing = m_composing;
      m_composing = false;
      m_marked_text.clear();
      const std::string text = typed_text(answer.text);
      if (text.empty() && !was_composing) return;
      // The committed text replaces the composition.
      if (auto handler = std::move(m_input_handler)) {
        handler->replace_text_in_range(std::nullopt, text);
        if (!m_input_handler) m_input_handler = std::move(handler);
      }
      return;
    }
    case ImeEvent::Kind::Preedit:
      m_ime_preedit = answer.text;
      m_ime_cursor = answer.cursor;
      if (answer.visible && !answer.text.empty()) {
        handle_editing(answer.text, static_cast<std::int32_t>(answer.cursor));
      } else if (m_composing) {
        handle_editing("", 0);
      }
      return;
    case ImeEvent::Kind::HidePreedit:
      if (m_composing) handle_editing("", 0);
      return;
    case ImeEvent::Kind::ShowPreedit:
      if (!m_ime_preedit.empty()) handle_editing(m_ime_preedit, static_cast<std::int32_t>(m_ime_cursor));
      return;
    case ImeEvent::Kind::ForwardedKey: return handle_forwarded_key(answer);
  }
}

void SdlWindow::handle_forwarded_key(const ImeEvent& key) {
  // Releases and modifiers reached the window with SDL's own events.
  if ((key.state & kImeRelease) || is_modifier_keysym(key.keysym) || !m_shared->keyboard) return;
  const HeldModifiers held = held_of_input_method_state(key.state);
  // NOTE: engines hand back keys they have no use for (backspace, arrows,
  // enter): a key the bindings have not seen goes to them first.
  if (!m_asking_after_bindings) {
    if (auto translated = m_shared->keyboard->translate(XkbKeyboard::keycode_of_evdev(key.keycode), held)) {
      auto alive = m_alive;
      const auto result = send_input(loom::window::KeyDownEvent {std::move(translated->keystroke), false,
                                                                 translated->prefer_character_input,
                                                                 std::move(translated->latin_keystroke)});
      if (!*alive || (result && !result->propagate)) return;
    }
  }
  if (is_chord(held)) return;
  if (auto text = XkbKeyboard::text_of_keysym(key.keysym)) type_text(*text);
}

void SdlWindow::handle_editing(std::string_view text, std::int32_t start, std::int32_t length) {
  auto handler = std::move(m_input_handler);
  if (text.empty()) {
    // The composition was cancelled (a commit arrives as text first).
    if (m_composing && handler) handler->replace_text_in_range(std::nullopt, "");
    m_composing = false;
    m_marked_text.clear();
  } else {
    m_composing = true;
    m_marked_text = std::string(text);
    if (handler) {
      // X11 input methods report no attributes: the selection is the one
      // SDL gives (mostly an empty one at the cursor).
      const std::int32_t from = std::max(0, start);
      const std::size_t begin = utf8_offset_of_character(text, from);
      const std::size_t end = utf8_offset_of_character(text, from + std::max(0, length));
      handler->replace_and_mark_text_in_range(std::nullopt, text, loom::platform::InputHandler::Range {begin, end});
    }
  }
  if (handler && !m_input_handler) m_input_handler = std::move(handler);
}

void SdlWindow::update_text_input() {
  bool accepts = false;
  std::optional<Bounds<Pixels>> rect;
  if (auto handler = std::move(m_input_handler)) {
    accepts = handler->accepts_text_input();
    if (accepts) {
      if (auto selection = handler->ime_selection_range()) rect = handler->ime_bounds_for_range(*selection);
    }
    if (!accepts && m_text_input_enabled && m_composing) {
      // The input method is switched off: what was composed is kept.
      handler->replace_text_in_range(std::nullopt, m_marked_text);
    }
    if (!m_input_handler) m_input_handler = std::move(handler);
  }
  const bool rect_changed = accepts && rect && rect != m_text_input_rect;
  if (rect_changed) m_text_input_rect = rect;
  if (accepts == m_text_input_enabled && !rect_changed) return;
  if (!accepts) {
    m_composing = false;
    m_marked_text.clear();
    m_text_input_rect.reset();
  }
  m_text_input_enabled = accepts;
  apply_text_input();
}

void SdlWindow::apply_text_input() {
  // The input method belongs to the window with the keyboard, while a text
  // input there accepts text.
  const bool wanted = m_text_input_enabled && SDL_GetKeyboardFocus() == m_window;
  if (IbusInput* ime = m_shared->input_method.get(); ime && ime->usable()) {
    const bool has = m_shared->input_method_window == m_id;
    if (wanted && !has) {
      ime->focus_in();
      m_shared->input_method_window = m_id;
      m_sent_text_input_rect.reset();
    } else if (!wanted && has) {
      ime->reset();
      ime->focus_out();
      m_shared->input_method_window.reset();
    }
  }
  if (!wanted) return;
  if (m_text_input_rect) {
    const auto device = loom::geometry::to_device_pixels(*m_text_input_rect, m_scale);
    if (device != m_sent_text_input_rect) {
      if (IbusInput* ime = input_method()) {
        int x = 0, y = 0;
        SDL_GetWindowPosition(m_window, &x, &y);
        ime->set_cursor_location(x + device.origin.x.value, y + device.origin.y.value, device.size.width.value,
                                 device.size.height.value);
      }
      m_sent_text_input_rect = device;
    }
  }
}

}  // namespace loom_linux::platform
