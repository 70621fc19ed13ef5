/*
 * Boils a style down to four flags that tell layout which of the parent's dimensions can affect a
 * node.
 */
#include "layout/detail/style_facts.h"

namespace layout::detail {
namespace {

bool sizes_auto(const Style& s) {
  auto none = [](const Size<Dimension>& d) { return d.width.is_auto() && d.height.is_auto(); };
  // One non-auto value on either axis, even just a max height, makes this false.
  return none(s.size) && none(s.min_size) && none(s.max_size) && !s.aspect_ratio;
}

bool refers_to_parent_width(const Style& s) {
  auto dim = [](const Dimension& d) { return d.is_percent(); };
  auto lp = [](const LengthPercentage& l) { return l.is_percent(); };
  // Top and bottom edges count as well, because their percentages resolve against width: a 10% top
  // margin sets this flag, not the height one.
  return dim(s.size.width) || dim(s.min_size.width) || dim(s.max_size.width) || dim(s.margin.left) ||
         dim(s.margin.right) || dim(s.margin.top) || dim(s.margin.bottom) || lp(s.padding.left) ||
         lp(s.padding.right) || lp(s.padding.top) || lp(s.padding.bottom) || lp(s.border.left) ||
         lp(s.border.right) || lp(s.border.top) || lp(s.border.bottom);
}

bool refers_to_parent_height(const Style& s) {
  return s.size.height.is_percent() || s.min_size.height.is_percent() || s.max_size.height.is_percent();
}

}  // namespace

StyleFacts facts_of(const Style& style) {
  // Filled by position into four bools, so a swapped order would still compile.
  return { refers_to_parent_width(style), refers_to_parent_height(style), sizes_auto(style),
           style.display == Display::Grid };
}

}  // namespace layout::detail
