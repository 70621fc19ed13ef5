#include "loom/window/window.h"

#include "loom/app/app.h"

namespace loom::window {

Window::Window(AnyWindowHandle handle) : m_handle(handle) {}

Window::~Window() = default;

void Window::request_redraw() {
  if (m_invalidator.frame_phase() == FramePhase::Idle) {
    m_refreshing = true;
    m_invalidator.set_dirty(true);
  }
}

void Window::draw(app::App& app) {
  m_invalidator.set_dirty(false);
  (void)m_invalidator.take_notified_entities();
  app.entities().clear_accessed();
  m_invalidator.set_frame_phase(FramePhase::Paint);
  if (m_renderer) {
    auto renderer = std::move(m_renderer);
    renderer(*this, app);
    if (!m_renderer) m_renderer = std::move(renderer);
  }
  m_invalidator.set_frame_phase(FramePhase::Idle);
  ++m_draw_count;
  app.update_rendered_entities(*this, app.entities().take_accessed());
  m_refreshing = false;
}

}  // namespace loom::window
