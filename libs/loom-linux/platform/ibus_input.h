#pragma once
// IbusInput: the program's own input context of the IBus daemon, over its
// D-Bus connection. Keys are handed to it one at a time as the loop takes
// them; what the input method answers (commits, the composition, keys sent
// back) is read in the order it arrived, so that text typed through it
// keeps its place among the keys around it.
//
//   auto ime = IbusInput::connect([] { push_message(Message::InputMethod, validation); });
//   if (ime.ok() && (*ime)->process_key(keysym, keycode, state, false)) apply((*ime)->take_events());

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "xstd/result.h"
#include "xstd/unique_function.h"

namespace loom_linux::platform {

// One answer of the input method.
struct ImeEvent {
  enum class Kind : std::uint8_t {
    Commit,        // `text` is typed
    Preedit,       // `text` is the composition, `cursor` in characters; `visible` false hides it
    HidePreedit,   // the composition is hidden
    ShowPreedit,   // the composition last sent is shown again
    ForwardedKey,  // a key handed back: `keysym`, `keycode` (evdev), `state`
  };
  Kind kind { Kind::Commit };
  std::string text;
  std::uint32_t cursor { 0 };
  bool visible { true };
  std::uint32_t keysym { 0 };
  std::uint32_t keycode { 0 };
  std::uint32_t state { 0 };
  friend bool operator==(const ImeEvent&, const ImeEvent&) = default;
};

// The X modifier state bits the daemon reads from a key.
inline constexpr std::uint32_t kImeShift = 1u << 0, kImeLock = 1u << 1, kImeControl = 1u << 2, kImeAlt = 1u << 3,
                               kImeNumLock = 1u << 4, kImeSuper = 1u << 6, kImeAltGr = 1u << 7,
                               kImeRelease = 1u << 30;

// Where the daemon of this session listens: IBUS_ADDRESS, else the address
// in the bus file it writes for the display (IBUS_ADDRESS_FILE, else
// $XDG_CONFIG_HOME/ibus/bus/<machine id>-<host>-<display>) while the
// process it names runs.
std::optional<std::string> ibus_address();
// The bus file's name for a display name (":1.0" gives "<id>-unix-1").
std::string ibus_bus_file_name(std::string_view machine_id, std::string_view display);

class IbusInput {
 public:
  // An error when no daemon runs or it refuses an input context. `wake`
  // runs on a D-Bus thread whenever an answer arrives.
  static xstd::Result<std::unique_ptr<IbusInput>> connect(xstd::UniqueFunction<void()> wake);
  ~IbusInput();
  IbusInput(const IbusInput&) = delete;
  IbusInput& operator=(const IbusInput&) = delete;

  // Whether the input method took the key (keycode as evdev counts it);
  // waits for its answer. What it said meanwhile is in `take_events`.
  // A daemon that stopped answering is left alone from then on: false.
  bool process_key(std::uint32_t keysym, std::uint32_t keycode, std::uint32_t state);
  // Everything the input method said since the last call, in order.
  std::vector<ImeEvent> take_events();
  void focus_in();
  void focus_out();
  // Drops a composition in progress.
  void reset();
  // Where the caret is, in screen pixels: the candidate window opens there.
  void set_cursor_location(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
  // False after the daemon went away or stopped answering.
  bool usable() const;

  struct State;

 private:
  explicit IbusInput(std::unique_ptr<State> state);
  std::unique_ptr<State> m_state;
};

}  // namespace loom_linux::platform
