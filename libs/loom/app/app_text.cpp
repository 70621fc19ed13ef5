// The application's text front, made on first use so that programs and
// tests without text pay nothing.

#include "loom/app/app.h"
#include "loom/platform/platform.h"
#include "loom/text/text_system.h"

namespace loom::app {

std::shared_ptr<text::TextSystem> App::text_system() {
  if (!m_text_system) {
    auto platform = m_platform->text_system();
    if (!platform) return nullptr;
    m_text_system = std::make_shared<text::TextSystem>(std::move(platform), text::TextSystem::default_fallbacks());
  }
  return m_text_system;
}

}  // namespace loom::app
