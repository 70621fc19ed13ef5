#pragma once
// FpsCounter: the frame-rate overlay in a window's bottom-left corner, shown
// when LOOM_DEBUG_FPS or LOOM_DEBUG_FPS_NO_REFRESH is set. It keeps the
// frames of the last second and, unless told not to, keeps the window
// drawing every frame so that the rate is the window's real one.

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "loom/element/any_element.h"
#include "loom/platform/dispatcher.h"

namespace loom::components {

struct FpsSettings {
  bool show { false };
  bool no_refresh { false };
  // Read from the environment once per process; a variable counts when it
  // exists and is valid UTF-8, whatever its value.
  static FpsSettings from_environment();
};

class FpsCounter {
 public:
  // Turns the label ("59.94 fps") into the overlay's text element.
  using TextChild = std::function<element::AnyElement(const std::string&)>;

  explicit FpsCounter(FpsSettings settings = FpsSettings::from_environment(), TextChild text = {})
      : m_settings(settings), m_text(std::move(text)) {}

  // The empty element while hidden, else the overlay.
  element::AnyElement render(window::Window& window, app::App& app);

  // One render's bookkeeping at `now`: samples, rate, blink. Returns the hue.
  float sample(platform::Instant now);
  double fps() const { return m_fps; }
  std::size_t sample_count() const { return m_samples.size(); }
  std::string label() const;
  const std::shared_ptr<std::atomic<bool>>& frame_flag() const { return m_frame_flag; }

 private:
  FpsSettings m_settings;
  TextChild m_text;
  std::deque<platform::Instant> m_samples;
  std::shared_ptr<std::atomic<bool>> m_frame_flag = std::make_shared<std::atomic<bool>>(true);
  double m_fps { 0.0 };
  bool m_blink { false };
};

}  // namespace loom::components
