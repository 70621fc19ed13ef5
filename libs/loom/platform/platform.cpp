/*
 * Supplies default bodies for platform operations that a backend may leave alone. Most answer with
 * an error value, directly or through a receiver or task, while hiding and showing other
 * applications stops the program.
 */
#include "loom/platform/platform.h"

#include "xstd/panic.h"

namespace loom::platform {

xstd::Result<std::filesystem::path> Platform::not_yet_implemented(std::string_view helper_name) {
  (void)helper_name;
  return xstd::error("not yet implemented");
}

void Platform::hide_other_apps() { xstd::panic("not implemented"); }

void Platform::unhide_other_apps() { xstd::panic("not implemented"); }

scheduler::Receiver<xstd::Result<std::vector<std::shared_ptr<ScreenCaptureSource>>>> Platform::screen_capture_sources() {
  auto [sender, receiver] = scheduler::oneshot<xstd::Result<std::vector<std::shared_ptr<ScreenCaptureSource>>>>();
  // Sent before the receiver is handed out, so the answer is already waiting.
  sender.send(xstd::error("screen capture was not compiled into this build"));
  // A structured binding is not moved implicitly on return, hence the explicit move.
  return std::move(receiver);
}

xstd::Result<std::shared_ptr<VideoPlayback>> Platform::open_video(std::string_view url) {
  (void)url;
  return xstd::error("video playback is not available on this platform");
}

executor::Task<xstd::Result<void>> Platform::register_url_scheme(std::string_view scheme) {
  (void)scheme;
  return executor::Task<xstd::Result<void>>::ready(xstd::error("register_url_scheme unimplemented"));
}

}  // namespace loom::platform
