#pragma once
// FtTextSystem: the platform text system on Linux. Fonts come from
// fontconfig (the system's families) and from font data the application
// adds, searched first; HarfBuzz shapes lines run by run, with fallback
// faces for characters a font lacks; FreeType rasterises glyphs as
// grayscale or subpixel coverage, and colour glyphs (emoji) as pixels.
//
//   auto text_system = TRY(FtTextSystem::create());
//   auto id = TRY(text_system->font_id(loom::text::Font {.family = ".SystemUIFont"}));
//
// Shared by every window and safe to call from any thread: the font state
// sits behind one reader-writer lock, and each face's FreeType state behind
// a lock of its own, so glyphs of one face rasterise one at a time.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "loom/text/platform_text_system.h"
#include "xstd/result.h"

namespace loom_linux::text {

struct FtTextSystemOptions {
  // A fontconfig configuration file to use instead of the system's; its
  // fonts are scanned when the text system is made (tests pin their fonts
  // with it).
  std::optional<std::string> fontconfig_file;
};

class FtTextSystem final : public loom::text::PlatformTextSystem {
 public:
  static xstd::Result<std::shared_ptr<FtTextSystem>> create(FtTextSystemOptions options = {});
  ~FtTextSystem() override;
  FtTextSystem(const FtTextSystem&) = delete;
  FtTextSystem& operator=(const FtTextSystem&) = delete;

  // Data added before (the same bytes) is skipped: each source of fonts
  // registers its list, and a list two sources share is read once.
  xstd::Result<void> add_fonts(std::vector<loom::text::FontData> fonts) override;
  // How many font data are registered.
  std::size_t added_font_data();
  std::vector<std::string> all_font_names() override;
  xstd::Result<loom::text::FontId> font_id(const loom::text::Font& font) override;
  loom::text::FontMetrics font_metrics(loom::text::FontId font_id) override;
  xstd::Result<loom::geometry::Bounds<float>> typographic_bounds(loom::text::FontId font_id,
                                                                 loom::text::GlyphId glyph_id) override;
  xstd::Result<loom::geometry::Size<float>> advance(loom::text::FontId font_id, loom::text::GlyphId glyph_id) override;
  std::optional<loom::text::GlyphId> glyph_for_char(loom::text::FontId font_id, char32_t character) override;
  xstd::Result<loom::geometry::Bounds<loom::geometry::DevicePixels>> glyph_raster_bounds(
      const loom::text::RenderGlyphParams& params) override;
  xstd::Result<loom::text::RasterizedGlyph> rasterize_glyph(
      const loom::text::RenderGlyphParams& params, loom::geometry::Bounds<loom::geometry::DevicePixels> raster_bounds) override;
  loom::text::TextRenderingMode rendering_mode(loom::text::FontId font_id, float font_size) override;
  loom::text::Line layout_line(std::string_view text, std::span<const loom::text::LineLayoutRun> runs) override;

  // The family ".SystemUIFont" stands for: fontconfig's sans-serif.
  const std::string& ui_font_family() const;
  // The family of the face behind an id (after aliases).
  std::string family_of(loom::text::FontId font_id);
  // Where the face behind an id comes from: "file#index", or
  // "memory:N#index" for the Nth added font data.
  std::string face_key(loom::text::FontId font_id);
  // How many distinct faces the font list holds; fonts resolved to the same
  // face share it.
  std::size_t face_count();

  struct State;

 private:
  explicit FtTextSystem(std::unique_ptr<State> state);
  std::unique_ptr<State> m_state;
};

// The family looked up for a requested one.
std::string_view resolve_family_alias(std::string_view family, std::string_view ui_font_family);

}  // namespace loom_linux::text
