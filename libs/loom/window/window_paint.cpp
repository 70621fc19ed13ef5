// The window's painting state and box painters, hitboxes, cursor requests
// and tooltip requests of the next frame.

#include <algorithm>
#include <string>

#include "loom/window/window.h"
#include "xstd/total_order.h"

namespace loom::window {

namespace {
using geometry::Bounds;
using geometry::Pixels;

// Brings an opacity into 0..1: -0.5 gives 0 and 1.7 gives 1. The test is a negated `>` because
// comparisons with NaN are false, so `opacity <= 0` would let NaN through.
float clamp_opacity(float opacity) {
  // NOTE: NaN counts as fully transparent rather than reaching the GPU.
  if (!(opacity > 0)) return 0;
  return std::min(opacity, 1.0f);
}
}  // namespace

// The top entry alone counts; it is not intersected here with those below it. The result is in
// logical pixels, so painters scale it themselves.
scene::ContentMask Window::content_mask() const {
  if (!m_content_mask_stack.empty()) return m_content_mask_stack.back();
  return scene::ContentMask::from_bounds({{}, m_viewport_size});
}

// Resolved from the whole refinement stack at each call, with nothing cached; `line_height`
// repeats that work.
style::TextStyle Window::text_style() const { return style::TextStyle::from_refinements(m_text_style_stack); }

Pixels Window::line_height() const { return text_style().resolved_line_height(rem_base_size()); }

// Null while there is no platform window, so callers must check.
std::shared_ptr<platform::PlatformAtlas> Window::sprite_atlas() const {
  return m_platform_window ? m_platform_window->sprite_atlas() : nullptr;
}

// Lengths are scaled to device pixels here, the mask by the same factor as the bounds. The
// transformation is passed on as it is, since its stack already holds device pixels.
void Window::paint_quad(const PaintQuad& q) {
  const float s = m_scale_factor;
  const float opacity = clamp_opacity(m_element_opacity);
  scene::Quad quad;
  quad.border_style = static_cast<std::uint32_t>(q.border_style);
  quad.bounds = q.bounds.scale(s);
  quad.content_mask = content_mask().scale(s);
  quad.fill = q.background.with_opacity(opacity);
  quad.border_color = q.border_color.with_opacity(opacity);
  quad.corner_radii = q.corner_radii.scale(s);
  quad.border_widths = q.border_widths.scale(s);
  quad.corner_superellipse = q.corner_superellipse;
  quad.transformation = transformation();
  m_next_frame.scene.insert_primitive(std::move(quad));
}

void Window::paint_path(const scene::Path& path, const style::Background& background) {
  paint_path(path, background, {});
}

// The offset moves the path but not the mask, which stays where the surrounding content put it.
void Window::paint_path(const scene::Path& path, const style::Background& background, geometry::Point<Pixels> offset) {
  scene::Path scaled = path.scale(m_scale_factor, offset);
  scaled.content_mask = content_mask().scale(m_scale_factor);
  scaled.fill = background.with_opacity(clamp_opacity(m_element_opacity));
  m_next_frame.scene.insert_primitive(std::move(scaled));
}

// Walks the list backwards, so the first shadow is inserted last. The mask and the transformation
// are the same for the whole list and are taken once.
void Window::paint_box_shadows(const Bounds<Pixels>& bounds, const geometry::Corners<Pixels>& radii,
                               const std::vector<style::BoxShadow>& shadows, float corner_superellipse) {
  const float s = m_scale_factor;
  const float opacity = clamp_opacity(m_element_opacity);
  const auto mask = content_mask().scale(s);
  const auto transform = transformation();
  // Keeps a radius from going negative: 4 with a spread of -6 gives 0.
  auto grow = [](Pixels r, Pixels d) { return Pixels(xstd::total_max((r + d).value, 0.0f)); };
  for (auto it = shadows.rbegin(); it != shadows.rend(); ++it) {
    const style::BoxShadow& shadow = *it;
    Bounds<Pixels> rect {bounds.origin + shadow.offset, bounds.size};
    geometry::Corners<Pixels> r = radii;
    Pixels d = shadow.spread_radius;
    if (d.value != 0) {
      // An outer spread enlarges the rectangle and an inset one shrinks it. With a spread of 3, a
      // 100 by 40 box gives 106 by 46 with its origin moved by -3, or 94 by 34 with it moved by +3
      // when inset.
      Pixels signed_d = shadow.inset ? -d : d;
      rect.origin = rect.origin - geometry::Point<Pixels> {signed_d, signed_d};
      rect.size = {rect.size.width + signed_d * 2.0f, rect.size.height + signed_d * 2.0f};
      r = {grow(r.top_left, signed_d), grow(r.top_right, signed_d), grow(r.bottom_right, signed_d),
           grow(r.bottom_left, signed_d)};
    }
    scene::Shadow out;
    out.inset = shadow.inset ? 1 : 0;
    out.blur_radius = shadow.blur_radius.value * s;
    // The element's own box goes along without offset or spread, next to the shadow's rectangle.
    out.element_bounds = bounds.scale(s);
    out.element_corner_radii = radii.scale(s);
    out.bounds = rect.scale(s);
    out.corner_radii = r.scale(s);
    out.content_mask = mask;
    out.color = shadow.color.with_opacity(opacity);
    out.corner_superellipse = corner_superellipse;
    out.transformation = transform;
    m_next_frame.scene.insert_primitive(std::move(out));
  }
}

void Window::paint_glass(const GlassRequest& g) {
  const float s = m_scale_factor;
  const style::LiquidGlassStyle liquid = g.liquid_style.value_or(style::LiquidGlassStyle {});
  scene::Glass glass;
  glass.glass_type = static_cast<std::uint32_t>(g.glass_type);
  glass.bounds = g.bounds.scale(s);
  glass.content_mask = content_mask().scale(s);
  glass.corner_radii = g.corner_radii.scale(s);
  // Copied from the mask already scaled above, so it must come after it.
  glass.clip_bounds = glass.content_mask.bounds;
  glass.tint_color = g.tint;
  glass.blur_radius = s * g.blur * liquid.blur_multiplier;
  glass.saturation = g.saturation * liquid.saturation_multiplier;
  glass.brightness = g.brightness * liquid.bright_multiplier;
  glass.noise_amount = g.noise_amount;
  glass.light_angle = g.light_angle;
  glass.tint_opacity = liquid.tint_opacity;
  glass.chromatic_aberration = liquid.chromatic_aberration;
  float smaller = xstd::total_min(g.bounds.size.width.value * s, g.bounds.size.height.value * s);
  // A fifth of the shorter side in device pixels, at most 25. A 100 by 40 box gives 8 at scale 1;
  // 200 by 80 at scale 2 would give 32 and is held at 25. The multiplier comes after the cap, so
  // the result can still pass 25.
  glass.thickness_px = xstd::total_min(0.2f * smaller, 25.0f) * liquid.thickness_multiplier;
  glass.refractive_index = liquid.refractive_index;
  glass.light_intensity = liquid.light_intensity;
  glass.outline_intensity = liquid.outline_intensity;
  glass.ambient_strength = liquid.ambient_strength;
  glass.white_overlay = liquid.white_overlay;
  glass.corner_superellipse = g.corner_superellipse;
  glass.background_zoom = g.background_zoom;
  glass.transformation = transformation();
  m_next_frame.scene.insert_primitive(std::move(glass));
}

Hitbox Window::insert_hitbox(const Bounds<Pixels>& bounds, HitboxBlocking blocking) {
  Hitbox hitbox;
  hitbox.id = HitboxId {++m_next_hitbox_id};
  hitbox.bounds = bounds;
  hitbox.transform = transformation();
  // The transformation stack holds device pixels; hit tests run in logical ones.
  if (m_scale_factor != 0 && m_scale_factor != 1) {
    // Only the translation is a length and depends on the unit: at scale 2 a tx of 30 becomes 15.
    // The condition also keeps a zero scale from dividing.
    hitbox.transform.tx /= m_scale_factor;
    hitbox.transform.ty /= m_scale_factor;
  }
  hitbox.content_mask = content_mask();
  hitbox.blocking = blocking;
  // The frame keeps a copy, so changing the returned hitbox does not alter what was registered;
  // the two are tied by their id.
  m_next_frame.hitboxes.push_back(hitbox);
  return hitbox;
}

// Searches the rendered frame from its last request back, so a later request wins over an earlier
// one. A request without a hitbox applies wherever the mouse is.
style::CursorStyle Window::cursor_style_for_frame() const {
  const auto& requests = m_rendered_frame.cursor_requests;
  for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
    if (!it->hitbox || m_mouse_hit_test.is_hovered(*it->hitbox)) return it->style;
  }
  return style::CursorStyle::Arrow;
}

// The first hit in list order wins; 4 stands for no area hit.
std::uint8_t Window::hit_test_window_control() const {
  for (const auto& [area, id] : m_rendered_frame.window_control_areas) {
    if (m_mouse_hit_test.contains(id)) return static_cast<std::uint8_t>(area);
  }
  return 4;
}

// The id stored with the request is also the caller's key for `is_tooltip_hovered`.
std::uint64_t Window::request_tooltip(AnyTooltip tooltip) {
  std::uint64_t id = ++m_next_tooltip_id;
  m_next_frame.tooltip_requests.push_back(TooltipRequest {id, std::move(tooltip)});
  return id;
}

// Bounds are held for one tooltip at a time, so an id other than theirs gives false even with the
// mouse inside them.
bool Window::is_tooltip_hovered(std::uint64_t id) const {
  return m_tooltip_bounds && m_tooltip_bounds->first == id && m_tooltip_bounds->second.contains_point(m_mouse_position);
}

}  // namespace loom::window
