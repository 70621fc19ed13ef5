/*
 * Answers one frame request through a chain of short window updates, so a window or application
 * that disappears between two of them is noticed as an error instead of being held alive. The
 * throttle check may end the request first; next come the callbacks, the choice of step, and the
 * draw or present. The choice is made after the callbacks, so whatever they invalidate counts for
 * this same frame. A guard object brackets the request and closes it on early returns too. The
 * profile helpers time the draw step and format the result.
 */
#include "loom/app/frame_request.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "loom/app/app.h"
#include "xlog/xlog.h"

namespace loom::app::frame_request {

namespace {
constexpr const char* kTarget = "loom::window::window";
constexpr platform::Duration kThrottle = std::chrono::nanoseconds(16'667'000);

// "<whole>.<fraction without trailing zeros><unit>".
std::string with_fraction(std::uint64_t whole, std::uint64_t fraction, int digits, const char* unit) {
  std::string out = std::to_string(whole);
  if (fraction != 0) {
    std::string frac = std::to_string(fraction);
    // The remainder lost its leading zeros when it became a number, so they are put back:
    // 1'050'000 ns has whole 1 and fraction 50000, padded to 050000 and trimmed to "1.05ms". The
    // fraction must have at most `digits` digits, or this unsigned subtraction wraps.
    frac.insert(0, static_cast<std::size_t>(digits) - frac.size(), '0');
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    out += "." + frac;
  }
  return out + unit;
}
}  // namespace

bool profiling() {
  static const bool on = [] {
    const char* value = std::getenv("QUORVEL_PROFILE");
    return value && std::strcmp(value, "1") == 0;
  }();
  return on;
}

std::string duration_debug(platform::Duration duration) {
  // A negative duration is raised to zero before the cast, which would otherwise turn it into a
  // huge count; it prints as "0ns".
  const auto ns = static_cast<std::uint64_t>(std::max<std::int64_t>(duration.count(), 0));
  if (ns >= 1'000'000'000) return with_fraction(ns / 1'000'000'000, ns % 1'000'000'000, 9, "s");
  if (ns >= 1'000'000) return with_fraction(ns / 1'000'000, ns % 1'000'000, 6, "ms");
  if (ns >= 1'000) return with_fraction(ns / 1'000, ns % 1'000, 3, "µs");
  return std::to_string(ns) + "ns";
}

namespace {
// The window asks for its next frame only from the end of this request
// (when something is left to do), never from inside it.
class HandlingScope {
 public:
  HandlingScope(const WeakApp& weak, window::AnyWindowHandle handle) : m_weak(weak), m_handle(handle) {
    (void)m_weak.update_window(m_handle, [](window::Window& window, App&) { window.begin_frame_request(); });
  }
  ~HandlingScope() {
    (void)m_weak.update_window(m_handle, [](window::Window& window, App&) { window.end_frame_request(); });
  }
  HandlingScope(const HandlingScope&) = delete;
  HandlingScope& operator=(const HandlingScope&) = delete;

 private:
  // Held by reference, so the scope must not outlive the weak handle passed to handle().
  const WeakApp& m_weak;
  window::AnyWindowHandle m_handle;
};
}  // namespace

void handle(const WeakApp& weak, window::AnyWindowHandle handle, bool require_presentation, bool force_render) {
  using window::Window;
  // Declared first and so destroyed last: the request ends after the completion step below, and
  // also when the throttle returns early.
  const HandlingScope scope(weak, handle);
  // 1. The throttle question; a window or application that is gone ends
  // the request quietly.
  auto throttle = weak.update_window(handle, [](Window& window, App&) {
    // A window without a platform window reports 0, which is below the threshold of 2 and so is
    // not throttled.
    return window.platform_window() ? window.platform_window()->frame_throttle() : std::uint8_t {0};
  });
  if (throttle.is_error()) return;
  // 2. At most one frame per 16.667 ms when throttled.
  if (throttle.value() >= 2) {
    auto skip = weak.update_window(handle, [](Window& window, App& app) {
      const auto now = app.background_executor().now();
      auto previous = std::exchange(window.last_frame_time(), now);
      // The first request finds no previous time and passes.
      return previous && now - *previous < kThrottle;
    });
    if (skip.is_error() || skip.value()) return;
  }
  // 3. This frame's callbacks, each once; those they register wait for the
  // next request.
  std::vector<Window::FrameCallback> callbacks;
  (void)weak.update_window(handle, [&](Window& window, App&) { callbacks = window.take_next_frame_callbacks(); });
  if (!callbacks.empty()) {
    auto ran = weak.update_window(handle, [&](Window& window, App& app) {
      // The exchange empties the slot before the call, so a callback and what it captured are
      // destroyed as soon as it has run.
      for (auto& callback : callbacks) std::exchange(callback, {})(window, app);
    });
    if (ran.is_error()) XLOG_ERROR(kTarget, "{}", ran.error().display());
  }
  // 4. Draw and present, present only, or nothing.
  enum class Step : std::uint8_t { Nothing, Present, Draw };
  auto decided = weak.update_window(handle, [&](Window& window, App& app) {
    const bool dirty = force_render || window.invalidator().is_dirty();
    // Presentation is owed here, so a clean window shows its last drawing again rather than doing
    // nothing.
    if (require_presentation || window.needs_present()) return dirty ? Step::Draw : Step::Present;
    if (window.is_window_active()) {
      if (dirty) return Step::Draw;
      // A clean, active window still presents while input arrives at a high rate; a clean,
      // inactive one does nothing.
      return window.input_rate().is_high_rate(app.background_executor().now()) ? Step::Present : Step::Nothing;
    }
    return dirty ? Step::Draw : Step::Nothing;
  });
  const Step step = decided.is_error() ? Step::Nothing : decided.value();
  if (step == Step::Draw) {
    const auto start = std::chrono::steady_clock::now();
    (void)weak.update_window(handle, [](Window& window, App& app) {
      window.draw(app);
      window.present();
      // Cleared only after presenting; handles to the frame's element values must not be used past
      // this point.
      app.element_arena().clear();
    });
    if (profiling()) {
      // The measured time covers the whole window update, not just the drawing.
      const auto line = "frame duration: " + duration_debug(std::chrono::steady_clock::now() - start) + "\n";
      std::fputs(line.c_str(), stderr);
    }
  } else if (step == Step::Present) {
    (void)weak.update_window(handle, [](Window& window, App&) { window.present(); });
  }
  // 5. The platform hears that the frame is complete, whatever was done.
  (void)weak.update_window(handle, [](Window& window, App&) {
    if (window.platform_window()) window.platform_window()->completed_frame();
  });
}

}  // namespace loom::app::frame_request
