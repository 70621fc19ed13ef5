#pragma once
// The window's answer to the platform's frame requests: run the next-frame
// callbacks, then draw and present, present only, or do nothing, by how
// dirty, active and busy with input the window is; optionally throttled to
// 60 per second, and timed on standard error under QUORVEL_PROFILE=1.

#include <string>

#include "loom/platform/dispatcher.h"
#include "loom/window/window_id.h"

namespace loom::app {
class WeakApp;
}

namespace loom::app::frame_request {

void handle(const WeakApp& weak, window::AnyWindowHandle handle, bool require_presentation, bool force_render);

// True exactly when QUORVEL_PROFILE is "1"; read once per process.
bool profiling();
// A duration the way the profile lines print it: "16.667ms", "1.5s", "250µs".
std::string duration_debug(platform::Duration duration);

}  // namespace loom::app::frame_request
