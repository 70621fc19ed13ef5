/*
 * Plain value types that describe one box or one pane of glass to paint. A caller starts from the
 * defaults, sets what differs, as fill does, and hands the result on.
 */
#pragma once
// The requests of the window's box painters, in logical pixels.

#include <optional>

#include "loom/geometry/geometry.h"
#include "loom/style/background.h"
#include "loom/style/style.h"

namespace loom::window {

struct PaintQuad {
  style::BorderStyle border_style { style::BorderStyle::Solid };
  style::Background background {};
  color::Hsla border_color {};
  geometry::Edges<geometry::Pixels> border_widths {};
  geometry::Bounds<geometry::Pixels> bounds {};
  geometry::Corners<geometry::Pixels> corner_radii {};
  float corner_superellipse { 0 };
};

// A filled box without border.
inline PaintQuad fill(const geometry::Bounds<geometry::Pixels>& bounds, color::Hsla color) {
  PaintQuad q;
  // Fields not set here keep the defaults of PaintQuad.
  q.background = style::Background::solid(color);
  q.bounds = bounds;
  return q;
}

// The type starts as Liquid while liquid_style starts empty, so code reading a request has to
// expect that pair.
struct GlassRequest {
  style::GlassType glass_type { style::GlassType::Liquid };
  std::optional<style::LiquidGlassStyle> liquid_style;
  geometry::Bounds<geometry::Pixels> bounds {};
  geometry::Corners<geometry::Pixels> corner_radii {};
  color::Hsla tint {};
  float blur { 5.0f };
  float saturation { 1.0f };
  float brightness { 1.0f };
  float noise_amount { 0.0f };
  float light_angle { 2.3561945f };
  float corner_superellipse { 0 };
  float background_zoom { 1.0f };
};

}  // namespace loom::window
