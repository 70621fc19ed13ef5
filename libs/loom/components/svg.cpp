/*
 * Turns an SVG document into a tinted sprite. Layout and prepaint go through the shared
 * interactivity code, and paint hands over to paint_svg, which picks the source, builds the
 * transform and asks the window's atlas for a tile. The atlas gets a callback around svg_raster
 * for building the tile, keyed by path and raster size. A missing asset, a file still loading or a
 * window without an atlas draws nothing, while load and render errors are logged.
 */
#include "loom/components/svg.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "loom/app/app.h"
#include "loom/asset/poll_asset.h"
#include "loom/asset/svg_file_asset.h"
#include "loom/svg/svg_renderer.h"
#include "xlog/xlog.h"
#include "xstd/panic.h"

namespace loom::components {

namespace {
constexpr std::string_view kSvgTarget = "loom::components::svg";
}

// Casting a float outside the integer's range is undefined behaviour, so both ends are tested
// before the cast. 2147483647.0f is not representable and rounds to 2147483648.0f, which makes >=
// the exact test for values that don't fit.
std::int32_t saturating_ceil(float value) {
  if (std::isnan(value)) return 0;
  const float up = std::ceil(value);
  if (up >= 2147483647.0f) return std::numeric_limits<std::int32_t>::max();
  if (up <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(up);
}

platform::AtlasKey svg_atlas_key(std::string_view path, std::int32_t width, std::int32_t height) {
  // The path goes last, so that no path can imitate another key.
  return {platform::AtlasKey::Kind::Svg, platform::AtlasTextureKind::Monochrome,
          fmt::format("{}x{}:{}", width, height, path)};
}

// Given bytes win over the path, which is then not loaded. A missing asset source or asset yields
// an empty optional rather than an error, so paint_svg can skip it silently; load and render
// failures return early through TRY.
xstd::Result<std::optional<platform::AtlasPixels>> svg_raster(const svg::SvgRenderer& renderer, std::string_view path,
                                                              std::int32_t width, std::int32_t height,
                                                              std::optional<std::span<const std::uint8_t>> bytes) {
  // The height is only checked here and used in the atlas key; the raster's real height comes from
  // the pixmap.
  if (width == 0 || height == 0) return xstd::Error("can't render at a zero size");
  auto render = [&](std::span<const std::uint8_t> document) -> xstd::Result<std::optional<platform::AtlasPixels>> {
    // The document's width becomes the raster width; its height follows
    // the document's own aspect ratio.
    auto pixmap = TRY(renderer.render(document, svg::RenderSize::target_width(width)));
    platform::AtlasPixels pixels;
    pixels.size = {geometry::DevicePixels(std::int32_t(pixmap.width)), geometry::DevicePixels(std::int32_t(pixmap.height))};
    pixels.bytes.resize(std::size_t(pixmap.width) * pixmap.height);
    // Each source pixel takes four bytes with alpha last, so pixel 2 reads byte 11. The colour is
    // dropped because the sprite supplies its own.
    for (std::size_t i = 0; i < pixels.bytes.size(); ++i) pixels.bytes[i] = pixmap.data[i * 4 + 3];
    return std::optional(std::move(pixels));
  };
  if (bytes) return render(*bytes);
  const auto& assets = renderer.asset_source();
  if (!assets) return std::optional<platform::AtlasPixels>();
  auto loaded = TRY(assets->load(path));
  if (!loaded) return std::optional<platform::AtlasPixels>();
  return render(loaded->bytes);
}

std::pair<element::LayoutId, Svg::RequestLayoutState> Svg::request_layout(const std::optional<GlobalElementId>& id,
                                                                          Window& window, app::App& app) {
  auto layout_id = interactivity.request_layout(
      id, window, app, [](const style::Style& style, Window& w, app::App& a) { return w.request_layout(style, {}, a); });
  return {layout_id, {}};
}

Svg::PrepaintState Svg::prepaint(const std::optional<GlobalElementId>& id, Bounds<Pixels> bounds, RequestLayoutState&,
                                 Window& window, app::App& app) {
  PrepaintState out;
  out.hitbox = interactivity.prepaint(id, bounds, bounds.size, window, app,
                                      [](const style::Style&, Point<Pixels>, const std::optional<Hitbox>&, Window&,
                                         app::App&) {});
  return out;
}

void Svg::paint(const std::optional<GlobalElementId>& id, Bounds<Pixels> bounds, RequestLayoutState&,
                PrepaintState& prepaint, Window& window, app::App& app) {
  interactivity.paint(id, bounds, prepaint.hitbox, window, app,
                      [&](const style::Style&, Window& w, app::App& a) { paint_svg(bounds, w, a); });
}

void Svg::paint_svg(Bounds<Pixels> bounds, Window& window, app::App& app) {
  const color::Hsla color = window.text_style().color;
  asset::SharedBytes file;
  xstd::SharedString key_path;
  if (path) {
    key_path = *path;
  } else if (external_path) {
    // Only external files are polled here; an asset path leaves `file` empty and is loaded later,
    // inside the atlas callback.
    auto polled = asset::poll_asset<asset::SvgFileAsset>(window, *external_path, app);
    if (!polled) return;  // the view is notified when the file arrives
    if (polled->is_error()) {
      XLOG_ERROR(kSvgTarget, "{}", polled->error().display_chain());
      return;
    }
    file = polled->value();
    key_path = *external_path;
  } else {
    return;
  }

  const float s = window.scale_factor();
  scene::Transformation transform = scene::Transformation::identity();
  if (transformation) {
    const float cx = bounds.origin.x.value + bounds.size.width.value * 0.5f;
    const float cy = bounds.origin.y.value + bounds.size.height.value * 0.5f;
    // The last step moves the element's centre to the origin, so that scale and rotation turn
    // about it, and the first moves it back with the extra translation added. Offsets are
    // multiplied by the scale factor because the sprite is placed in device pixels.
    transform = transform.translate((transformation->translate.x + cx) * s, (transformation->translate.y + cy) * s)
                    .rotate(transformation->rotate)
                    .scale(transformation->scale.x, transformation->scale.y)
                    .translate(-cx * s, -cy * s);
  }
  // The window's own transformation is composed around the element's, so the element's applies
  // first.
  transform = window.transformation().compose(transform);

  // Twice the device size: an element 16 wide at scale factor 1.5 gives a raster 48 wide.
  const std::int32_t width = saturating_ceil(2.0f * bounds.size.width.value * s);
  const std::int32_t height = saturating_ceil(2.0f * bounds.size.height.value * s);
  auto atlas = window.sprite_atlas();
  if (!atlas) return;
  // The callback captures by value, including the handle to the file's bytes, so it doesn't depend
  // on this function's locals.
  auto tile = atlas->get_or_insert_with(
      svg_atlas_key(key_path.view(), width, height),
      [renderer = app.svg_renderer(), key_path, width, height, file]() {
        std::optional<std::span<const std::uint8_t>> bytes;
        if (file) bytes = std::span<const std::uint8_t>(*file);
        return svg_raster(renderer, key_path.view(), width, height, bytes);
      });
  if (tile.is_error()) {
    XLOG_ERROR(kSvgTarget, "{}", tile.error().display_chain());
    return;
  }
  if (!tile.value()) return;
  const scene::AtlasTile& t = *tile.value();
  scene::MonochromeSprite sprite;
  // Half the tile's size is its drawn size, hence a quarter of it is the distance from centre to
  // edge. A 48 by 24 tile in a 16 by 16 element at scale 1.5 is drawn 24 by 12, starting 6 device
  // pixels below the element's top. Rounding the origin keeps the sprite on whole pixels.
  sprite.bounds = {{Pixels(std::round(bounds.origin.x.value * s + bounds.size.width.value * s * 0.5f - float(t.width) * 0.25f)),
                    Pixels(std::round(bounds.origin.y.value * s + bounds.size.height.value * s * 0.5f - float(t.height) * 0.25f))},
                   {Pixels(std::ceil(float(t.width) * 0.5f)), Pixels(std::ceil(float(t.height) * 0.5f))}};
  sprite.content_mask = window.content_mask().scale(s);
  sprite.color = color.with_opacity(std::clamp(window.element_opacity(), 0.0f, 1.0f));
  sprite.tile = t;
  sprite.transformation = transform;
  window.insert_primitive(sprite);
}

}  // namespace loom::components
