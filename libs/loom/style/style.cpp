/*
 * Applies refinements at two levels: onto a resolved Style, and onto another refinement to merge
 * the two. Both go through the same fields in the same order, and an unset source field changes
 * nothing, so the last refinement that sets a field wins. Apart from `text`, which has its own
 * merge, applying two refinements in turn gives the same style as merging the second into the
 * first and applying the result. The file also supplies the heap storage of refinements and works
 * out the transform origin.
 */
#include "loom/style/style.h"

#include "loom/style/refine.h"
#include "xstd/kept_blocks.h"

namespace loom::style {

namespace {
// The `take_` helpers write into resolved values, the `merge_` helpers further down into
// optionals. Each side is decided alone, so a refinement that sets `left` keeps the other three
// sides.
template <class T>
void take_edges(Edges<T>& into, const EdgesRefinement<T>& from) {
  take_value(into.top, from.top);
  take_value(into.right, from.right);
  take_value(into.bottom, from.bottom);
  take_value(into.left, from.left);
}
template <class T>
void take_size(Size<T>& into, const SizeRefinement<T>& from) {
  take_value(into.width, from.width);
  take_value(into.height, from.height);
}
template <class T>
void take_corners(Corners<T>& into, const CornersRefinement<T>& from) {
  take_value(into.top_left, from.top_left);
  take_value(into.top_right, from.top_right);
  take_value(into.bottom_right, from.bottom_right);
  take_value(into.bottom_left, from.bottom_left);
}
// The result stays a refinement: a side set in neither input is still unset afterwards and will
// leave a style's value alone.
template <class T>
void merge_edges(EdgesRefinement<T>& into, const EdgesRefinement<T>& from) {
  take_opt(into.top, from.top);
  take_opt(into.right, from.right);
  take_opt(into.bottom, from.bottom);
  take_opt(into.left, from.left);
}
template <class T>
void merge_size(SizeRefinement<T>& into, const SizeRefinement<T>& from) {
  take_opt(into.width, from.width);
  take_opt(into.height, from.height);
}
template <class T>
void merge_corners(CornersRefinement<T>& into, const CornersRefinement<T>& from) {
  take_opt(into.top_left, from.top_left);
  take_opt(into.top_right, from.top_right);
  take_opt(into.bottom_right, from.bottom_right);
  take_opt(into.bottom_left, from.bottom_left);
}
}  // namespace

// A new style field has to be listed here and in `StyleRefinement::refine`; if it is missing from
// one of them, it is dropped there without any error.
void Style::refine(const StyleRefinement& r) {
  take_value(display, r.display);
  take_value(visibility, r.visibility);
  take_value(overflow.x, r.overflow.x);
  take_value(overflow.y, r.overflow.y);
  take_value(scrollbar_width, r.scrollbar_width);
  take_value(allow_concurrent_scroll, r.allow_concurrent_scroll);
  take_value(restrict_scroll_to_axis, r.restrict_scroll_to_axis);
  take_value(position, r.position);
  take_edges(inset, r.inset);
  take_size(size, r.size);
  take_size(min_size, r.min_size);
  take_size(max_size, r.max_size);
  // For the fields that are optional in Style too, a refinement can set or replace a value but
  // cannot make it unset again.
  take_opt(aspect_ratio, r.aspect_ratio);
  take_edges(margin, r.margin);
  take_edges(padding, r.padding);
  take_edges(border_widths, r.border_widths);
  take_opt(outline_width, r.outline_width);
  take_opt(outline_offset, r.outline_offset);
  take_opt(align_items, r.align_items);
  take_opt(align_self, r.align_self);
  take_opt(align_content, r.align_content);
  take_opt(justify_content, r.justify_content);
  take_size(gap, r.gap);
  take_value(flex_direction, r.flex_direction);
  take_value(flex_wrap, r.flex_wrap);
  take_value(flex_basis, r.flex_basis);
  take_value(flex_grow, r.flex_grow);
  take_value(flex_shrink, r.flex_shrink);
  // A background is replaced whole: a new gradient brings all its stops and keeps none of the old
  // ones.
  take_opt(background, r.background);
  take_opt(border_color, r.border_color);
  take_value(border_style, r.border_style);
  take_opt(outline_color, r.outline_color);
  take_corners(corner_radii, r.corner_radii);
  // The list is replaced, not appended to. A set but empty list therefore removes the shadows,
  // while an unset one keeps them.
  if (r.box_shadow) box_shadow = *r.box_shadow;
  text.refine(r.text);
  take_opt(mouse_cursor, r.mouse_cursor);
  take_opt(opacity, r.opacity);
  take_opt(rotation, r.rotation);
  // Scale, translation and origin are taken as whole pairs, unlike `size` or `overflow`, so
  // setting one axis means giving both.
  take_opt(scale, r.scale);
  take_opt(translate, r.translate);
  take_opt(transform_origin, r.transform_origin);
  take_opt(grid_cols, r.grid_cols);
  take_opt(grid_rows, r.grid_rows);
  take_opt(grid_location, r.grid_location);
  take_opt(corner_superellipse, r.corner_superellipse);
  take_opt(glass_type, r.glass_type);
  take_opt(glass_tint, r.glass_tint);
  take_opt(glass_liquid_style, r.glass_liquid_style);
  take_opt(glass_background_zoom, r.glass_background_zoom);
}

// About what one frame of a busy window frees.
using KeptRefinements = xstd::KeptBlocks<sizeof(StyleRefinement), 512>;

// Serves plain `new` and std::make_unique of a single refinement. Arrays, containers and
// std::make_shared get their memory elsewhere and do not come through here.
void* StyleRefinement::operator new(std::size_t size) { return KeptRefinements::allocate(size); }

// Goes through the same alias as `operator new`, so that both use one block size and one store;
// changing only one of the two would break the pairing.
void StyleRefinement::operator delete(void* block, std::size_t size) noexcept { KeptRefinements::free(block, size); }

void StyleRefinement::refine(const StyleRefinement& o) {
  take_opt(display, o.display);
  take_opt(visibility, o.visibility);
  take_opt(overflow.x, o.overflow.x);
  take_opt(overflow.y, o.overflow.y);
  take_opt(scrollbar_width, o.scrollbar_width);
  take_opt(allow_concurrent_scroll, o.allow_concurrent_scroll);
  take_opt(restrict_scroll_to_axis, o.restrict_scroll_to_axis);
  take_opt(position, o.position);
  merge_edges(inset, o.inset);
  merge_size(size, o.size);
  merge_size(min_size, o.min_size);
  merge_size(max_size, o.max_size);
  take_opt(aspect_ratio, o.aspect_ratio);
  merge_edges(margin, o.margin);
  merge_edges(padding, o.padding);
  merge_edges(border_widths, o.border_widths);
  take_opt(outline_width, o.outline_width);
  take_opt(outline_offset, o.outline_offset);
  take_opt(align_items, o.align_items);
  take_opt(align_self, o.align_self);
  take_opt(align_content, o.align_content);
  take_opt(justify_content, o.justify_content);
  merge_size(gap, o.gap);
  take_opt(flex_direction, o.flex_direction);
  take_opt(flex_wrap, o.flex_wrap);
  take_opt(flex_basis, o.flex_basis);
  take_opt(flex_grow, o.flex_grow);
  take_opt(flex_shrink, o.flex_shrink);
  take_opt(background, o.background);
  take_opt(border_color, o.border_color);
  take_opt(border_style, o.border_style);
  take_opt(outline_color, o.outline_color);
  merge_corners(corner_radii, o.corner_radii);
  // The later list replaces the earlier one whole, and an empty list stays set, so it still clears
  // the shadows when applied to a style.
  take_opt(box_shadow, o.box_shadow);
  text.refine(o.text);
  take_opt(mouse_cursor, o.mouse_cursor);
  take_opt(opacity, o.opacity);
  take_opt(rotation, o.rotation);
  take_opt(scale, o.scale);
  take_opt(translate, o.translate);
  take_opt(transform_origin, o.transform_origin);
  take_opt(grid_cols, o.grid_cols);
  take_opt(grid_rows, o.grid_rows);
  take_opt(grid_location, o.grid_location);
  take_opt(corner_superellipse, o.corner_superellipse);
  take_opt(glass_type, o.glass_type);
  take_opt(glass_tint, o.glass_tint);
  take_opt(glass_liquid_style, o.glass_liquid_style);
  take_opt(glass_background_zoom, o.glass_background_zoom);
}

Point<Pixels> Style::resolve_transform_origin(const geometry::Bounds<Pixels>& bounds) const {
  Point<Pixels> center = bounds.center();
  // No origin set means the centre on both axes.
  if (!transform_origin) return center;
  auto axis = [](const DefiniteLength& l, Pixels origin, Pixels size, Pixels fallback) {
    // The fraction counts from the box's own edge: origin 10, size 200 and fraction 0.25 give 10 +
    // 50 = 60. A length that is not a fraction yields the centre on that axis, while the other
    // axis is still resolved by itself.
    return l.is_fraction() ? origin + size * l.value : fallback;
  };
  return {axis(transform_origin->x, bounds.origin.x, bounds.size.width, center.x),
          axis(transform_origin->y, bounds.origin.y, bounds.size.height, center.y)};
}

}  // namespace loom::style
