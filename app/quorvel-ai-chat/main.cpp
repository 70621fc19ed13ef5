// Quorvel AI Chat.

#include "app/rt/main_routine.h"

namespace {

// NOTE: the Linux platform (SDL2 windows, OpenGL) is the platform layer's
// own work; until it lands there is no window system to start on.
xstd::Result<std::shared_ptr<loom::platform::Platform>> make_platform() {
  return xstd::error("the Linux platform layer is not built yet");
}

}  // namespace

int main() {
  return quorvel_ai_chat::app::rt::main_entry(&make_platform, &quorvel_ai_chat::app::rt::stderr_failure_box);
}
