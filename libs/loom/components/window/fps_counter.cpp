/*
 * Measures and draws the frame rate. A render takes a sample if the shared flag was raised, drops
 * samples older than a second and derives the rate; unless refresh is turned off, it then books a
 * callback that raises the flag and asks for another render, which closes the loop.
 */
#include "loom/components/window/fps_counter.h"

#include <chrono>
#include <cstdlib>

#include <fmt/format.h>

#include "loom/app/app.h"
#include "loom/components/div.h"
#include "loom/components/empty.h"
#include "xstd/string_utf.h"

namespace loom::components {

namespace {
bool env_set(const char* name) {
  const char* value = std::getenv(name);
  return value && xstd::string_utf::is_valid_utf8(value);
}
}  // namespace

FpsSettings FpsSettings::from_environment() {
  static const FpsSettings settings = [] {
    FpsSettings s;
    const bool fps = env_set("LOOM_DEBUG_FPS");
    s.no_refresh = env_set("LOOM_DEBUG_FPS_NO_REFRESH");
    // Asking for no refresh is enough to show the counter by itself.
    s.show = fps || s.no_refresh;
    return s;
  }();
  return settings;
}

float FpsCounter::sample(platform::Instant now) {
  // The exchange clears the flag, so several renders in the same frame add one sample. The flag
  // starts out true, which lets the first render count.
  if (m_frame_flag->exchange(false)) m_samples.push_back(now);
  auto seconds = [](platform::Instant::duration d) { return std::chrono::duration<double>(d).count(); };
  while (!m_samples.empty() && seconds(now - m_samples.front()) > 1.0) m_samples.pop_front();
  if (m_samples.size() >= 2) {
    const double elapsed = seconds(now - m_samples.front());
    // Samples bound intervals, so the count is one less: 31 samples with the oldest 0.5 s back
    // give 30 / 0.5 = 60. With fewer than two samples the last rate stays.
    if (elapsed > 0) m_fps = static_cast<double>(m_samples.size() - 1) / elapsed;
  }
  // Alternates between red (0) and blue (2/3) on successive renders, which makes redraws visible.
  const float hue = m_blink ? 2.0f / 3.0f : 0.0f;
  m_blink = !m_blink;
  return hue;
}

std::string FpsCounter::label() const { return fmt::format("{:.2f} fps", m_fps); }

element::AnyElement FpsCounter::render(window::Window& window, app::App& app) {
  if (!m_settings.show) return empty();
  const float hue = sample(app.background_executor().now());
  if (!m_settings.no_refresh) {
    // Keeps the window drawing: the next frame marks a sample and renders
    // the counter again.
    auto view = window.current_view_if_any();
    // The callback holds the flag by shared pointer and not `this`, so it may outlive the counter.
    window.on_next_frame([flag = m_frame_flag, view](window::Window& w, app::App& a) {
      flag->store(true);
      if (view) {
        a.notify(*view);
      } else {
        w.request_redraw();
      }
    });
  }
  Div overlay = div().style([hue](style::StyleRefinement& s) {
    s.position = style::Position::Absolute;
    s.inset.bottom = geometry::Length(geometry::FixedLength::rems(0));
    s.inset.left = geometry::Length(geometry::FixedLength::rems(0));
    s.padding.top = geometry::DefiniteLength(geometry::FixedLength::rems(0.25f));
    s.padding.bottom = geometry::DefiniteLength(geometry::FixedLength::rems(0.25f));
    s.padding.left = geometry::DefiniteLength(geometry::FixedLength::rems(0.5f));
    s.padding.right = geometry::DefiniteLength(geometry::FixedLength::rems(0.5f));
    s.background = style::Background::solid(color::Hsla {hue, 1.0f, 0.5f, 0.5f});
    s.text.color = color::Hsla {0, 0, 1, 1};
  });
  if (m_text) overlay.children.push_back(m_text(label()));
  return std::move(overlay).into_element();
}

}  // namespace loom::components
