// Flexible box layout: items in lines along the main axis, flexed to fill
// the line, lines stacked and aligned on the cross axis. The steps follow
// the flex layout algorithm of CSS Flexible Box Layout level 1.

#include <array>
#include <cmath>
#include <vector>

#include "layout/detail/align.h"
#include "layout/detail/compute.h"

namespace layout::detail {
namespace {

struct FlexItem {
  // NOTE: user-provided, so that making an item writes only the initial
  // values below: value-initialising an aggregate-like item clears it
  // first, with a string instruction, slow to start, for every item.
  FlexItem() {}
  uint32_t node { kNoNode };
  uint32_t order { 0 };
  // Position among the in-flow children.
  uint32_t flow_index { 0 };
  // The tree's or the container's memo of the item, either outliving the
  // computation.
  const Box* box { nullptr };
  AlignItems align { AlignItems::Stretch };
  float grow { 0.0f };
  float shrink { 1.0f };
  // Border-box cross size usable while finding the base size, if definite.
  std::optional<float> definite_cross {};
  float base { 0.0f };
  float inner_base { 0.0f };
  // The base size came from the content's own size, so it is never below
  // the automatic minimum.
  bool base_from_content { false };
  // A percentage of its box or flex basis refers to the container.
  bool reads_basis { false };
  // Its minimum main size is `auto`.
  bool min_main_auto { true };
  // Of its box, as the flexing loops read them again and again (the items
  // in a row, one after the other, not their boxes): the margins on each
  // axis, and the main axis' floor and maximum.
  float margin_main { 0.0f };
  float margin_cross { 0.0f };
  float floor_main { 0.0f };
  std::optional<float> max_main {};
  float hyp_main { 0.0f };
  std::optional<float> auto_min {};
  float target { 0.0f };
  bool frozen { false };
  float violation { 0.0f };
  float hyp_cross { 0.0f };
  bool baseline_item { false };
  float baseline { 0.0f };
  float cross { 0.0f };
  Rect<float> margin {};
  Point<float> position {};
};

struct FlexLine {
  size_t begin { 0 };
  size_t end { 0 };
  float cross { 0.0f };
  // The baseline items' shared baseline, from the line's cross start, and
  // the cross size of their margin boxes aligned on it.
  float max_ascent { 0.0f };
  float baseline_extent { 0.0f };
  bool has_baseline_items { false };
  float position { 0.0f };
};

constexpr float kLineFitSlack = 0.001f;

// What the sizing passes of one container work out again for an item: its
// resolved box when its percentages make it depend on the basis (else the
// tree keeps it) and its content main size under a min-content or
// max-content constraint, as last asked.
struct ItemMemo {
  // Entries are valid for the computation whose number they carry, so that
  // a new computation starts without clearing them.
  struct Entry {
    uint64_t computation { 0 };
    LayoutInput input {};
    float size { 0.0f };
  };
  std::array<Entry, 2> by_constraint {};
  uint64_t box_computation { 0 };
  Size<std::optional<float>> box_basis {};
  Box box {};
};

struct FlexScratch : Scratch {
  std::vector<std::pair<uint32_t, uint32_t>> flow {};
  std::vector<ItemMemo> memos {};
  // Numbers the computations that used these buffers, from 1.
  uint64_t computation { 0 };
  std::vector<AbsoluteChild> absolute {};
  std::vector<FlexItem> items {};
  std::vector<FlexLine> lines {};
};

class FlexLayout {
 public:
  FlexLayout(Context& ctx, uint32_t index, const LayoutInput& in, FlexScratch& scratch)
      : m_ctx(ctx),
        m_index(index),
        m_in(in),
        m_style(ctx.style(index)),
        m_box(ctx.box_ref(index, in.parent_size, in.sizing_mode, m_box_storage)),
        m_flow(scratch.flow),
        m_memos(scratch.memos),
        m_computation(++scratch.computation),
        m_absolute(scratch.absolute),
        m_items(scratch.items),
        m_lines(scratch.lines) {
    m_flow.clear();
    m_absolute.clear();
    m_items.clear();
    m_lines.clear();
  }

  LayoutOutput run();

 private:
  bool perform() const { return m_in.run_mode == RunMode::PerformLayout; }
  Size<std::optional<float>> percent_basis() const {
    return { m_inner.width, m_height_definite ? m_inner.height : std::nullopt };
  }
  const Style& item_style(const FlexItem& it) const { return m_ctx.style(it.node); }
  float margins(const FlexItem& it, Axis a) const { return a == m_main ? it.margin_main : it.margin_cross; }
  bool auto_cross_margin(const FlexItem& it) const {
    return it.box->margin_auto.start(m_cross) || it.box->margin_auto.end(m_cross);
  }
  bool is_stretched(const FlexItem& it) const {
    return it.align == AlignItems::Stretch && !it.box->size.get(m_cross) && !auto_cross_margin(it);
  }
  // The border-box cross size of a stretched item on a line of the given
  // cross size: bounded by its own min and max cross sizes, not by those
  // its aspect ratio carries across from the main axis.
  float stretched_cross(const FlexItem& it, float line_cross) const {
    const Box& b = *it.box;
    std::optional<float> min = b.min.get(m_cross);
    std::optional<float> max = b.max.get(m_cross);
    if (b.ratio) {
      const Style& cs = item_style(it);
      const std::optional<float> basis = percent_basis().get(m_cross);
      min = cs.min_size.get(m_cross).resolve(basis);
      max = cs.max_size.get(m_cross).resolve(basis);
    }
    return std::max(clamp_size(line_cross - margins(it, m_cross), min, max), b.floor.get(m_cross));
  }
  // Whether an item's final height is no basis for its children's
  // percentages. In a row: when it is neither stretched nor set by its
  // style (directly or through its ratio). In a column: when neither the
  // column's height nor the item's flex basis is definite.
  bool height_indefinite(const FlexItem& it) const {
    if (m_row) return !is_stretched(it) && !it.box->size.height && !it.box->ratio;
    if (m_height_definite) return false;
    const Dimension basis = item_style(it).flex_basis;
    if (basis.is_auto()) return !it.box->size.height;
    return !basis.resolve(percent_basis().height);
  }
  // Where a line's baseline items share their baseline, from the line's
  // cross start: the group sits at the line's flex-start, its far edge
  // under wrap-reverse.
  float shared_baseline(const FlexLine& line) const {
    return line.max_ascent + (m_wrap_reverse ? line.cross - line.baseline_extent : 0.0f);
  }
  Size<float> make_size(float main, float cross) const {
    Size<float> s;
    s.get(m_main) = main;
    s.get(m_cross) = cross;
    return s;
  }

  void collect_children();
  AvailableSpace item_space(Axis a) const;
  void prepare_items(std::optional<float> inner_main, AvailableSpace main_space);
  void prepare_item(FlexItem& it, uint32_t i, const Size<std::optional<float>>& parent, bool min_content);
  void finish_item(FlexItem& it);
  float content_main_size(const FlexItem& it, AvailableSpace constraint);
  float min_main(FlexItem& it);
  std::optional<float> lower_bound(FlexItem& it, float value);
  float main_contribution(FlexItem& it, AvailableSpace constraint);
  float intrinsic_main(AvailableSpace constraint);
  void collect_lines(float inner_main);
  void resolve_flexible_lengths(FlexLine& line, float inner_main);
  void hypothetical_cross_sizes();
  void line_cross_sizes();
  void align_main(float inner_main);
  void align_cross(float inner_cross);
  Point<float> static_position(uint32_t child, Size<float> margin_box) const;

  Context& m_ctx;
  uint32_t m_index;
  const LayoutInput& m_in;
  const Style& m_style;
  BoxSlot m_box_storage {};
  const Box& m_box;
  Axis m_main { Axis::Horizontal };
  Axis m_cross { Axis::Vertical };
  bool m_row { true };
  bool m_reverse { false };
  bool m_wrap { false };
  bool m_wrap_reverse { false };

  Size<std::optional<float>> m_fixed {};
  Size<std::optional<float>> m_inner {};
  // Whether the height was fixed before looking at the items. A height
  // found from the content is not a basis for the items' percentages; a
  // width is (as in block layout, percentages of the inline size resolve
  // against the final width).
  bool m_height_definite { false };
  float m_main_gap { 0.0f };
  float m_cross_gap { 0.0f };
  // What the items were last prepared for.
  bool m_prepared { false };
  bool m_prepared_min_content { false };
  Size<std::optional<float>> m_prepared_basis {};
  std::optional<float> m_prepared_cross {};
  std::vector<std::pair<uint32_t, uint32_t>>& m_flow;
  std::vector<ItemMemo>& m_memos;
  uint64_t m_computation;
  std::vector<AbsoluteChild>& m_absolute;
  std::vector<FlexItem>& m_items;
  std::vector<FlexLine>& m_lines;
};

void FlexLayout::collect_children() {
  uint32_t order = 0;
  for (NodeId c : m_ctx.children(m_index)) {
    uint32_t o = order++;
    const Style& cs = m_ctx.style(c.index);
    if (cs.display == Display::None) {
      if (perform()) {
        hide_subtree(m_ctx, c.index);
        m_ctx.node(c.index).unrounded.order = o;
      }
    } else if (cs.position == Position::Absolute) {
      m_absolute.push_back({ c.index, o });
    } else {
      m_flow.push_back({ c.index, o });
    }
  }
}

AvailableSpace FlexLayout::item_space(Axis a) const {
  if (m_inner.get(a)) return AvailableSpace::definite(*m_inner.get(a));
  return content_space(m_box, a, m_in.available.get(a));
}

float FlexLayout::content_main_size(const FlexItem& it, AvailableSpace constraint) {
  LayoutInput ci;
  ci.sizing_mode = SizingMode::ContentSize;
  // A width does not depend on the height, unless through an aspect ratio:
  // in a row, the cross size is given only then, so that the passes before
  // and after the container's height is known ask the same question.
  if (!m_row || it.box->ratio) ci.known.get(m_cross) = it.definite_cross;
  ci.parent_size = percent_basis();
  ci.available.get(m_main) = constraint;
  // NOTE: an intrinsic width does not depend on the height available, so
  // in a row the question is asked without it, and the answer serves every
  // height the row is given.
  ci.available.get(m_cross) = m_row ? AvailableSpace::max_content() : item_space(m_cross);
  ci.run_mode = RunMode::ComputeSize;
  ci.axis = requested(m_main);
  ItemMemo::Entry& memo = m_memos[it.flow_index].by_constraint[constraint.is_min_content() ? 0 : 1];
  if (memo.computation == m_computation && memo.input == ci) return memo.size;
  memo = { m_computation, ci, compute_node(m_ctx, it.node, ci).size.get(m_main) };
  return memo.size;
}

// The used minimum main size: the style's, or for `auto` the automatic
// minimum (0 for scroll containers, else the content-based minimum).
float FlexLayout::min_main(FlexItem& it) {
  const Style& cs = item_style(it);
  if (!cs.min_size.get(m_main).is_auto()) return it.box->min.get(m_main).value_or(0.0f);
  if (is_scroll_container(cs)) return 0.0f;
  if (!it.auto_min) {
    float v = content_main_size(it, AvailableSpace::min_content());
    // With an aspect ratio, the cross axis' min and max sizes carried
    // across it bound the content's size.
    if (it.box->ratio) v = clamp_size(v, it.box->min.get(m_main), it.box->max.get(m_main));
    if (it.box->size.get(m_main)) v = std::min(v, *it.box->size.get(m_main));
    if (it.box->max.get(m_main)) v = std::min(v, *it.box->max.get(m_main));
    it.auto_min = v;
  }
  return *it.auto_min;
}

// The minimum that clamping `value` needs, if it can matter. An automatic
// minimum is at most the min-content size, so it cannot raise a size that
// is at least a content-based base size; it is only worked out (a
// min-content measurement) when it might.
std::optional<float> FlexLayout::lower_bound(FlexItem& it, float value) {
  if (!it.min_main_auto) return it.box->min.get(m_main);
  if (it.base_from_content && value >= it.base) return std::nullopt;
  // Nor is it above a preferred main size.
  if (it.box->size.get(m_main) && value >= *it.box->size.get(m_main)) return std::nullopt;
  return min_main(it);
}

void FlexLayout::prepare_items(std::optional<float> inner_main, AvailableSpace main_space) {
  Size<std::optional<float>> saved_inner = m_inner;
  m_inner.get(m_main) = inner_main;
  const Size<std::optional<float>> parent = percent_basis();
  // The items depend on the main size given only through the percentage
  // basis (a column's is its width alone until its height is definite),
  // and only where a percentage of theirs refers to it, and on the cross
  // size: when neither changed since the last preparation of this
  // computation, the items prepared then are these items, but for those
  // that read a basis that changed.
  const bool min_content = main_space.is_min_content();
  if (m_prepared && m_prepared_cross == m_inner.get(m_cross) && m_prepared_min_content == min_content) {
    if (m_prepared_basis != parent) {
      for (FlexItem& it : m_items) {
        if (!it.reads_basis) continue;
        uint32_t i = it.flow_index;
        it = FlexItem {};
        prepare_item(it, i, parent, min_content);
        finish_item(it);
      }
      m_prepared_basis = parent;
    }
    m_inner = saved_inner;
    return;
  }
  m_prepared = true;
  m_prepared_basis = parent;
  m_prepared_cross = m_inner.get(m_cross);
  m_prepared_min_content = min_content;
  m_items.clear();
  m_items.reserve(m_flow.size());
  for (uint32_t i = 0; i < m_flow.size(); ++i) {
    // Built where it stays (the vector has room for every item), and
    // finished while it is at hand: an item's hypothetical main size needs
    // only its own base size.
    FlexItem& it = m_items.emplace_back();
    prepare_item(it, i, parent, min_content);
    finish_item(it);
  }
  m_inner = saved_inner;
}

// The hypothetical main size, from the item's base size.
void FlexLayout::finish_item(FlexItem& it) {
  std::optional<float> min = lower_bound(it, it.base);
  it.hyp_main = std::max(clamp_size(it.base, min, it.max_main), it.floor_main);
}

// Item `i` of the flow against the percentage basis `parent`, up to its
// base size. Inlined into both callers: a call per item would slow the
// common full pass.
[[gnu::always_inline]] inline void FlexLayout::prepare_item(FlexItem& it, uint32_t i, const Size<std::optional<float>>& parent,
                                                          bool min_content) {
  auto [node, order] = m_flow[i];
  const Style& cs = m_ctx.style(node);
  it.node = node;
  it.order = order;
  it.flow_index = i;
  const Node& n = m_ctx.node(node);
  it.reads_basis = n.uses_parent_width() || n.uses_parent_height() || cs.flex_basis.is_percent();
  if (n.uses_parent_width() || n.uses_parent_height()) {
    ItemMemo& memo = m_memos[i];
    if (memo.box_computation != m_computation || memo.box_basis != parent) {
      memo.box = m_ctx.box(node, parent, SizingMode::InherentSize);
      memo.box_basis = parent;
      memo.box_computation = m_computation;
    }
    it.box = &memo.box;
  } else {
    // The same against any basis: the tree keeps it.
    it.box = &m_ctx.own_box(node);
  }
  it.min_main_auto = cs.min_size.get(m_main).is_auto();
  it.margin_main = it.box->margin.sum(m_main);
  it.margin_cross = it.box->margin.sum(m_cross);
  it.floor_main = it.box->floor.get(m_main);
  it.max_main = it.box->max.get(m_main);
  it.align = cs.align_self ? *cs.align_self : m_style.align_items.value_or(AlignItems::Stretch);
  it.grow = cs.flex_grow;
  it.shrink = cs.flex_shrink;
  it.baseline_item = m_row && it.align == AlignItems::Baseline && !auto_cross_margin(it);
  const Box& b = *it.box;
  if (b.size.get(m_cross)) {
    it.definite_cross =
        std::max(clamp_size(*b.size.get(m_cross), b.min.get(m_cross), b.max.get(m_cross)), b.floor.get(m_cross));
  } else if (is_stretched(it) && !m_wrap && m_inner.get(m_cross)) {
    it.definite_cross = stretched_cross(it, *m_inner.get(m_cross));
  }

  std::optional<float> basis = cs.flex_basis.resolve(parent.get(m_main));
  if (!basis && cs.flex_basis.is_auto()) basis = b.size.get(m_main);
  if (basis) {
    it.base = *basis;
  } else if (b.ratio && it.definite_cross) {
    it.base = through_ratio(*b.ratio, m_cross, *it.definite_cross);
  } else if (b.ratio && !m_row) {
    // A column item's height follows its width through the ratio; a row
    // item's width comes from its content, as without one.
    LayoutInput ci;
    ci.sizing_mode = SizingMode::ContentSize;
    ci.parent_size = parent;
    ci.available.get(m_main) = AvailableSpace::max_content();
    ci.available.get(m_cross) = item_space(m_cross);
    float cross = measure_node(m_ctx, node, ci, requested(m_cross)).size.get(m_cross);
    it.base = through_ratio(*b.ratio, m_cross, cross);
  } else {
    AvailableSpace c = min_content ? AvailableSpace::min_content() : AvailableSpace::max_content();
    it.base = content_main_size(it, c);
    // A minimum carried across the ratio can still raise it.
    it.base_from_content = !b.ratio;
  }
  // The content box cannot be negative: a basis below the padding and
  // border counts as that much. The scrollbar gutter is left out, so a
  // scroll container can still shrink below it.
  it.base = std::max(it.base, b.floor.get(m_main));
  it.inner_base = it.base - b.floor.get(m_main);
}

// An item's outer min-content or max-content contribution to a row: its
// preferred width, or else its content's, within its min and max widths.
// The flex basis plays no part (as in browsers); an automatic minimum
// cannot raise it, being at most the content's min-content size or the
// preferred width.
float FlexLayout::main_contribution(FlexItem& it, AvailableSpace constraint) {
  const Box& b = *it.box;
  float c = b.size.get(m_main) ? *b.size.get(m_main) : content_main_size(it, constraint);
  c = std::max(clamp_size(c, b.min.get(m_main), b.max.get(m_main)), b.floor.get(m_main));
  return c + margins(it, m_main);
}

// The min-content or max-content main size of the container's content box.
// A row sums its items' contributions (a wrapping row's min-content size is
// the largest one); a column stacks its items' hypothetical main sizes.
float FlexLayout::intrinsic_main(AvailableSpace constraint) {
  if (m_items.empty()) return 0.0f;
  const float gaps = m_main_gap * static_cast<float>(m_items.size() - 1);
  if (!m_row) {
    float sum = gaps;
    for (const FlexItem& it : m_items) sum += it.hyp_main + margins(it, m_main);
    return sum;
  }
  if (m_wrap && constraint.is_min_content()) {
    float best = 0.0f;
    for (FlexItem& it : m_items) best = std::max(best, main_contribution(it, constraint));
    return best;
  }
  float sum = gaps;
  for (FlexItem& it : m_items) sum += main_contribution(it, constraint);
  return sum;
}

void FlexLayout::collect_lines(float inner_main) {
  m_lines.clear();
  if (m_items.empty()) return;
  if (!m_wrap) {
    m_lines.push_back({ 0, m_items.size() });
    return;
  }
  size_t begin = 0;
  float used = 0.0f;
  for (size_t i = 0; i < m_items.size(); ++i) {
    float outer = m_items[i].hyp_main + margins(m_items[i], m_main);
    if (i > begin && used + m_main_gap + outer > inner_main + kLineFitSlack) {
      m_lines.push_back({ begin, i });
      begin = i;
      used = outer;
    } else {
      used += (i > begin ? m_main_gap : 0.0f) + outer;
    }
  }
  m_lines.push_back({ begin, m_items.size() });
}

void FlexLayout::resolve_flexible_lengths(FlexLine& line, float inner_main) {
  const size_t n = line.end - line.begin;
  const float space = inner_main - m_main_gap * static_cast<float>(n - 1);
  float sum_hyp = 0.0f;
  for (size_t i = line.begin; i < line.end; ++i) sum_hyp += m_items[i].hyp_main + margins(m_items[i], m_main);
  const bool growing = sum_hyp < space;

  // NOTE: each walk below does for every item, in the items' order, what
  // the algorithm's steps do one after the other (each step reads only the
  // item's own state and what the steps before gave for the whole line),
  // so that a long line is walked twice a round rather than five times.
  // What a round reads of the line: whether any item is unfrozen, the sums
  // of the unfrozen items' flex factors and scaled shrink factors, and the
  // main size the items take.
  struct Sums {
    bool any_unfrozen { false };
    float factor { 0.0f };
    float scaled { 0.0f };
    float used { 0.0f };
  };
  auto add = [&](Sums& sums, const FlexItem& it) {
    sums.used += (it.frozen ? it.target : it.base) + margins(it, m_main);
    if (it.frozen) return;
    sums.any_unfrozen = true;
    sums.factor += growing ? it.grow : it.shrink;
    sums.scaled += it.shrink * it.inner_base;
  };
  Sums sums;
  for (size_t i = line.begin; i < line.end; ++i) {
    FlexItem& it = m_items[i];
    it.target = it.base;
    it.frozen = false;
    float factor = growing ? it.grow : it.shrink;
    if (factor == 0.0f || (growing && it.base > it.hyp_main) || (!growing && it.base < it.hyp_main)) {
      it.frozen = true;
      it.target = it.hyp_main;
    }
    add(sums, it);
  }
  const float initial_free = space - sums.used;

  while (sums.any_unfrozen) {
    const float factor_sum = sums.factor;
    const float scaled_sum = sums.scaled;
    float remaining = space - sums.used;
    if (factor_sum < 1.0f) {
      float scaled = initial_free * factor_sum;
      if (std::fabs(scaled) < std::fabs(remaining)) remaining = scaled;
    }
    // The targets, clamped.
    float total_violation = 0.0f;
    for (size_t i = line.begin; i < line.end; ++i) {
      FlexItem& it = m_items[i];
      if (it.frozen) continue;
      if (remaining != 0.0f) {
        if (growing) {
          it.target = it.base + remaining * (it.grow / factor_sum);
        } else if (scaled_sum != 0.0f) {
          it.target = it.base - std::fabs(remaining) * (it.shrink * it.inner_base / scaled_sum);
        }
      } else {
        it.target = it.base;
      }
      std::optional<float> min = lower_bound(it, it.target);
      float clamped = std::max(clamp_size(it.target, min, it.max_main), it.floor_main);
      it.violation = clamped - it.target;
      it.target = clamped;
      total_violation += it.violation;
    }
    // The items the violations freeze, and the next round's sums.
    sums = Sums {};
    for (size_t i = line.begin; i < line.end; ++i) {
      FlexItem& it = m_items[i];
      if (!it.frozen && (total_violation == 0.0f || (total_violation > 0.0f && it.violation > 0.0f) ||
                         (total_violation < 0.0f && it.violation < 0.0f))) {
        it.frozen = true;
      }
      add(sums, it);
    }
  }
}

void FlexLayout::hypothetical_cross_sizes() {
  for (FlexItem& it : m_items) {
    // A stretched item of a single line with a definite cross size, and an
    // item whose style sets its cross size, need no measuring.
    if (!it.baseline_item && it.definite_cross &&
        (it.box->size.get(m_cross) || (is_stretched(it) && !m_wrap && m_inner.get(m_cross)))) {
      it.hyp_cross = *it.definite_cross;
      continue;
    }
    LayoutInput ci;
    ci.known.get(m_main) = it.target;
    ci.parent_size = percent_basis();
    ci.available.get(m_main) = AvailableSpace::definite(it.target);
    // An auto height is the content's, whatever height is available; asking
    // without it lets the measuring pass and the final layout share answers.
    ci.available.get(m_cross) = m_row ? content_height_space(item_space(m_cross)) : item_space(m_cross);
    ci.need_baseline = it.baseline_item;
    LayoutOutput out = measure_node(m_ctx, it.node, ci, it.baseline_item ? RequestedAxis::Both : requested(m_cross));
    it.hyp_cross = out.size.get(m_cross);
    // NOTE: a box without a baseline of its own aligns by one synthesised
    // from its border box: its bottom edge.
    if (it.baseline_item) it.baseline = out.baseline.value_or(out.size.height);
  }
}

void FlexLayout::line_cross_sizes() {
  for (FlexLine& line : m_lines) {
    float max_ascent = 0.0f;
    float max_descent = 0.0f;
    float max_other = 0.0f;
    for (size_t i = line.begin; i < line.end; ++i) {
      const FlexItem& it = m_items[i];
      float outer = it.hyp_cross + margins(it, m_cross);
      if (it.baseline_item) {
        float ascent = it.baseline + it.box->margin.top;
        max_ascent = std::max(max_ascent, ascent);
        max_descent = std::max(max_descent, outer - ascent);
        line.has_baseline_items = true;
      } else {
        max_other = std::max(max_other, outer);
      }
    }
    line.max_ascent = max_ascent;
    line.baseline_extent = max_ascent + max_descent;
    if (!m_wrap && m_inner.get(m_cross)) {
      line.cross = *m_inner.get(m_cross);
      continue;
    }
    line.cross = std::max({ max_ascent + max_descent, max_other, 0.0f });
    if (!m_wrap) {
      std::optional<float> min, max;
      if (m_box.min.get(m_cross)) min = *m_box.min.get(m_cross) - m_box.inset.get(m_cross);
      if (m_box.max.get(m_cross)) max = *m_box.max.get(m_cross) - m_box.inset.get(m_cross);
      line.cross = clamp_size(line.cross, min, max);
    }
  }
}

void FlexLayout::align_main(float inner_main) {
  AlignContent justify = m_style.justify_content.value_or(AlignContent::FlexStart);
  justify = logical_alignment(justify, m_reverse);
  for (const FlexLine& line : m_lines) {
    const size_t n = line.end - line.begin;
    float used = m_main_gap * static_cast<float>(n - 1);
    int auto_margins = 0;
    for (size_t i = line.begin; i < line.end; ++i) {
      FlexItem& it = m_items[i];
      it.margin = it.box->margin;
      used += it.target + margins(it, m_main);
      auto_margins += (it.box->margin_auto.start(m_main) ? 1 : 0) + (it.box->margin_auto.end(m_main) ? 1 : 0);
    }
    float free = inner_main - used;
    if (free > 0.0f && auto_margins > 0) {
      float each = free / static_cast<float>(auto_margins);
      for (size_t i = line.begin; i < line.end; ++i) {
        FlexItem& it = m_items[i];
        if (it.box->margin_auto.start(m_main)) it.margin.start(m_main) = each;
        if (it.box->margin_auto.end(m_main)) it.margin.end(m_main) = each;
      }
      free = 0.0f;
    }
    Distribution d = distribute(justify, free, n);
    float offset = d.leading;
    for (size_t i = line.begin; i < line.end; ++i) {
      FlexItem& it = m_items[i];
      float lead_margin = m_reverse ? it.margin.end(m_main) : it.margin.start(m_main);
      float trail_margin = m_reverse ? it.margin.start(m_main) : it.margin.end(m_main);
      float logical = offset + lead_margin;
      it.position.get(m_main) = m_reverse ? inner_main - logical - it.target : logical;
      offset = logical + it.target + trail_margin + m_main_gap + d.between;
    }
  }
}

void FlexLayout::align_cross(float inner_cross) {
  const size_t n = m_lines.size();
  float total = m_cross_gap * static_cast<float>(n > 0 ? n - 1 : 0);
  for (const FlexLine& line : m_lines) total += line.cross;
  Distribution d {};
  if (m_wrap) {
    AlignContent ac = logical_alignment(m_style.align_content.value_or(AlignContent::Stretch), m_wrap_reverse);
    d = distribute(ac, inner_cross - total, n);
  }
  float offset = d.leading;
  for (FlexLine& line : m_lines) {
    line.position = m_wrap_reverse ? inner_cross - offset - line.cross : offset;
    offset += line.cross + m_cross_gap + d.between;
  }
  for (FlexLine& line : m_lines) {
    for (size_t i = line.begin; i < line.end; ++i) {
      FlexItem& it = m_items[i];
      float outer = it.cross + margins(it, m_cross);
      float free = line.cross - outer;
      float within = 0.0f;
      if (auto_cross_margin(it)) {
        bool s = it.box->margin_auto.start(m_cross);
        bool e = it.box->margin_auto.end(m_cross);
        if (free > 0.0f) {
          if (s && e) {
            it.margin.start(m_cross) = it.margin.end(m_cross) = free / 2;
          } else if (s) {
            it.margin.start(m_cross) = free;
          } else {
            it.margin.end(m_cross) = free;
          }
        } else if (s) {
          it.margin.start(m_cross) = 0.0f;
          it.margin.end(m_cross) += free;
        } else {
          it.margin.end(m_cross) = line.cross - it.cross - it.margin.start(m_cross);
        }
        within = it.margin.start(m_cross);
      } else if (it.baseline_item) {
        within = shared_baseline(line) - it.baseline;
      } else {
        AlignItems align = it.align == AlignItems::Baseline ? AlignItems::FlexStart : it.align;
        float off = 0.0f;
        switch (logical_self_alignment(align, m_wrap_reverse)) {
          case AlignItems::FlexEnd:
            off = free;
            break;
          case AlignItems::Center:
            off = free / 2;
            break;
          default:
            off = 0.0f;
            break;
        }
        float lead_margin = m_wrap_reverse ? it.margin.end(m_cross) : it.margin.start(m_cross);
        float logical = off + lead_margin;
        within = m_wrap_reverse ? line.cross - logical - it.cross : logical;
      }
      it.position.get(m_cross) = line.position + within;
    }
  }
}

Point<float> FlexLayout::static_position(uint32_t child, Size<float> margin_box) const {
  const Style& cs = m_ctx.style(child);
  const float inner_main = m_inner.get(m_main).value_or(0.0f);
  const float inner_cross = m_inner.get(m_cross).value_or(0.0f);
  AlignContent justify = logical_alignment(m_style.justify_content.value_or(AlignContent::FlexStart), m_reverse);
  float main_free = inner_main - margin_box.get(m_main);
  float main_off = 0.0f;
  switch (justify) {
    case AlignContent::FlexEnd:
      main_off = main_free;
      break;
    case AlignContent::Center:
      main_off = main_free / 2;
      break;
    case AlignContent::SpaceAround:
    case AlignContent::SpaceEvenly:
      main_off = std::max(0.0f, main_free / 2);
      break;
    default:
      break;
  }
  AlignItems align = cs.align_self ? *cs.align_self : m_style.align_items.value_or(AlignItems::Stretch);
  // A box out of flow has no baseline to share: it sits at the start.
  if (align == AlignItems::Baseline) align = AlignItems::Start;
  float cross_free = inner_cross - margin_box.get(m_cross);
  float cross_off = 0.0f;
  switch (logical_self_alignment(align, m_wrap_reverse)) {
    case AlignItems::FlexEnd:
      cross_off = cross_free;
      break;
    case AlignItems::Center:
      cross_off = cross_free / 2;
      break;
    default:
      break;
  }
  Point<float> p { m_box.border.left + m_box.padding.left, m_box.border.top + m_box.padding.top };
  p.get(m_main) += m_reverse ? main_free - main_off : main_off;
  p.get(m_cross) += m_wrap_reverse ? cross_free - cross_off : cross_off;
  return p;
}

LayoutOutput FlexLayout::run() {
  m_row = is_row(m_style.flex_direction);
  m_main = m_row ? Axis::Horizontal : Axis::Vertical;
  m_cross = other_axis(m_main);
  m_reverse = is_reverse(m_style.flex_direction);
  m_wrap = m_style.flex_wrap != FlexWrap::NoWrap;
  m_wrap_reverse = m_style.flex_wrap == FlexWrap::WrapReverse;
  m_fixed = fixed_size(m_box, m_in.known);
  m_height_definite = m_fixed.height.has_value() && !m_in.height_indefinite;

  LayoutOutput out;
  out.top_margin = CollapsibleMargins::of(m_box.margin.top);
  out.bottom_margin = CollapsibleMargins::of(m_box.margin.bottom);
  const bool size_only = !perform() && !m_in.need_baseline;
  auto answered = [&](RequestedAxis axis) {
    if (!size_only) return false;
    bool w = static_cast<bool>(m_fixed.width);
    bool h = static_cast<bool>(m_fixed.height);
    return (w && h) || (axis == RequestedAxis::Horizontal && w) || (axis == RequestedAxis::Vertical && h);
  };
  if (answered(m_in.axis)) {
    out.size = { m_fixed.width.value_or(0.0f), m_fixed.height.value_or(0.0f) };
    return out;
  }

  m_inner = content_of(m_box, m_fixed);
  collect_children();
  if (m_memos.size() < m_flow.size()) m_memos.resize(m_flow.size());

  // The min-content or max-content width of a single-line column is the
  // largest such contribution of its items; no line needs laying out for it.
  // (A row's height is not: it depends on the widths the items flex to.)
  const AvailableSpace cross_space = m_in.available.get(m_cross);
  if (size_only && !m_row && !m_wrap && m_in.axis == requested(m_cross) && !m_fixed.get(m_cross) && !cross_space.is_definite()) {
    float best = 0.0f;
    for (auto [node, order] : m_flow) {
      LayoutInput ci;
      ci.parent_size = percent_basis();
      ci.available.get(m_cross) = cross_space;
      ci.available.get(m_main) = AvailableSpace::max_content();
      Box cb = m_ctx.box(node, percent_basis(), SizingMode::InherentSize);
      float c = measure_node(m_ctx, node, ci, requested(m_cross)).size.get(m_cross);
      best = std::max(best, c + cb.margin_sum(m_cross));
    }
    out.size.get(m_cross) = finish_size(m_box, m_cross, best);
    out.size.get(m_main) = m_fixed.get(m_main).value_or(0.0f);
    return out;
  }
  auto gap = [&](LengthPercentage g, Axis a) { return std::max(0.0f, g.resolve_or_zero(m_inner.get(a))); };
  m_main_gap = gap(m_row ? m_style.gap.width : m_style.gap.height, m_main);
  m_cross_gap = gap(m_row ? m_style.gap.height : m_style.gap.width, m_cross);

  // The container's main size, when not fixed: fit-content for a row,
  // the max-content size for a column, or the constraint it is sized under.
  if (!m_fixed.get(m_main)) {
    AvailableSpace space = m_in.available.get(m_main);
    float content = 0.0f;
    if (space.is_definite() && m_row) {
      float limit = content_space(m_box, m_main, space).value();
      prepare_items(std::nullopt, AvailableSpace::max_content());
      content = intrinsic_main(AvailableSpace::max_content());
      if (content > limit) {
        prepare_items(std::nullopt, AvailableSpace::min_content());
        content = std::max(intrinsic_main(AvailableSpace::min_content()), limit);
      }
    } else {
      AvailableSpace c = space.is_min_content() ? AvailableSpace::min_content() : AvailableSpace::max_content();
      prepare_items(std::nullopt, c);
      content = intrinsic_main(c);
    }
    m_fixed.get(m_main) = finish_size(m_box, m_main, content);
    if (m_box.ratio && !m_fixed.get(m_cross)) {
      float c = clamp_size(through_ratio(*m_box.ratio, m_main, *m_fixed.get(m_main)), m_box.min.get(m_cross),
                           m_box.max.get(m_cross));
      m_fixed.get(m_cross) = std::max(c, m_box.floor.get(m_cross));
    }
    m_inner = content_of(m_box, m_fixed);
    m_main_gap = gap(m_row ? m_style.gap.width : m_style.gap.height, m_main);
    m_cross_gap = gap(m_row ? m_style.gap.height : m_style.gap.width, m_cross);
    if (answered(m_in.axis)) {
      out.size = { m_fixed.width.value_or(0.0f), m_fixed.height.value_or(0.0f) };
      return out;
    }
  }
  const float inner_main = *m_inner.get(m_main);
  prepare_items(inner_main, AvailableSpace::definite(inner_main));
  collect_lines(inner_main);
  for (FlexLine& line : m_lines) resolve_flexible_lengths(line, inner_main);

  hypothetical_cross_sizes();
  line_cross_sizes();
  if (m_wrap && m_inner.get(m_cross) &&
      m_style.align_content.value_or(AlignContent::Stretch) == AlignContent::Stretch && !m_lines.empty()) {
    float total = m_cross_gap * static_cast<float>(m_lines.size() - 1);
    for (const FlexLine& line : m_lines) total += line.cross;
    float extra = *m_inner.get(m_cross) - total;
    if (extra > 0.0f) {
      for (FlexLine& line : m_lines) line.cross += extra / static_cast<float>(m_lines.size());
    }
  }
  for (FlexLine& line : m_lines) {
    for (size_t i = line.begin; i < line.end; ++i) {
      FlexItem& it = m_items[i];
      if (is_stretched(it)) {
        it.cross = stretched_cross(it, line.cross);
      } else {
        it.cross = it.hyp_cross;
      }
    }
  }
  if (!m_fixed.get(m_cross)) {
    float content = m_cross_gap * static_cast<float>(m_lines.empty() ? 0 : m_lines.size() - 1);
    for (const FlexLine& line : m_lines) content += line.cross;
    m_fixed.get(m_cross) = finish_size(m_box, m_cross, content);
  }
  const Size<float> size { *m_fixed.width, *m_fixed.height };
  out.size = size;
  m_inner = content_of(m_box, m_fixed);
  if (size_only) {
    out.content_size = padding_box_extent(m_box, size);
    return out;
  }

  const float inner_cross = *m_inner.get(m_cross);
  align_main(inner_main);
  align_cross(inner_cross);

  const Point<float> content_origin { m_box.border.left + m_box.padding.left, m_box.border.top + m_box.padding.top };
  Size<float> extent {};
  for (FlexItem& it : m_items) {
    Point<float> rel = relative_offset(item_style(it), percent_basis());
    Point<float> at { content_origin.x + it.position.x + rel.x, content_origin.y + it.position.y + rel.y };
    Size<float> item_size = make_size(it.target, it.cross);
    if (perform()) {
      LayoutInput ci;
      ci.run_mode = RunMode::PerformLayout;
      ci.known = { item_size.width, item_size.height };
      ci.height_indefinite = height_indefinite(it);
      ci.parent_size = percent_basis();
      ci.available = { AvailableSpace::definite(item_size.width), AvailableSpace::definite(item_size.height) };
      LayoutOutput io = compute_node(m_ctx, it.node, ci);
      if (!it.baseline_item) it.baseline = io.baseline.value_or(item_size.height);
      place_child(m_ctx, it.node, it.order, at, it.margin);
    }
    it.position = at;
    extend_content(extent, at, item_size);
  }

  // The first baseline: the shared baseline of the visually first line's
  // baseline items, else that of the line's first item (synthesised from its
  // border box when it has none). In a column-reverse the visually first
  // item is the line's last.
  if (!m_lines.empty()) {
    const FlexLine& first = m_wrap_reverse ? m_lines.back() : m_lines.front();
    if (first.has_baseline_items) {
      out.baseline = content_origin.y + first.position + shared_baseline(first);
    } else {
      FlexItem& it = m_items[!m_row && m_reverse ? first.end - 1 : first.begin];
      if (!perform()) {
        LayoutInput ci;
        Size<float> s = make_size(it.target, it.cross);
        ci.known = { s.width, s.height };
        ci.parent_size = percent_basis();
        ci.need_baseline = true;
        LayoutOutput io = measure_node(m_ctx, it.node, ci, RequestedAxis::Both);
        it.baseline = io.baseline.value_or(s.height);
      }
      out.baseline = it.position.y + it.baseline;
    }
  }
  out.baseline_valid = true;

  if (perform()) {
    for (const AbsoluteChild& child : m_absolute) {
      layout_absolute_child(
          m_ctx, m_box, size, child, [&](uint32_t node, Size<float> mb) { return static_position(node, mb); }, extent);
    }
    out.content_size = finish_content(m_box, size, extent, !m_items.empty() || !m_absolute.empty());
    write_own_layout(m_ctx, m_index, m_box, size, out.content_size);
  } else {
    out.content_size = finish_content(m_box, size, extent, !m_items.empty());
  }
  return out;
}

}  // namespace

LayoutOutput compute_flex(Context& ctx, uint32_t index, const LayoutInput& input) {
  ScratchLease<FlexScratch> scratch(ctx.tree.scratch, ScratchKind::Flex);
  FlexLayout flex(ctx, index, input, scratch.get());
  return flex.run();
}

}  // namespace layout::detail
