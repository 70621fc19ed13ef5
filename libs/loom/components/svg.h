#pragma once
// Svg: an icon or other vector graphic, read from the app's assets by asset
// path or from a file by filesystem path, rasterised by the app's
// SvgRenderer to an alpha mask at twice the device resolution, kept in the
// window's sprite atlas and drawn as a monochrome sprite tinted with the
// current text colour, centred in the element. It has no size of its own:
// the style lays it out.
//
//   auto icon = components::svg()
//                   .with_path("icons/lucide/chevron-down.svg")
//                   .style([](StyleRefinement& s) { s.size = {px(16), px(16)}; })
//                   .into_element();

#include <optional>
#include <span>
#include <utility>

#include "loom/components/interactivity.h"
#include "loom/element/drawable.h"
#include "loom/platform/atlas.h"
#include "xstd/shared_string.h"

namespace loom::svg {
class SvgRenderer;
}

namespace loom::components {

// Scale, then rotation (radians), then translation (logical pixels), all
// about the element's centre.
struct SvgTransformation {
  geometry::Point<float> scale { 1.0f, 1.0f };
  geometry::Point<float> translate { 0.0f, 0.0f };
  float rotate { 0.0f };
};

class Svg {
 public:
  struct RequestLayoutState {};
  struct PrepaintState {
    std::optional<Hitbox> hitbox;
  };

  Interactivity interactivity;
  std::optional<xstd::SharedString> path;
  std::optional<xstd::SharedString> external_path;
  std::optional<SvgTransformation> transformation;

  std::optional<element::ElementId> id() const { return interactivity.element_id; }
  std::pair<element::LayoutId, RequestLayoutState> request_layout(const std::optional<GlobalElementId>& id,
                                                                  Window& window, app::App& app);
  PrepaintState prepaint(const std::optional<GlobalElementId>& id, Bounds<Pixels> bounds, RequestLayoutState& state,
                         Window& window, app::App& app);
  void paint(const std::optional<GlobalElementId>& id, Bounds<Pixels> bounds, RequestLayoutState& state,
             PrepaintState& prepaint, Window& window, app::App& app);

  // ---- Builders
  Svg&& with_id(element::ElementId id) && {
    interactivity.element_id = std::move(id);
    return std::move(*this);
  }
  // An asset path; it wins over an external path.
  Svg&& with_path(xstd::SharedString asset_path) && {
    path = std::move(asset_path);
    return std::move(*this);
  }
  Svg&& with_external_path(xstd::SharedString file_path) && {
    external_path = std::move(file_path);
    return std::move(*this);
  }
  Svg&& with_transformation(SvgTransformation t) && {
    transformation = t;
    return std::move(*this);
  }
  template <class F>
  Svg&& style(F&& f) && {
    f(*interactivity.base_style);
    return std::move(*this);
  }
  element::AnyElement into_element() && { return element::make_element(std::move(*this)); }

 private:
  void paint_svg(Bounds<Pixels> bounds, Window& window, app::App& app);
};

inline Svg svg() { return Svg {}; }

// The sprite-atlas key of an SVG at a raster size in device pixels; asset
// and file paths share the key space.
platform::AtlasKey svg_atlas_key(std::string_view path, std::int32_t width, std::int32_t height);

// The atlas build callback of an SVG: the asset at `path` (or `bytes`, the
// contents of an external file) rendered to `width` device pixels, its
// alpha alone, one byte per pixel. Nothing for a missing asset.
xstd::Result<std::optional<platform::AtlasPixels>> svg_raster(const svg::SvgRenderer& renderer, std::string_view path,
                                                              std::int32_t width, std::int32_t height,
                                                              std::optional<std::span<const std::uint8_t>> bytes);

// ceil(value), saturated to a signed 32-bit integer; not-a-number gives 0.
std::int32_t saturating_ceil(float value);

}  // namespace loom::components
