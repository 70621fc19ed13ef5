/*
 * Brings a style into a form layout can compute with: a NaN makes the whole check fail, and other
 * out-of-range numbers are corrected in place. One pass goes through the properties with a single
 * Checker, which remembers the first failure and keeps going, so the error is built once at the
 * end. Both public checks run that pass, and the one that yields a CheckedStyle then stores what
 * can be worked out from the corrected style alone, for its copies to share.
 */
#include "layout/style.h"

#include <cmath>

#include <fmt/format.h>

#include "layout/detail/style_facts.h"

namespace layout {

// The count is stored, not expanded: repeat_tracks(3, Zero) returns a list with one entry whose
// count is 3.
TrackList repeat_tracks(uint16_t count, GridTrackMinSize min_size) {
  TrackSizing track;
  switch (min_size) {
    case GridTrackMinSize::Zero:
      track = { MinTrackSizing::length(LengthPercentage::length(0)), MaxTrackSizing::fr(1) };
      break;
    case GridTrackMinSize::MinContent:
      track = { MinTrackSizing::min_content(), MaxTrackSizing::fr(1) };
      break;
    case GridTrackMinSize::MaxContent:
      track = { MinTrackSizing::length(LengthPercentage::length(0)), MaxTrackSizing::max_content() };
      break;
  }
  return { TrackRepetition { count, track } };
}

namespace {

// NOTE: large enough to act as "no limit", small enough that sums of a few
// of them stay finite.
constexpr float kLargestLength = 1.0e15f;

// Use one Checker per style, since `failure` is never cleared.
class Checker {
 public:
  // The first NaN found, by property name.
  std::optional<std::string> failure {};

  // Every style of every frame passes here: the message is built out of line.
  float number(float value, const char* name, bool allow_negative, const char* suffix = "") {
    // NaN has to be caught first: each comparison below is false for it, so it would pass through
    // unchanged.
    if (std::isnan(value)) [[unlikely]] return fail(name, suffix);
    if (value > kLargestLength) value = kLargestLength;
    if (value < -kLargestLength) value = -kLargestLength;
    // Runs after the clamps, so negative infinity first becomes -1e15 and then 0 where negatives
    // are not allowed.
    if (!allow_negative && value < 0.0f) value = 0.0f;
    return value;
  }
  // Later failures don't replace the first. The 0 returned lets the caller carry on with a finite
  // value.
  [[gnu::noinline, gnu::cold]] float fail(const char* name, const char* suffix) {
    if (!failure) failure = std::string(name) + suffix;
    return 0.0f;
  }
  void length(LengthPercentage& v, const char* name, bool allow_negative, const char* suffix = "") {
    v.value = number(v.value, name, allow_negative, suffix);
  }
  void dimension(Dimension& v, const char* name, bool allow_negative, const char* suffix = "") {
    // The value of an auto dimension is unused, but the defaulted == compares it. Zeroing it keeps
    // two autos equal, and a NaN there is no failure.
    if (v.kind == Dimension::Kind::Auto) {
      v.value = 0.0f;
      return;
    }
    v.value = number(v.value, name, allow_negative, suffix);
  }
  // Names are only put together for the message, when a NaN is found.
  template <class T, class F>
  void rect(Rect<T>& r, const char* name, F&& check) {
    check(r.left, name, ".left");
    check(r.right, name, ".right");
    check(r.top, name, ".top");
    check(r.bottom, name, ".bottom");
  }
  // Only the field that the kind selects is checked; the others keep whatever they hold.
  void tracks(TrackList& list, const char* name) {
    for (TrackRepetition& rep : list) {
      if (rep.track.min.kind == MinTrackSizing::Kind::Fixed) length(rep.track.min.fixed, name, false);
      if (rep.track.max.kind == MaxTrackSizing::Kind::Fixed) length(rep.track.max.fixed, name, false);
      if (rep.track.max.kind == MaxTrackSizing::Kind::Fraction)
        rep.track.max.fraction = number(rep.track.max.fraction, name, false);
    }
  }
  static void placement(GridPlacement& p) {
    if (p.kind == GridPlacement::Kind::Span && p.span == 0) p.span = 1;
    // Replaces the whole placement, so the span goes back to 1 as well.
    if (p.kind == GridPlacement::Kind::Line && p.line == 0) p = GridPlacement::auto_();
  }
};

}  // namespace

xstd::Result<Style> validate_style(Style style) {
  TRY(detail::validate_in_place(style));
  return style;
}

// On failure the style has already been partly corrected, so the caller must discard it.
xstd::Result<void> detail::validate_in_place(Style& style) {
  Checker c;
  style.scrollbar_width = c.number(style.scrollbar_width, "scrollbar_width", false);
  // Insets and margins are the two groups that may be negative.
  c.rect(style.inset, "inset", [&](Dimension& d, const char* n, const char* e) { c.dimension(d, n, true, e); });
  c.dimension(style.size.width, "size.width", false);
  c.dimension(style.size.height, "size.height", false);
  c.dimension(style.min_size.width, "min_size.width", false);
  c.dimension(style.min_size.height, "min_size.height", false);
  c.dimension(style.max_size.width, "max_size.width", false);
  c.dimension(style.max_size.height, "max_size.height", false);
  if (style.aspect_ratio) {
    float r = *style.aspect_ratio;
    if (std::isnan(r)) {
      if (!c.failure) c.failure = "aspect_ratio";
    } else if (!(r > 0.0f) || std::isinf(r)) {
      style.aspect_ratio.reset();
    }
  }
  c.rect(style.margin, "margin", [&](Dimension& d, const char* n, const char* e) { c.dimension(d, n, true, e); });
  c.rect(style.padding, "padding", [&](LengthPercentage& l, const char* n, const char* e) { c.length(l, n, false, e); });
  c.rect(style.border, "border", [&](LengthPercentage& l, const char* n, const char* e) { c.length(l, n, false, e); });
  c.length(style.gap.width, "gap.width", false);
  c.length(style.gap.height, "gap.height", false);
  c.dimension(style.flex_basis, "flex_basis", false);
  style.flex_grow = c.number(style.flex_grow, "flex_grow", false);
  style.flex_shrink = c.number(style.flex_shrink, "flex_shrink", false);
  c.tracks(style.grid_template_rows, "grid_template_rows");
  c.tracks(style.grid_template_columns, "grid_template_columns");
  Checker::placement(style.grid_row.start);
  Checker::placement(style.grid_row.end);
  Checker::placement(style.grid_column.start);
  Checker::placement(style.grid_column.end);
  if (c.failure) return xstd::error(fmt::format("invalid style: {} is NaN", *c.failure));
  return xstd::ok();
}

// Expects a validated style. m_prepared is declared before m_style, so it is filled in the body,
// once m_style exists.
CheckedStyle::CheckedStyle(Style style) : m_style(std::move(style)) {
  detail::PreparedStyle prepared;
  prepared.facts = detail::facts_of(m_style);
  // The box is resolved with no parent size, which only works when the style depends on neither
  // parent dimension.
  if (!prepared.facts.uses_parent_width && !prepared.facts.uses_parent_height) {
    prepared.box = detail::resolve_box(m_style, {}, detail::SizingMode::InherentSize);
  }
  m_prepared = std::make_shared<const detail::PreparedStyle>(std::move(prepared));
}

xstd::Result<CheckedStyle> CheckedStyle::check(Style style) {
  TRY(detail::validate_in_place(style));
  return CheckedStyle(std::move(style));
}

}  // namespace layout
