#pragma once
// SvgRenderer: parses SVG documents with librsvg and rasterises them into
// premultiplied R, G, B, A pixmaps. Documents are read from memory with no
// base file, so they cannot pull in other files or URLs. Text inside them
// is set by Pango on a font configuration of the renderer's own: the
// system's fonts (or a pinned configuration file), plus the two built-in
// fonts read through the asset source, with generic families that no face
// serves mapped to the built-in ones; that configuration is built the
// first time a document with text is drawn. Cloning shares everything;
// usable from any thread.
//
//   svg::SvgRenderer renderer(app.asset_source());
//   auto pixmap = TRY(renderer.render(bytes, svg::RenderSize::width(48)));

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "loom/asset/asset_source.h"
#include "xstd/result.h"

namespace loom::svg {

// 8-bit R, G, B, A with premultiplied alpha, rows top to bottom, no gaps.
struct Pixmap {
  std::uint32_t width { 0 };
  std::uint32_t height { 0 };
  std::vector<std::uint8_t> data;
};

// How large to render: a target width in device pixels (the height follows
// the document's aspect ratio), or a scale factor of the document's size.
struct RenderSize {
  enum class Kind : std::uint8_t { Width = 0, ScaleFactor = 1 };
  Kind kind { Kind::ScaleFactor };
  std::int32_t width { 0 };
  float scale { 1.0f };
  static RenderSize target_width(std::int32_t width) { return {Kind::Width, width, 1.0f}; }
  static RenderSize scale_factor(float scale) { return {Kind::ScaleFactor, 0, scale}; }
};

struct SvgRendererOptions {
  // A fontconfig file to build the font database from in place of the
  // system's configuration (tests pin their fonts this way).
  std::optional<std::string> fontconfig_file;
};

// The built-in font paths, in the order they are added.
inline constexpr std::string_view kBuiltinFontPaths[] = {"fonts/ibm-plex-sans/IBMPlexSans-Regular.ttf",
                                                         "fonts/lilex/Lilex-Regular.ttf"};

class SvgRenderer {
 public:
  explicit SvgRenderer(std::shared_ptr<const asset::AssetSource> assets, SvgRendererOptions options = {});

  // Parse errors come back with librsvg's message; a document without a
  // usable size is "SVG has an invalid size"; a pixmap with a zero side, or
  // too large to allocate, is its own error.
  xstd::Result<Pixmap> render(std::span<const std::uint8_t> bytes, RenderSize size) const;

  const std::shared_ptr<const asset::AssetSource>& asset_source() const;
  // The family the renderer's font database sets text of `family` in, at
  // weight 400, upright; none when it has no faces at all.
  std::optional<std::string> matched_family(std::string_view family) const;
  // The generic families that no face served, remapped to built-in fonts.
  std::vector<std::string> remapped_generic_families() const;

  struct State;

 private:
  std::shared_ptr<State> m_state;
};

}  // namespace loom::svg
