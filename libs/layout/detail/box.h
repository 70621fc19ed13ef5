#pragma once
// Internal: a node's box-model values resolved against its containing block,
// and the small size rules shared by every layout mode.

#include <algorithm>
#include <optional>

#include "layout/geometry.h"
#include "layout/style.h"

namespace layout::detail {

// InherentSize applies the node's own size, min, max and aspect ratio;
// ContentSize sizes it from its content alone (padding and border included).
enum class SizingMode : uint8_t { InherentSize, ContentSize };

// CSS clamping: the maximum first, then the minimum, so the minimum wins.
inline float clamp_size(float value, std::optional<float> min, std::optional<float> max) {
  if (max && value > *max) value = *max;
  if (min && value < *min) value = *min;
  return value;
}

inline std::optional<float> clamp_optional(std::optional<float> value, std::optional<float> min,
                                           std::optional<float> max) {
  if (!value) return std::nullopt;
  return clamp_size(*value, min, max);
}

inline bool is_scroll_container(const Style& s) {
  auto scrolls = [](Overflow o) { return o == Overflow::Hidden || o == Overflow::Scroll; };
  return scrolls(s.overflow.x) || scrolls(s.overflow.y);
}

inline bool is_reverse(FlexDirection d) {
  return d == FlexDirection::RowReverse || d == FlexDirection::ColumnReverse;
}

inline bool is_row(FlexDirection d) { return d == FlexDirection::Row || d == FlexDirection::RowReverse; }

struct Box {
  Rect<float> padding {};
  Rect<float> border {};
  // Auto margins are 0 here and flagged in `margin_auto`.
  Rect<float> margin {};
  Rect<bool> margin_auto {};
  // Scrollbar gutter: width taken by a vertical scrollbar, height by a
  // horizontal one.
  Size<float> gutter {};
  // Padding + border + gutter per axis: what separates the border box from
  // the content box.
  Size<float> inset {};
  // Padding + border per axis: the smallest border box. The gutter is not
  // part of it; a box narrower than its gutter overflows its content box.
  Size<float> floor {};
  // The style's border-box sizes (absent: auto, or an unresolvable
  // percentage; a max size absent means none). Empty in ContentSize mode.
  Size<std::optional<float>> size {};
  Size<std::optional<float>> min {};
  Size<std::optional<float>> max {};
  std::optional<float> ratio {};

  float margin_sum(Axis axis) const { return margin.sum(axis); }
  // The border box from the content box.
  float outer_of_content(Axis axis, float content) const { return content + inset.get(axis); }
  float content_of_outer(Axis axis, float outer) const { return std::max(0.0f, outer - inset.get(axis)); }
};

inline float resolve_padding(LengthPercentage v, std::optional<float> basis) {
  return std::max(0.0f, v.resolve_or_zero(basis));
}

// Converts a size on one axis to the other through the aspect ratio.
inline float through_ratio(float ratio, Axis from, float value) {
  return from == Axis::Horizontal ? value / ratio : value * ratio;
}

// With an aspect ratio, the min and max sizes of one axis also bound the
// other axis where its size is auto; that axis' own min and max still win.
inline void carry_across_ratio(Box& b) {
  const Size<std::optional<float>> own_min = b.min;
  const Size<std::optional<float>> own_max = b.max;
  for (Axis a : { Axis::Horizontal, Axis::Vertical }) {
    if (b.size.get(a)) continue;
    Axis o = other_axis(a);
    if (own_min.get(o)) {
      b.min.get(a) = clamp_size(through_ratio(*b.ratio, o, *own_min.get(o)), own_min.get(a), own_max.get(a));
    }
    if (own_max.get(o)) {
      b.max.get(a) = clamp_size(through_ratio(*b.ratio, o, *own_max.get(o)), own_min.get(a), own_max.get(a));
    }
  }
}

// Resolves the node's box against the content box of its containing block.
// Margins and padding resolve against its width, as CSS does on every side.
inline Box resolve_box(const Style& s, Size<std::optional<float>> parent, SizingMode mode) {
  Box b;
  std::optional<float> pw = parent.width;
  b.padding = { resolve_padding(s.padding.left, pw), resolve_padding(s.padding.right, pw),
                resolve_padding(s.padding.top, pw), resolve_padding(s.padding.bottom, pw) };
  b.border = { resolve_padding(s.border.left, pw), resolve_padding(s.border.right, pw),
               resolve_padding(s.border.top, pw), resolve_padding(s.border.bottom, pw) };
  auto margin = [&](Dimension d, bool& is_auto) {
    is_auto = d.is_auto();
    return d.resolve(pw).value_or(0.0f);
  };
  b.margin.left = margin(s.margin.left, b.margin_auto.left);
  b.margin.right = margin(s.margin.right, b.margin_auto.right);
  b.margin.top = margin(s.margin.top, b.margin_auto.top);
  b.margin.bottom = margin(s.margin.bottom, b.margin_auto.bottom);
  b.gutter.width = s.overflow.y == Overflow::Scroll ? s.scrollbar_width : 0.0f;
  b.gutter.height = s.overflow.x == Overflow::Scroll ? s.scrollbar_width : 0.0f;
  b.inset.width = b.padding.left + b.padding.right + b.border.left + b.border.right + b.gutter.width;
  b.inset.height = b.padding.top + b.padding.bottom + b.border.top + b.border.bottom + b.gutter.height;
  b.floor = { b.inset.width - b.gutter.width, b.inset.height - b.gutter.height };
  if (mode == SizingMode::InherentSize) {
    b.size = { s.size.width.resolve(parent.width), s.size.height.resolve(parent.height) };
    // NOTE: an unresolvable percentage minimum acts as 0, an unresolvable
    // maximum as none.
    b.min = { s.min_size.width.resolve(parent.width), s.min_size.height.resolve(parent.height) };
    b.max = { s.max_size.width.resolve(parent.width), s.max_size.height.resolve(parent.height) };
    b.ratio = s.aspect_ratio;
    if (b.ratio) carry_across_ratio(b);
  }
  return b;
}

// The border-box sizes that are fixed before looking at content: what the
// parent gave, else the style's sizes clamped by min and max, with the aspect
// ratio deriving a missing axis, floored at padding and border.
inline Size<std::optional<float>> fixed_size(const Box& b, Size<std::optional<float>> known) {
  Size<std::optional<float>> out = known;
  for (Axis a : { Axis::Horizontal, Axis::Vertical }) {
    if (!out.get(a) && b.size.get(a)) {
      out.get(a) = std::max(clamp_size(*b.size.get(a), b.min.get(a), b.max.get(a)), b.floor.get(a));
    }
  }
  if (b.ratio) {
    for (Axis a : { Axis::Horizontal, Axis::Vertical }) {
      Axis o = other_axis(a);
      if (out.get(a) && !out.get(o)) {
        float v = clamp_size(through_ratio(*b.ratio, a, *out.get(a)), b.min.get(o), b.max.get(o));
        out.get(o) = std::max(v, b.floor.get(o));
      }
    }
  }
  return out;
}

// Whether the height of a box whose width is settled comes through its
// aspect ratio, with an automatic minimum height: neither the parent nor
// the style sets the height, and the box is no scroll container. An
// absolutely positioned box has no automatic minimum: its height is the
// ratio's, and its content may overflow it.
inline bool ratio_sets_height(const Box& b, const Style& s, Size<std::optional<float>> known) {
  return b.ratio && !known.height && !b.size.height && s.min_size.height.is_auto() && !is_scroll_container(s) &&
         s.position != Position::Absolute;
}

// The automatic minimum height of such a box: its content's height (in
// the content box) plus padding and border, capped by the style's own
// maximum height (not one carried across the ratio).
inline float ratio_content_floor(const Box& b, const Style& s, Size<std::optional<float>> parent, float content) {
  float h = content + b.inset.height;
  if (auto max = s.max_size.height.resolve(parent.height)) h = std::min(h, std::max(*max, b.floor.height));
  return h;
}

// The border-box size on one axis from a content-box size: clamped by the
// style's min and max, floored at padding and border.
inline float finish_size(const Box& b, Axis a, float content) {
  return std::max(clamp_size(content + b.inset.get(a), b.min.get(a), b.max.get(a)), b.floor.get(a));
}

// The content-box space from the space offered to the margin box.
inline AvailableSpace content_space(const Box& b, Axis a, AvailableSpace space) {
  return space.minus(b.margin_sum(a) + b.inset.get(a));
}

// The space to offer a child for its height when its height is auto: its
// content decides it, so a definite height makes no difference (a min-content
// constraint does, for grids) and is left out, which lets equal questions
// share cached answers.
inline AvailableSpace content_height_space(AvailableSpace space) {
  return space.is_min_content() ? space : AvailableSpace::max_content();
}

// The border-box sizes less the inset: the content box, where known.
inline Size<std::optional<float>> content_of(const Box& b, Size<std::optional<float>> outer) {
  Size<std::optional<float>> c;
  if (outer.width) c.width = b.content_of_outer(Axis::Horizontal, *outer.width);
  if (outer.height) c.height = b.content_of_outer(Axis::Vertical, *outer.height);
  return c;
}

}  // namespace layout::detail
