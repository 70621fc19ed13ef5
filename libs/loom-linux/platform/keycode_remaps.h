#pragma once
// KeycodeRemaps: the keysyms that programs put on a spare keycode for one
// key press and take away right after (xdotool type, emoji pickers, text
// expanders). By the time the loop reads such a press the keycode often
// names nothing again; a thread of its own notes each such change as the
// X server announces it, with the server's time, so that a press is read
// with the keysyms it was made with. A change of the whole keymap (a new
// layout) is no remap: presses after it read the keymap again, for the
// keycodes noted before it.
//
//   auto remaps = TRY(KeycodeRemaps::start());
//   if (auto syms = remaps->keysyms_at(event.keycode, event.time)) ...

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "xstd/result.h"

namespace loom_linux::platform {

class KeycodeRemaps {
 public:
  // The keysyms of one keycode from a server time on: without and with
  // Shift (0 for none).
  struct Remap {
    std::uint32_t time { 0 };
    std::uint32_t keycode { 0 };
    std::array<std::uint32_t, 2> keysyms {};
  };
  // The keycode of a note that says a new keymap came at its time (X
  // keycodes start at 8).
  static constexpr std::uint32_t kNewKeymap = 0;

  // On a connection of its own to the display in DISPLAY.
  static xstd::Result<std::unique_ptr<KeycodeRemaps>> start();
  ~KeycodeRemaps();
  KeycodeRemaps(const KeycodeRemaps&) = delete;
  KeycodeRemaps& operator=(const KeycodeRemaps&) = delete;

  // The keysyms a remapped keycode had at the server time of a press; none
  // for a keycode not remapped before it (the keymap says what it types).
  // The loop can read a press before the notes have the remap made for it:
  // for a keycode remapped before, or one that names nothing on the keymap,
  // the notes first catch up with the server (a round trip). The loop's own
  // copy of the keymap cannot tell: it may have been read again at the
  // server's notice of the remap, and then names the lent keysym.
  std::optional<std::array<std::uint32_t, 2>> keysyms_at(std::uint32_t keycode, std::uint32_t time) const;

  struct State;

 private:
  explicit KeycodeRemaps(std::unique_ptr<State> state);
  std::unique_ptr<State> m_state;
};

// The notes kept, oldest first, and the lookup over them (for tests).
std::optional<std::array<std::uint32_t, 2>> remapped_keysyms_at(const KeycodeRemaps::Remap* begin,
                                                                const KeycodeRemaps::Remap* end, std::uint32_t keycode,
                                                                std::uint32_t time);

}  // namespace loom_linux::platform
