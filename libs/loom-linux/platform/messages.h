#pragma once
// The custom messages of the SDL loop. They travel as SDL user events of
// one type registered per process: the event's code names the message,
// data1 carries the platform's validation number and data2 a payload
// (a window id or an index). Frame ticks have a type of their own, so the
// drain can let them through apart from other messages.

#include <cstdint>

union SDL_Event;

namespace loom_linux::platform {

enum class Message : std::int32_t {
  RunQueued = 0x403,
  MenuAction = 0x404,
  KeyboardLayoutChanged = 0x406,
  Sent = 0x409,
  Quit = 0x40A,
  AppearanceChanged = 0x40B,
  // The server's layout names changed (after its keymap, with setxkbmap).
  KeymapChanged = 0x40C,
  // The input method said something after its answer to a key.
  InputMethod = 0x40D,
  // The desktop's scale changed; the payload is the new scale's bits.
  ScaleChanged = 0x420,
};

struct MessageTypes {
  std::uint32_t message;
  std::uint32_t frame;
};

// Registered once per process; SDL must be initialised.
const MessageTypes& message_types();

// Pushes a message onto SDL's queue (any thread); false when SDL refused it.
bool push_message(Message message, std::uint64_t validation_number, std::uintptr_t payload = 0);
bool push_frame_tick();

struct DecodedMessage {
  Message message;
  std::uint64_t validation_number;
  std::uintptr_t payload;
};
DecodedMessage decode_message(const SDL_Event& event);

}  // namespace loom_linux::platform
