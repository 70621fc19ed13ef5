/*
 * Turns a refinement and its parts into one-line text that shows what was set and hides what was
 * not. Small formatters make the text of a value, `some` wraps it or passes on that it is missing,
 * and `record` joins the named fields and marks omissions with "..". Compound fields are first
 * printed as records of their own and then dropped by `nested` when they turn out empty. That step
 * recognises the exact text `record` makes for an empty record, so the two have to change
 * together.
 */
#include "loom/style/style_debug.h"

#include <iterator>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace loom::style {

namespace {

using geometry::shortest_decimal;

using Fields = std::vector<std::pair<const char*, std::optional<std::string>>>;

// "Name { a: x, b: y, .. }" with the unset fields left out.
std::string record(const char* name, const Fields& fields) {
  // For a record N with fields a and b: both set gives "N { a: 1, b: 2 }", only a gives "N { a: 1,
  // .. }", and neither gives "N { .. }".
  std::string out = name;
  out += " {";
  bool any = false;
  bool all = true;
  for (const auto& [field, value] : fields) {
    if (!value) {
      all = false;
      continue;
    }
    // The first printed field needs just a space after the brace. `any` decides this and not the
    // position in the list, since the fields before it may have been skipped.
    out += any ? ", " : " ";
    any = true;
    out += field;
    out += ": ";
    out += *value;
  }
  // This ending is what `nested` looks for; its space, dots and brace must stay in step with
  // `kNone`.
  if (!any) return out + " .. }";
  return out + (all ? " }" : ", .. }");
}

// Keeps "unset" apart from any printed value: the formatter runs only when there is a value, and
// an empty result tells `record` to leave the field out.
template <class T, class F>
std::optional<std::string> some(const std::optional<T>& value, F&& form) {
  if (!value) return std::nullopt;
  return "Some(" + form(*value) + ")";
}

// A nested per-component field counts as set when any component is.
std::optional<std::string> nested(std::string text) {
  // "SizeRefinement { .. }" ends this way and becomes unset, while a record with one set component
  // ends in ", .. }" and is kept. The length is tested first, because a shorter text would make
  // the subtraction wrap and `compare` throw.
  constexpr std::string_view kNone = " { .. }";
  if (text.size() >= kNone.size() && text.compare(text.size() - kNone.size(), kNone.size(), kNone) == 0) {
    return std::nullopt;
  }
  return text;
}

// `is_auto` is tested first, and the definite part is not read when it is true.
std::string length(const Length& l) { return l.is_auto ? "auto" : l.definite.fmt(); }
std::string definite(const geometry::DefiniteLength& l) { return l.fmt(); }
std::string absolute(const geometry::AbsoluteLength& l) { return l.fmt(); }
// These small functions give each value type one plain name that can be handed to `some`; an
// overloaded function could not be passed by its name alone.
std::string number(float v) { return shortest_decimal(v); }
std::string boolean(bool v) { return v ? "true" : "false"; }
std::string color(const color::Hsla& c) { return debug(c); }

// The formatter is a parameter because the same four sides carry different length types: `length`
// for insets and margins, `definite` for padding, `absolute` for borders. The result is always a
// full record, even with no side set, and the caller passes it through `nested`.
template <class T, class F>
std::string edges(const EdgesRefinement<T>& e, F form) {
  return record("EdgesRefinement", {{"top", some(e.top, form)},
                                    {"right", some(e.right, form)},
                                    {"bottom", some(e.bottom, form)},
                                    {"left", some(e.left, form)}});
}
template <class T, class F>
std::string size(const SizeRefinement<T>& s, F form) {
  return record("SizeRefinement", {{"width", some(s.width, form)}, {"height", some(s.height, form)}});
}
// Printed clockwise from the top left, the order the fields have in the `refine` helpers too.
template <class T, class F>
std::string corners(const CornersRefinement<T>& c, F form) {
  return record("CornersRefinement", {{"top_left", some(c.top_left, form)},
                                      {"top_right", some(c.top_right, form)},
                                      {"bottom_right", some(c.bottom_right, form)},
                                      {"bottom_left", some(c.bottom_left, form)}});
}
template <class T, class F>
std::string point(const PointRefinement<T>& p, F form) {
  return record("PointRefinement", {{"x", some(p.x, form)}, {"y", some(p.y, form)}});
}

const char* name(Display v) {
  static constexpr const char* names[] = {"Block", "Flex", "Grid", "None"};
  return names[static_cast<int>(v) % 4];
}
const char* name(Visibility v) { return v == Visibility::Visible ? "Visible" : "Hidden"; }
// The table follows the enumerators' order. The remainder keeps the index inside the array, so a
// stray value of 5 prints as "Clip"; the divisor must grow with the table.
const char* name(Overflow v) {
  static constexpr const char* names[] = {"Visible", "Clip", "Hidden", "Scroll"};
  return names[static_cast<int>(v) % 4];
}
const char* name(Position v) { return v == Position::Relative ? "Relative" : "Absolute"; }
// Seven names for seven enumerators. A new one needs its name at the same position and a new
// divisor, or it wraps round to an earlier name.
const char* name(AlignItems v) {
  static constexpr const char* names[] = {"Start", "End", "FlexStart", "FlexEnd", "Center", "Baseline", "Stretch"};
  return names[static_cast<int>(v) % 7];
}
// The spacing modes come last, as in the enum; this list cannot share the table of AlignItems,
// because from index 5 on the names differ.
const char* name(AlignContent v) {
  static constexpr const char* names[] = {"Start",   "End",          "FlexStart",   "FlexEnd",    "Center",
                                          "Stretch", "SpaceBetween", "SpaceEvenly", "SpaceAround"};
  return names[static_cast<int>(v) % 9];
}
const char* name(FlexDirection v) {
  static constexpr const char* names[] = {"Row", "Column", "RowReverse", "ColumnReverse"};
  return names[static_cast<int>(v) % 4];
}
const char* name(FlexWrap v) {
  static constexpr const char* names[] = {"NoWrap", "Wrap", "WrapReverse"};
  return names[static_cast<int>(v) % 3];
}
// With two values a test is enough, but anything other than Solid prints as "Dashed", so a third
// style would need a table.
const char* name(BorderStyle v) { return v == BorderStyle::Solid ? "Solid" : "Dashed"; }
const char* name(GlassType v) { return v == GlassType::Liquid ? "Liquid" : "Frosted"; }

// Prints only the number that `kind` selects: a Span of 2 gives "Span(2)" whatever `line` holds.
std::string placement(const GridPlacement& p) {
  switch (p.kind) {
    case GridPlacement::Kind::Line: return "Line(" + std::to_string(p.line) + ")";
    case GridPlacement::Kind::Span: return "Span(" + std::to_string(p.span) + ")";
    case GridPlacement::Kind::Auto: return "Auto";
  }
  // Reached for a `kind` outside the enum, which then reads as the default placement.
  return "Auto";
}

// `name` is a set of overloads, so its bare name cannot be passed to a template. This makes a
// callable for one enum type and turns the C string into the std::string that `some` joins.
template <class E>
auto named() {
  return [](E v) { return std::string(name(v)); };
}

}  // namespace

std::string debug(CursorStyle cursor) {
  static constexpr const char* names[] = {"Arrow",
                                          "IBeam",
                                          "Crosshair",
                                          "ClosedHand",
                                          "OpenHand",
                                          "PointingHand",
                                          "ResizeLeft",
                                          "ResizeRight",
                                          "ResizeLeftRight",
                                          "ResizeUp",
                                          "ResizeDown",
                                          "ResizeUpDown",
                                          "ResizeUpLeftDownRight",
                                          "ResizeUpRightDownLeft",
                                          "ResizeColumn",
                                          "ResizeRow",
                                          "IBeamCursorForVerticalLayout",
                                          "OperationNotAllowed",
                                          "DragLink",
                                          "DragCopy",
                                          "ContextualMenu",
                                          "None"};
  // The divisor is taken from the table itself, so adding a cursor needs only its name, placed
  // where the enum has it.
  return names[static_cast<std::size_t>(cursor) % std::size(names)];
}

// The fields come in a fixed order that is not the struct's: colour and offset lead. The values
// are plain, with no Some(...), as none of them is optional.
std::string debug(const BoxShadow& s) {
  return "BoxShadow { color: " + debug(s.color) + ", offset: Point { x: " + s.offset.x.fmt_debug() +
         ", y: " + s.offset.y.fmt_debug() + " }, blur_radius: " + s.blur_radius.fmt_debug() +
         ", spread_radius: " + s.spread_radius.fmt_debug() + ", inset: " + boolean(s.inset) + " }";
}

// All factors are printed, defaults included, since the struct cannot tell a chosen value from an
// initial one.
std::string debug(const LiquidGlassStyle& g) {
  return "LiquidGlassStyle { blur_multiplier: " + number(g.blur_multiplier) +
         ", saturation_multiplier: " + number(g.saturation_multiplier) +
         ", bright_multiplier: " + number(g.bright_multiplier) + ", tint_opacity: " + number(g.tint_opacity) +
         ", thickness_multiplier: " + number(g.thickness_multiplier) +
         ", refractive_index: " + number(g.refractive_index) + ", light_intensity: " + number(g.light_intensity) +
         ", outline_intensity: " + number(g.outline_intensity) + ", ambient_strength: " + number(g.ambient_strength) +
         ", white_overlay: " + number(g.white_overlay) + ", chromatic_aberration: " + number(g.chromatic_aberration) +
         " }";
}

// `min_size` picks its name by number, with the remainder keeping the index within the three
// entries. A default template prints as "GridTemplate { repeat: 1, min_size: Zero }".
std::string debug(const GridTemplate& grid) {
  static constexpr const char* sizes[] = {"Zero", "MinContent", "MaxContent"};
  return "GridTemplate { repeat: " + std::to_string(grid.repeat) +
         ", min_size: " + sizes[static_cast<int>(grid.min_size) % 3] + " }";
}

std::string debug(const GridLocation& l) {
  return "GridLocation { row: " + placement(l.row_start) + ".." + placement(l.row_end) +
         ", column: " + placement(l.column_start) + ".." + placement(l.column_end) + " }";
}

// The lambdas adapt the remaining value types to the one-argument form that `some` calls; the
// field list at the end then pairs each name with its text.
std::string debug(const StyleRefinement& r) {
  const auto shadows = [](const std::vector<BoxShadow>& list) {
    std::string out = "[";
    // The separator goes before each entry but the first. An empty list gives "[]" and shows as
    // "Some([])", which keeps a refinement that clears the shadows apart from one that does not
    // mention them.
    for (std::size_t i = 0; i < list.size(); ++i) out += (i ? ", " : "") + debug(list[i]);
    return out + "]";
  };
  // `text` is no optional, so it does not go through `some`: it is left out when none of its
  // fields is set, and otherwise appears without the Some(...) wrapper.
  const auto text = [](const TextStyleRefinement& t) -> std::optional<std::string> {
    if (!t.is_set()) return std::nullopt;
    return t.debug();
  };
  // Names the unit, so an angle does not read like a plain number.
  const auto radians = [](Radians a) { return "Radians(" + number(a.value) + ")"; };
  const auto scale = [](const Size<float>& s) { return "Size { " + number(s.width) + " × " + number(s.height) + " }"; };
  const auto translate = [](const Point<Pixels>& p) {
    return "Point { x: " + p.x.fmt_debug() + ", y: " + p.y.fmt_debug() + " }";
  };
  const auto origin = [](const Point<geometry::DefiniteLength>& p) {
    return "Point { x: " + p.x.fmt() + ", y: " + p.y.fmt() + " }";
  };
  // This and the similar lambdas below pick one overload of `debug` by their parameter type.
  const auto cursor = [](CursorStyle c) { return debug(c); };
  const auto background = [](const Background& b) { return b.debug(); };
  const auto grid = [](const GridTemplate& g) { return debug(g); };
  const auto location = [](const GridLocation& g) { return debug(g); };
  const auto glass = [](const LiquidGlassStyle& g) { return debug(g); };
  // Plain optionals go through `some`, compound fields through `nested`. A field added to
  // StyleRefinement has to be entered here too: one that is missing does not show, and the closing
  // ".." does not hint at it either, as `record` knows only the fields it is given.
  return record("StyleRefinement",
                {
                    {"display", some(r.display, named<Display>())},
                    {"visibility", some(r.visibility, named<Visibility>())},
                    {"overflow", nested(point(r.overflow, named<Overflow>()))},
                    {"scrollbar_width", some(r.scrollbar_width, absolute)},
                    {"allow_concurrent_scroll", some(r.allow_concurrent_scroll, boolean)},
                    {"restrict_scroll_to_axis", some(r.restrict_scroll_to_axis, boolean)},
                    {"position", some(r.position, named<Position>())},
                    {"inset", nested(edges(r.inset, length))},
                    {"size", nested(size(r.size, length))},
                    {"min_size", nested(size(r.min_size, length))},
                    {"max_size", nested(size(r.max_size, length))},
                    {"aspect_ratio", some(r.aspect_ratio, number)},
                    {"margin", nested(edges(r.margin, length))},
                    {"padding", nested(edges(r.padding, definite))},
                    {"border_widths", nested(edges(r.border_widths, absolute))},
                    {"outline_width", some(r.outline_width, absolute)},
                    {"outline_offset", some(r.outline_offset, absolute)},
                    {"align_items", some(r.align_items, named<AlignItems>())},
                    {"align_self", some(r.align_self, named<AlignItems>())},
                    {"align_content", some(r.align_content, named<AlignContent>())},
                    {"justify_content", some(r.justify_content, named<AlignContent>())},
                    {"gap", nested(size(r.gap, definite))},
                    {"flex_direction", some(r.flex_direction, named<FlexDirection>())},
                    {"flex_wrap", some(r.flex_wrap, named<FlexWrap>())},
                    {"flex_basis", some(r.flex_basis, length)},
                    {"flex_grow", some(r.flex_grow, number)},
                    {"flex_shrink", some(r.flex_shrink, number)},
                    {"background", some(r.background, background)},
                    {"border_color", some(r.border_color, color)},
                    {"border_style", some(r.border_style, named<BorderStyle>())},
                    {"outline_color", some(r.outline_color, color)},
                    {"corner_radii", nested(corners(r.corner_radii, absolute))},
                    {"box_shadow", some(r.box_shadow, shadows)},
                    {"text", text(r.text)},
                    {"mouse_cursor", some(r.mouse_cursor, cursor)},
                    {"opacity", some(r.opacity, number)},
                    {"rotation", some(r.rotation, radians)},
                    {"scale", some(r.scale, scale)},
                    {"translate", some(r.translate, translate)},
                    {"transform_origin", some(r.transform_origin, origin)},
                    {"grid_cols", some(r.grid_cols, grid)},
                    {"grid_rows", some(r.grid_rows, grid)},
                    {"grid_location", some(r.grid_location, location)},
                    {"corner_superellipse", some(r.corner_superellipse, number)},
                    {"glass_type", some(r.glass_type, named<GlassType>())},
                    {"glass_tint", some(r.glass_tint, color)},
                    {"glass_liquid_style", some(r.glass_liquid_style, glass)},
                    {"glass_background_zoom", some(r.glass_background_zoom, number)},
                });
}

}  // namespace loom::style
