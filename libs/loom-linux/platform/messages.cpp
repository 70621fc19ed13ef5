/*
 * Packs the platform's messages into SDL user events and unpacks them on the loop's side. The two
 * event types come from message_types(), and both push functions ask it for theirs; decode_message
 * reverses the packing of push_message alone, so the reader compares the event's type first.
 */
#include "loom-linux/platform/messages.h"

#include <SDL2/SDL.h>

#include "xstd/panic.h"

namespace loom_linux::platform {

static_assert(sizeof(void*) == sizeof(std::uint64_t), "the validation number travels in a pointer");

// The static is initialised once even with several threads calling, so they all see the same pair
// of consecutive numbers.
const MessageTypes& message_types() {
  static const MessageTypes types = [] {
    const Uint32 first = SDL_RegisterEvents(2);
    if (first == static_cast<Uint32>(-1)) xstd::panic("no SDL user events left to register");
    return MessageTypes {first, first + 1};
  }();
  return types;
}

bool push_message(Message message, std::uint64_t validation_number, std::uintptr_t payload) {
  SDL_Event event {};
  event.type = message_types().message;
  event.user.code = static_cast<Sint32>(message);
  event.user.data1 = reinterpret_cast<void*>(static_cast<std::uintptr_t>(validation_number));
  event.user.data2 = reinterpret_cast<void*>(payload);
  // SDL answers 0 for a filtered event and a negative number for an error; both become false.
  return SDL_PushEvent(&event) == 1;
}

bool push_frame_tick() {
  SDL_Event event {};
  event.type = message_types().frame;
  return SDL_PushEvent(&event) == 1;
}

DecodedMessage decode_message(const SDL_Event& event) {
  return {static_cast<Message>(event.user.code), reinterpret_cast<std::uintptr_t>(event.user.data1),
          reinterpret_cast<std::uintptr_t>(event.user.data2)};
}

}  // namespace loom_linux::platform
