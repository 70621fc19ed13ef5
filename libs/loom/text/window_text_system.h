#pragma once
// WindowTextSystem: one window's view of text: the platform text system, the
// window's line cache and glyph tiles, and the application's shared
// TextSystem.

#include <memory>
#include <utility>

#include "loom/text/glyph_tile_cache.h"
#include "loom/text/line_box_state_cache.h"
#include "loom/text/text_system.h"

namespace loom::text {

class WindowTextSystem {
 public:
  explicit WindowTextSystem(std::shared_ptr<TextSystem> text_system)
      : m_platform(text_system->platform()), m_line_cache(m_platform), m_text_system(std::move(text_system)) {}

  PlatformTextSystem& platform() { return *m_platform; }
  LineBoxStateCache& line_cache() { return m_line_cache; }
  TextSystem& text_system() { return *m_text_system; }
  GlyphTileCache& glyph_tiles() { return m_glyph_tiles; }
  const std::shared_ptr<TextSystem>& shared_text_system() const { return m_text_system; }

 private:
  std::shared_ptr<PlatformTextSystem> m_platform;
  LineBoxStateCache m_line_cache;
  std::shared_ptr<TextSystem> m_text_system;
  GlyphTileCache m_glyph_tiles;
};

}  // namespace loom::text
