/*
 * Turns a string of utility classes into a style refinement by running eight patterns over it, one
 * after the other. Each pass scans the whole text and hands its captures to a lambda that writes
 * the fields belonging to that pattern. A field that no match sets stays as it is in the empty
 * refinement.
 */
#include "headless/components/rich_text/rich_text/xmarkdown/xhtml/xhelper/xstyle_from_class.h"

#include <re2/re2.h>

#include <charconv>
#include <string>

namespace headless::components::rich_text::rich_text::xmarkdown::xhtml::xhelper {

namespace {

using loom::geometry::DefiniteLength;
using loom::geometry::FixedLength;
using loom::geometry::Length;

// The digit groups are greedy, so "gap-12" is captured as 12, which is no known step, and not as 1
// with a digit left over.
struct Patterns {
  RE2 position {"(relative|absolute)"};
  RE2 display {"(flex|grid|block)"};
  RE2 rounded {"rounded-(sm|md|lg|xl)"};
  RE2 items {"items-(center|start|end|baseline)"};
  RE2 gap {"gap-(\\d+)"};
  RE2 padding {"p-(\\d+)"};
  RE2 border {"border-(1|2|3)"};
  // A match starts as far left as it can, so "min-w-[10px]" is read as min-w and not as the w
  // inside it. The three groups are property, number and unit, in the order the lambda takes them.
  RE2 size {"(w|h|min-w|min-h|max-w|max-h)-\\[(\\d+(?:\\.\\d+)?)(px|rem|%)\\]"};
};

// Compiled once, shared read-only by every caller.
const Patterns& patterns() {
  static const Patterns compiled;
  return compiled;
}

// Calls `each` with the captures of every non-overlapping match, left to right.
template <class... Captures, class F>
void for_each_match(std::string_view text, const RE2& pattern, F each) {
  // FindAndConsume moves `input` past each match, which is what ends the loop. There must be no
  // more capture types than groups in the pattern, or RE2 reports no match.
  re2::StringPiece input(text.data(), text.size());
  std::tuple<Captures...> captures;
  while (std::apply([&](auto&... c) { return RE2::FindAndConsume(&input, pattern, &c...); }, captures)) {
    std::apply(each, captures);
    if (input.empty()) break;
  }
}

// 1 → 0.25 rem ... 4 → 1 rem; other steps none.
std::optional<float> step_rems(std::string_view digits) {
  // Compared as text, so "01" is no step either.
  if (digits == "1") return 0.25f;
  if (digits == "2") return 0.5f;
  if (digits == "3") return 0.75f;
  if (digits == "4") return 1.0f;
  return std::nullopt;
}

// The size pattern already ensures digits with an optional fraction, so the failure left for its
// captures is a number out of the range of float.
std::optional<float> number(std::string_view text) {
  float value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

loom::style::StyleRefinement style_from_class(const std::optional<xstd::SharedString>& class_text) {
  loom::style::StyleRefinement style;
  if (!class_text) return style;
  std::string_view text = class_text->view();
  const Patterns& p = patterns();

  for_each_match<std::string>(text, p.position, [&](const std::string& v) {
    style.position = v == "relative" ? loom::style::Position::Relative : loom::style::Position::Absolute;
  });
  // With "flex grid" the lambda runs twice and Grid, written last, is kept.
  for_each_match<std::string>(text, p.display, [&](const std::string& v) {
    style.display = v == "flex" ? loom::style::Display::Flex
                    : v == "grid" ? loom::style::Display::Grid
                                  : loom::style::Display::Block;
  });
  for_each_match<std::string>(text, p.rounded, [&](const std::string& v) {
    // The pattern lets only four names through, so the last branch is xl: "rounded-xl" gives 0.75
    // rem on all four corners.
    float rems = v == "sm" ? 0.125f : v == "md" ? 0.25f : v == "lg" ? 0.5f : 0.75f;
    FixedLength radius = FixedLength::rems(rems);
    style.corner_radii = {radius, radius, radius, radius};
  });
  for_each_match<std::string>(text, p.items, [&](const std::string& v) {
    style.align_items = v == "center"  ? loom::style::AlignItems::Center
                        : v == "start" ? loom::style::AlignItems::FlexStart
                        : v == "end"   ? loom::style::AlignItems::FlexEnd
                                       : loom::style::AlignItems::Baseline;
  });
  for_each_match<std::string>(text, p.gap, [&](const std::string& v) {
    // An unknown step writes nothing and so does not undo an earlier one: "gap-2 gap-8" keeps 0.5
    // rem for both axes.
    if (auto rems = step_rems(v)) style.gap = {DefiniteLength::rems(*rems), DefiniteLength::rems(*rems)};
  });
  for_each_match<std::string>(text, p.padding, [&](const std::string& v) {
    if (auto rems = step_rems(v)) {
      DefiniteLength pad = DefiniteLength::rems(*rems);
      style.padding = {pad, pad, pad, pad};
    }
  });
  for_each_match<std::string>(text, p.border, [&](const std::string& v) {
    // The capture is a single digit from 1 to 3, so subtracting '0' gives its value: "border-2"
    // makes all four borders 2 pixels wide.
    FixedLength width = FixedLength::pixels(static_cast<float>(v[0] - '0'));
    style.border_widths = {width, width, width, width};
  });
  for_each_match<std::string, std::string, std::string>(
      text, p.size, [&](const std::string& property, const std::string& digits, const std::string& unit) {
        auto value = number(digits);
        if (!value) return;
        // Percentages become fractions, "w-[50%]" giving 0.5; the pattern allows just these three
        // units, so the last branch is "%".
        DefiniteLength length = unit == "px"    ? DefiniteLength::pixels(*value)
                                : unit == "rem" ? DefiniteLength::rems(*value)
                                                : DefiniteLength::fraction(*value / 100.0f);
        // Each property sets one axis of one size, so "w-[320px] max-w-[50%]" gives both a width
        // of 320 pixels and a maximum of half.
        if (property == "w") style.size.width = Length(length);
        else if (property == "h") style.size.height = Length(length);
        else if (property == "min-w") style.min_size.width = Length(length);
        else if (property == "min-h") style.min_size.height = Length(length);
        else if (property == "max-w") style.max_size.width = Length(length);
        else style.max_size.height = Length(length);
      });
  return style;
}

}  // namespace headless::components::rich_text::rich_text::xmarkdown::xhtml::xhelper
