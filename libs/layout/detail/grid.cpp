// Grid layout: items placed on explicit and implicit tracks, tracks sized
// from the items' contributions (columns first, then rows with the column
// widths known), aligned in the container, items aligned in their areas.

#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "layout/detail/align.h"
#include "layout/detail/compute.h"
#include "layout/detail/grid_placement.h"
#include "layout/detail/grid_tracks.h"

namespace layout::detail {
namespace {

// An item's contributions per axis, by kind, once computed.
class KeptContributions {
 public:
  // Axis and kind share one flat index: axis 1 with a kind of value 2 lands on 1 * 3 + 2 = 5, the
  // last of the six slots. This holds only while axis is 0 or 1 and the kind's value stays below
  // 3. An empty result means not computed yet, which is different from a stored zero.
  std::optional<float> get(size_t axis, Contribution kind) const {
    const size_t at = axis * 3 + static_cast<size_t>(kind);
    if (!(m_present & (1u << at))) return std::nullopt;
    return m_values[at];
  }
  void set(size_t axis, Contribution kind, float value) {
    const size_t at = axis * 3 + static_cast<size_t>(kind);
    m_values[at] = value;
    m_present = static_cast<uint8_t>(m_present | (1u << at));
  }
  void reset(size_t axis, Contribution kind) {
    m_present = static_cast<uint8_t>(m_present & ~(1u << (axis * 3 + static_cast<size_t>(kind))));
  }

 private:
  std::array<float, 6> m_values {};
  // One bit per slot of `m_values`. Zero is a valid contribution, so the value alone could not
  // tell whether it was ever set.
  uint8_t m_present { 0 };
};

// NOTE: the sizing passes walk every item several times: an item keeps
// what they read of it here, in few bytes, rather than in its node's
// style, which spreads over several cache lines.
struct GridItem {
  uint32_t node { kNoNode };
  // The child's index among all the children of the container, hidden and absolute ones included.
  uint32_t order { 0 };
  // Both spans hold track indexes counted from the first track of the grid, implicit ones
  // included, with `end` exclusive. They can therefore index `m_columns` and `m_rows` directly.
  TrackSpan columns {};
  TrackSpan rows {};
  KeptContributions contributions {};
  // True when the item is baseline-aligned and one row high. `row_baselines` sets it, and `run`
  // reads it again when it places the item.
  bool baseline_item { false };
  // Its self-alignment per axis, and whether its style sets no size there.
  std::array<AlignItems, 2> align {};
  std::array<bool, 2> auto_size {};
  // Distance from the top of the margin box down to the baseline. It is found once before the rows
  // are sized and again when the final areas are known.
  float ascent { 0.0f };
  // Extra space above the item that brings its baseline down to the one its row shares. It counts
  // in the vertical contributions, so the row grows enough to hold the shifted item.
  float shim { 0.0f };
  // Where `GridLayout::m_boxes` keeps the box of an item whose
  // percentages refer to its area; none for the others, whose box the tree
  // keeps.
  uint32_t box_memo { kNoNode };
};

// An item's box resolved against one area size, the last asked: the
// sizing passes ask for each item's box many times against few sizes.
struct BoxMemo {
  // Needed beside `basis`, because a basis with both axes empty is a real question (the column
  // pass asks it) and equals the default value.
  bool valid { false };
  Size<std::optional<float>> basis {};
  Box box {};
};

// Flattens the repetitions into one entry per track: a track A repeated 2 times and then B once
// gives A, A, B. The limit bounds the total rather than each repetition, so once it is reached the
// remaining entries add nothing.
std::vector<TrackSizing> expand(const TrackList& list) {
  std::vector<TrackSizing> out;
  for (const TrackRepetition& rep : list) {
    for (uint16_t i = 0; i < rep.count && out.size() < static_cast<size_t>(kGridLineLimit); ++i) {
      out.push_back(rep.track);
    }
  }
  return out;
}

// Whether two lists of tracks are sized alike: the same sizing functions.
bool same_sizing(const std::vector<Track>& a, const std::vector<Track>& b) {
  // Base sizes and positions are left out of the comparison: they are results of sizing, while the
  // question is whether contributions found against one list still hold for the other.
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    if (a[k].min_kind != b[k].min_kind || a[k].max_kind != b[k].max_kind || a[k].min_fixed != b[k].min_fixed ||
        a[k].max_fixed != b[k].max_fixed || a[k].fr != b[k].fr) {
      return false;
    }
  }
  return true;
}

class GridLayout {
 public:
  // Keeps references to the context and the input, so both must outlive the object.
  GridLayout(Context& ctx, uint32_t index, const LayoutInput& in)
      : m_ctx(ctx), m_index(index), m_in(in), m_style(ctx.style(index)) {}

  LayoutOutput run();

 private:
  bool perform() const { return m_in.run_mode == RunMode::PerformLayout; }
  void collect_children();
  std::vector<Track> tracks_for(Axis axis, std::optional<float> basis) const;
  void size_axis(Axis axis, std::vector<Track>& tracks, AvailableSpace space);
  float contribution(size_t item, Axis axis, Contribution kind);
  // The item's box against an area of content-box size `basis`, as
  // `Context::box_ref` resolves it. Valid until the next call for the item.
  const Box& item_box(const GridItem& it, Size<std::optional<float>> basis) {
    // Such an item's box does not depend on its area, so `basis` is ignored here.
    if (it.box_memo == kNoNode) return m_ctx.own_box(it.node);
    // `m_boxes` stops growing once `run` has built the items, so references into it stay in place.
    // A call for the same item with another basis does overwrite the box behind them.
    BoxMemo& memo = m_boxes[it.box_memo];
    if (!memo.valid || memo.basis != basis) {
      memo.box = resolve_box(m_ctx.style(it.node), basis, SizingMode::InherentSize);
      memo.basis = basis;
      memo.valid = true;
    }
    return memo.box;
  }
  // Drops the minimum contributions on the axis.
  void forget(Axis axis) {
    for (GridItem& it : m_items) it.contributions.reset(axis == Axis::Horizontal ? 0 : 1, Contribution::Minimum);
  }
  // Sets `either` when the answer holds for both content constraints.
  float measured_contribution(GridItem& it, Axis axis, Contribution kind, bool& either);
  AlignItems self_alignment(const GridItem& it, Axis axis) const { return it.align[axis == Axis::Horizontal ? 0 : 1]; }
  AlignItems style_self_alignment(const Style& cs, Axis axis) const;
  bool stretches(const GridItem& it, Axis axis, const Box& box) const;
  void position_tracks(std::vector<Track>& tracks, Axis axis, float inner) const;
  float area_start(const std::vector<Track>& tracks, TrackSpan s) const { return tracks[s.start].position; }
  // Measured from the start of the first track to the end of the last, so it includes the gaps and
  // any space distributed between tracks. With positions 0 and 60 and bases 50 and 40, the area is
  // 60 + 40 - 0 = 100. The tracks must have been through `position_tracks`, and the span must hold
  // at least one track.
  float area_size(const std::vector<Track>& tracks, TrackSpan s) const {
    return tracks[s.end - 1].position + tracks[s.end - 1].base - tracks[s.start].position;
  }
  void row_baselines();
  std::optional<float> line_position(const std::vector<Track>& tracks, int32_t line, bool is_end) const;

  Context& m_ctx;
  uint32_t m_index;
  const LayoutInput& m_in;
  const Style& m_style;
  Box m_box {};
  // The container's own size per axis, empty until it is known. `run` fills the empty axes as it
  // goes, width first, and `m_inner` must be derived again after each change.
  Size<std::optional<float>> m_fixed {};
  Size<std::optional<float>> m_inner {};
  Size<float> m_gap {};
  std::vector<std::pair<uint32_t, uint32_t>> m_flow {};
  std::vector<AbsoluteChild> m_absolute {};
  std::vector<GridItem> m_items {};
  // The items' columns and rows, by item, as the track sizing reads them.
  std::array<std::vector<TrackSpan>, 2> m_spans {};
  std::vector<BoxMemo> m_boxes {};
  // The range of lines the grid covers, with 0 as the first explicit line. The starts are negative
  // when items stand before the explicit grid, and they are subtracted to turn a line into a track
  // index.
  GridExtent m_extent {};
  std::vector<TrackSizing> m_explicit_columns {};
  std::vector<TrackSizing> m_explicit_rows {};
  std::vector<Track> m_columns {};
  // While the columns are sized this holds the rows' sizing functions only. Bases and positions
  // mean something after the row passes.
  std::vector<Track> m_rows {};
  std::map<size_t, float> m_row_ascent {};
};

void GridLayout::collect_children() {
  uint32_t order = 0;
  for (NodeId c : m_ctx.children(m_index)) {
    // Counted for hidden and absolute children too, so the order follows the list of children: an
    // in-flow child, a hidden one and another in-flow one get 0, 1 and 2.
    uint32_t o = order++;
    const Style& cs = m_ctx.style(c.index);
    if (cs.display == Display::None) {
      // Only a performing run writes to the tree; a measuring run leaves the hidden child as it
      // is.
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

std::vector<Track> GridLayout::tracks_for(Axis axis, std::optional<float> basis) const {
  const std::vector<TrackSizing>& explicit_tracks = axis == Axis::Horizontal ? m_explicit_columns : m_explicit_rows;
  int32_t start = axis == Axis::Horizontal ? m_extent.column_start : m_extent.row_start;
  int32_t end = axis == Axis::Horizontal ? m_extent.column_end : m_extent.row_end;
  std::vector<TrackSizing> sizing;
  sizing.reserve(static_cast<size_t>(end - start));
  // Walks the lines of the whole grid, and those outside the explicit list get a default track.
  // With an extent from -1 to 3 and two explicit tracks, lines -1 and 2 are default ones and the
  // first explicit track ends up at index 1.
  for (int32_t line = start; line < end; ++line) {
    if (line >= 0 && line < static_cast<int32_t>(explicit_tracks.size())) {
      sizing.push_back(explicit_tracks[static_cast<size_t>(line)]);
    } else {
      sizing.push_back(TrackSizing {});
    }
  }
  return make_tracks(sizing, basis);
}

AlignItems GridLayout::style_self_alignment(const Style& cs, Axis axis) const {
  // NOTE: the horizontal self-alignment is always `normal`; `normal`
  // stretches, except a box with an aspect ratio, which starts.
  std::optional<AlignItems> a;
  // The item's own value wins over the container's. When neither is set, `a` stays empty and is
  // treated as `normal` below.
  if (axis == Axis::Vertical) a = cs.align_self ? cs.align_self : m_style.align_items;
  if (!a) return cs.aspect_ratio ? AlignItems::Start : AlignItems::Stretch;
  return *a;
}

bool GridLayout::stretches(const GridItem& it, Axis axis, const Box& box) const {
  const size_t a = axis == Axis::Horizontal ? 0 : 1;
  // An auto margin on either side rules out stretching, because the margin takes the free space
  // itself when the item is placed.
  return it.align[a] == AlignItems::Stretch && it.auto_size[a] && !box.margin_auto.start(axis) &&
         !box.margin_auto.end(axis);
}

// Finds the min-content or max-content contribution: the item's outer size on the axis, margins
// included. On the vertical axis the columns must already be positioned, since the item is
// measured at the width of its area, and the shim must be set, since it is part of the result.
float GridLayout::measured_contribution(GridItem& it, Axis axis, Contribution kind, bool& either) {
  LayoutInput ci;
  AvailableSpace constraint = kind == Contribution::MinContent ? AvailableSpace::min_content()
                                                               : AvailableSpace::max_content();
  const Node& n = m_ctx.node(it.node);
  // A box without content is its style's size under either constraint, and
  // so is a leaf's height, which only its width changes.
  either = (n.children.empty() && !n.measured && !n.is_grid()) ||
           (axis == Axis::Vertical && n.height_ignores_constraint());
  const float shim = axis == Axis::Vertical ? it.shim : 0.0f;
  // On the horizontal axis the area's width is what is being worked out, so the box is resolved
  // with no basis at all. On the vertical axis the column widths are settled and serve as the
  // basis.
  const Box& box = item_box(it, axis == Axis::Horizontal
                                   ? Size<std::optional<float>> {}
                                   : Size<std::optional<float>> { area_size(m_columns, it.columns), std::nullopt });
  if (axis == Axis::Horizontal) {
    // Rows are not sized yet: only rows of fixed size bound the height.
    AvailableSpace height = AvailableSpace::max_content();
    // With no rows known yet there is nothing to index, and the height stays a max-content
    // constraint.
    bool fixed = !m_rows.empty();
    // Starts from the gaps inside the span, one fewer than its rows. Two fixed rows of 40 and 60
    // with a gap of 10 give 10 + 40 + 60 = 110 as the available height. One row without a fixed
    // maximum drops the bound altogether.
    float sum = m_gap.height * static_cast<float>(it.rows.end - it.rows.start - 1);
    for (size_t k = it.rows.start; fixed && k < it.rows.end; ++k) {
      if (m_rows[k].max_kind != MaxTrackSizing::Kind::Fixed) {
        fixed = false;
      } else {
        sum += m_rows[k].max_fixed;
      }
    }
    if (fixed) height = AvailableSpace::definite(sum);
    ci.available = { constraint, height };
  } else {
    float area_w = area_size(m_columns, it.columns);
    if (stretches(it, Axis::Horizontal, box)) {
      // The item is measured at the width it will be stretched to. The floor is applied after the
      // clamp, so it wins over the maximum: an area of 200 with margins of 20 and a maximum of 150
      // gives 150, but a floor of 160 raises it to 160.
      float w = clamp_size(area_w - box.margin_sum(Axis::Horizontal), box.min.width, box.max.width);
      ci.known.width = std::max(w, box.floor.width);
    }
    ci.parent_size = { area_w, std::nullopt };
    ci.available = { AvailableSpace::definite(area_w), constraint };
  }
  // A size of its own on the axis is the box's size there, whatever its
  // content: nothing needs laying out.
  if (const std::optional<float> own = box.size.get(axis)) {
    // The result no longer depends on the constraint, so `contribution` may store it for both
    // content kinds.
    either = true;
    return std::max(clamp_size(*own, box.min.get(axis), box.max.get(axis)), box.floor.get(axis)) +
           box.margin_sum(axis) + shim;
  }
  float size = measure_node(m_ctx, it.node, ci, requested(axis)).size.get(axis);
  return size + box.margin_sum(axis) + shim;
}

// Answers from the item's kept values where it can. Content contributions are measured; the
// minimum one is derived from the style, the tracks spanned and, where needed, the min-content
// contribution, which the method asks of itself. Since the minimum depends on the tracks, it must
// be dropped with `forget` when their sizing functions or the gap change.
float GridLayout::contribution(size_t index, Axis axis, Contribution kind) {
  GridItem& it = m_items[index];
  const size_t slot = axis == Axis::Horizontal ? 0 : 1;
  if (const std::optional<float> kept = it.contributions.get(slot, kind)) return *kept;
  if (kind != Contribution::Minimum) {
    bool either = false;
    const float v = measured_contribution(it, axis, kind, either);
    it.contributions.set(slot, kind, v);
    // One measurement answers both content kinds here, which saves laying the item out a second
    // time for the other.
    if (either) {
      const Contribution other = kind == Contribution::MinContent ? Contribution::MaxContent : Contribution::MinContent;
      it.contributions.set(slot, other, v);
    }
    return v;
  }
  const Style& cs = m_ctx.style(it.node);
  const std::vector<Track>& tracks = axis == Axis::Horizontal ? m_columns : m_rows;
  TrackSpan span = axis == Axis::Horizontal ? it.columns : it.rows;
  std::optional<float> basis =
      axis == Axis::Vertical ? std::optional<float>(area_size(m_columns, it.columns)) : std::nullopt;
  const Box& box = item_box(it, { basis, std::nullopt });
  float margins = box.margin_sum(axis) + (axis == Axis::Vertical ? it.shim : 0.0f);
  // Read before the content contribution is asked, which may resolve the
  // item's box again.
  const float floor = box.floor.get(axis);
  float v = 0.0f;
  // Resolved without a basis, so only a size that needs no reference counts as set here. The
  // min-content contribution then returns that size, clamped and with its margins.
  if (cs.size.get(axis).resolve(std::nullopt)) {
    v = contribution(index, axis, Contribution::MinContent);
  } else if (!cs.min_size.get(axis).is_auto()) {
    // A minimum that cannot be resolved without a basis counts as zero, and the floor still holds.
    // A minimum of 50 with a floor of 20 and margins of 10 contributes 60.
    v = std::max(cs.min_size.get(axis).resolve(std::nullopt).value_or(0.0f), floor) + margins;
  } else {
    bool auto_min_track = false;
    bool flexible = false;
    bool all_fixed_max = true;
    float fixed_sum = 0.0f;
    for (size_t k = span.start; k < span.end; ++k) {
      auto_min_track = auto_min_track || tracks[k].min_kind == MinTrackSizing::Kind::Auto;
      flexible = flexible || tracks[k].flexible();
      all_fixed_max = all_fixed_max && tracks[k].max_kind == MaxTrackSizing::Kind::Fixed;
      // Adds up `max_fixed` whatever the kind of the track, so the sum has a meaning only when
      // `all_fixed_max` is still true after the loop.
      fixed_sum += tracks[k].max_fixed;
    }
    // The automatic minimum does not look at content in three cases: the item scrolls, none of its
    // tracks has an auto minimum, or it spans several tracks of which one is flexible. Only the
    // floor and the margins are left then.
    if (is_scroll_container(cs) || !auto_min_track || (span.end - span.start > 1 && flexible)) {
      v = floor + margins;
    } else {
      v = contribution(index, axis, Contribution::MinContent);
      if (all_fixed_max) {
        float gaps = m_gap.get(axis) * static_cast<float>(span.end - span.start - 1);
        // Content cannot ask for more than its tracks may grow to. With a min-content contribution
        // of 180 and two tracks with a fixed maximum of 60 and a gap of 10, the limit is 130 and
        // so is the result. The floor with margins keeps the limit from going below what the box
        // needs.
        v = std::min(v, std::max(fixed_sum + gaps, floor + margins));
      }
    }
  }
  it.contributions.set(slot, kind, v);
  return v;
}

void GridLayout::size_axis(Axis axis, std::vector<Track>& tracks, AvailableSpace space) {
  const std::vector<TrackSpan>& spans = m_spans[axis == Axis::Horizontal ? 0 : 1];
  TrackSizingInput in;
  in.gap = m_gap.get(axis);
  in.space = space;
  // The box's limits are for its outer size, while the tracks fill the content box, so they are
  // converted first.
  if (m_box.min.get(axis)) in.min_inner = m_box.content_of_outer(axis, *m_box.min.get(axis));
  if (m_box.max.get(axis)) in.max_inner = m_box.content_of_outer(axis, *m_box.max.get(axis));
  std::optional<AlignContent> content = axis == Axis::Horizontal ? m_style.justify_content : m_style.align_content;
  // Auto tracks may take up leftover space only when content alignment is unset or is stretch; any
  // other value leaves that space to `position_tracks`.
  in.stretch_auto = !content || *content == AlignContent::Stretch;
  const size_t slot = axis == Axis::Horizontal ? 0 : 1;
  // The item number passed back is an index into `spans`, so `m_spans` and `m_items` must keep the
  // same order.
  size_tracks(tracks, spans, in, [&](size_t item, Contribution kind) {
    // Most questions are asked again: the kept answer is read here.
    const std::optional<float> kept = m_items[item].contributions.get(slot, kind);
    return kept ? *kept : contribution(item, axis, kind);
  });
}

void GridLayout::position_tracks(std::vector<Track>& tracks, Axis axis, float inner) const {
  float gap = m_gap.get(axis);
  // The test for an empty list keeps the unsigned `size() - 1` from wrapping around.
  float used = gap * static_cast<float>(tracks.empty() ? 0 : tracks.size() - 1);
  for (const Track& t : tracks) used += t.base;
  std::optional<AlignContent> mode = axis == Axis::Horizontal ? m_style.justify_content : m_style.align_content;
  Distribution d = distribute(logical_alignment(mode.value_or(AlignContent::Start), false), inner - used,
                              tracks.size());
  // Positions count from the start of the content box. With tracks of 100 and 100, a gap of 20, a
  // leading space of 40 and nothing extra between, they are 40 and 160.
  float at = d.leading;
  for (Track& t : tracks) {
    t.position = at;
    at += t.base + gap + d.between;
  }
}

// Measures the baseline items at their final widths and gives each the shim that lines it up with
// its row. It has to run after the columns are positioned and before any vertical contribution is
// asked, because those are kept with the shim included.
void GridLayout::row_baselines() {
  m_row_ascent.clear();
  for (GridItem& it : m_items) {
    it.baseline_item = self_alignment(it, Axis::Vertical) == AlignItems::Baseline && it.rows.end - it.rows.start == 1;
    if (!it.baseline_item) continue;
    float area_w = area_size(m_columns, it.columns);
    const Box& box = item_box(it, { area_w, std::nullopt });
    LayoutInput ci;
    if (stretches(it, Axis::Horizontal, box)) {
      float w = clamp_size(area_w - box.margin_sum(Axis::Horizontal), box.min.width, box.max.width);
      ci.known.width = std::max(w, box.floor.width);
    }
    ci.parent_size = { area_w, std::nullopt };
    ci.available = { AvailableSpace::definite(area_w), AvailableSpace::max_content() };
    // Without this flag a size query may return before it works out a baseline, as `run` does for
    // a nested grid.
    ci.need_baseline = true;
    LayoutOutput out = measure_node(m_ctx, it.node, ci, RequestedAxis::Both);
    // An item without a baseline uses its bottom edge, so its height stands in.
    it.ascent = box.margin.top + out.baseline.value_or(out.size.height);
    // A new entry starts at zero, so a row's ascent never falls below zero, even when a negative
    // margin makes an item's own ascent negative.
    float& best = m_row_ascent[it.rows.start];
    best = std::max(best, it.ascent);
  }
  // A second pass, because a shim needs the greatest ascent of the whole row. Ascents of 12 and 20
  // in one row give shims of 8 and 0.
  for (GridItem& it : m_items) {
    if (it.baseline_item) it.shim = m_row_ascent[it.rows.start] - it.ascent;
  }
}

std::optional<float> GridLayout::line_position(const std::vector<Track>& tracks, int32_t line, bool is_end) const {
  // A line outside the grid has no position; the caller then keeps the edge it had.
  if (tracks.empty() || line < 0 || line > static_cast<int32_t>(tracks.size())) return std::nullopt;
  size_t k = static_cast<size_t>(line);
  if (k == tracks.size() || (is_end && k > 0)) return tracks[k - 1].position + tracks[k - 1].base;
  return tracks[k].position;
}

// Settles the width, then the columns, then the height and the rows, and last places the items,
// returning as soon as the question asked has its answer. It appends to the member lists without
// clearing them, so it is to be called once per object.
LayoutOutput GridLayout::run() {
  m_box = m_ctx.box(m_index, m_in.parent_size, m_in.sizing_mode);
  m_fixed = fixed_size(m_box, m_in.known);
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
    // An axis that is not known is reported as zero; this can only be one the caller did not ask
    // for.
    out.size = { m_fixed.width.value_or(0.0f), m_fixed.height.value_or(0.0f) };
    return out;
  }
  m_inner = content_of(m_box, m_fixed);
  collect_children();

  m_explicit_columns = expand(m_style.grid_template_columns);
  m_explicit_rows = expand(m_style.grid_template_rows);
  std::vector<GridLine> rows, columns;
  rows.reserve(m_flow.size());
  columns.reserve(m_flow.size());
  for (auto [node, order] : m_flow) {
    rows.push_back(m_ctx.style(node).grid_row);
    columns.push_back(m_ctx.style(node).grid_column);
  }
  // The areas come back in the order of `m_flow`, and `m_extent` is filled in by the same call, so
  // the track indexes below can only be computed after it.
  std::vector<GridArea> areas = place_grid_items(rows, columns, static_cast<int32_t>(m_explicit_rows.size()),
                                                 static_cast<int32_t>(m_explicit_columns.size()), m_extent);
  m_items.reserve(m_flow.size());
  for (auto& spans : m_spans) spans.reserve(m_flow.size());
  for (size_t i = 0; i < m_flow.size(); ++i) {
    GridItem it;
    it.node = m_flow[i].first;
    it.order = m_flow[i].second;
    // Moves lines to track indexes. An area from -1 to 1 in a grid that starts at -1 becomes 0 to
    // 2.
    it.columns = { static_cast<uint32_t>(areas[i].column.start - m_extent.column_start),
                   static_cast<uint32_t>(areas[i].column.end - m_extent.column_start) };
    it.rows = { static_cast<uint32_t>(areas[i].row.start - m_extent.row_start),
                static_cast<uint32_t>(areas[i].row.end - m_extent.row_start) };
    const Style& cs = m_ctx.style(it.node);
    it.align = { style_self_alignment(cs, Axis::Horizontal), style_self_alignment(cs, Axis::Vertical) };
    it.auto_size = { cs.size.width.is_auto(), cs.size.height.is_auto() };
    m_spans[0].push_back(it.columns);
    m_spans[1].push_back(it.rows);
    const Node& n = m_ctx.node(it.node);
    // Only boxes that depend on the parent's size get a memo slot; the index is taken before the
    // slot is added, so it points at the new one.
    if (n.uses_parent_width() || n.uses_parent_height()) {
      it.box_memo = static_cast<uint32_t>(m_boxes.size());
      m_boxes.emplace_back();
    }
    m_items.push_back(it);
  }
  auto resolve_gaps = [&] {
    // Has to be run again after each change of `m_inner`: a percentage gap counts as zero while
    // its axis is unknown and gets its real value afterwards. Negative gaps become zero.
    m_gap.width = std::max(0.0f, m_style.gap.width.resolve_or_zero(m_inner.width));
    m_gap.height = std::max(0.0f, m_style.gap.height.resolve_or_zero(m_inner.height));
  };
  resolve_gaps();

  // Columns. Rows are only known by their sizing functions here.
  m_rows = tracks_for(Axis::Vertical, m_inner.height);
  auto grid_width = [&] { return spanned_size(m_columns, { 0, static_cast<uint32_t>(m_columns.size()) }, m_gap.width); };
  // The gaps the first passes size with; without them the minimum
  // contributions are found with the final gaps only.
  Size<float> sized_gap = m_gap;
  if (!m_fixed.width) {
    AvailableSpace space = m_in.available.width;
    float content = 0.0f;
    m_columns = tracks_for(Axis::Horizontal, std::nullopt);
    if (space.is_definite()) {
      // The width fits the content within the space offered. With a limit of 300, a max-content
      // width of 250 is used as it is. If it is 500, the columns are sized again at min-content: a
      // result of 200 gives 300, and one of 350 gives 350, overflowing the limit.
      float limit = content_space(m_box, Axis::Horizontal, space).value();
      size_axis(Axis::Horizontal, m_columns, AvailableSpace::max_content());
      content = m_columns.empty() ? 0.0f : grid_width();
      if (content > limit) {
        size_axis(Axis::Horizontal, m_columns, AvailableSpace::min_content());
        content = std::max(m_columns.empty() ? 0.0f : grid_width(), limit);
      }
    } else {
      size_axis(Axis::Horizontal, m_columns, space);
      content = m_columns.empty() ? 0.0f : grid_width();
    }
    m_fixed.width = finish_size(m_box, Axis::Horizontal, content);
    // The height follows from the width just found. This must come before `m_inner` is derived
    // again, so that row percentages and the row gap can use it.
    if (m_box.ratio && !m_fixed.height) {
      float h = clamp_size(through_ratio(*m_box.ratio, Axis::Horizontal, *m_fixed.width), m_box.min.height,
                           m_box.max.height);
      m_fixed.height = std::max(h, m_box.floor.height);
    }
    m_inner = content_of(m_box, m_fixed);
    resolve_gaps();
    // A query for the width alone ends here, before the rows are sized.
    if (answered(m_in.axis)) {
      out.size = { *m_fixed.width, m_fixed.height.value_or(0.0f) };
      return out;
    }
  }
  const float inner_w = *m_inner.width;
  {
    std::vector<Track> columns = tracks_for(Axis::Horizontal, inner_w);
    // The content contributions stay; the minimum contribution depends on
    // the tracks, whose percentages now resolve, and on the gap.
    if (!same_sizing(columns, m_columns) || m_gap.width != sized_gap.width) forget(Axis::Horizontal);
    m_columns = std::move(columns);
  }
  // Sized again even if a pass above has already done it, now against the final content width,
  // which can differ from the one the content asked for.
  size_axis(Axis::Horizontal, m_columns, AvailableSpace::definite(inner_w));
  // From here on `area_size` works for the columns, which the baselines and all vertical
  // contributions rely on.
  position_tracks(m_columns, Axis::Horizontal, inner_w);

  // Rows, with the items' widths known.
  row_baselines();
  auto grid_height = [&] { return spanned_size(m_rows, { 0, static_cast<uint32_t>(m_rows.size()) }, m_gap.height); };
  if (!m_fixed.height) {
    // A definite available height is treated as max-content: it does not squeeze the rows, and the
    // container becomes as tall as they need.
    AvailableSpace space = m_in.available.height.is_min_content() ? AvailableSpace::min_content()
                                                                  : AvailableSpace::max_content();
    m_rows = tracks_for(Axis::Vertical, std::nullopt);
    sized_gap.height = m_gap.height;
    size_axis(Axis::Vertical, m_rows, space);
    float content = m_rows.empty() ? 0.0f : grid_height();
    m_fixed.height = finish_size(m_box, Axis::Vertical, content);
    m_inner = content_of(m_box, m_fixed);
    resolve_gaps();
  }
  const float inner_h = *m_inner.height;
  {
    std::vector<Track> rows = tracks_for(Axis::Vertical, inner_h);
    // Percentage rows and gaps may resolve differently now that the height is known, and the
    // minimum contributions were found with the old ones.
    if (!same_sizing(rows, m_rows) || m_gap.height != sized_gap.height) forget(Axis::Vertical);
    m_rows = std::move(rows);
  }
  size_axis(Axis::Vertical, m_rows, AvailableSpace::definite(inner_h));
  position_tracks(m_rows, Axis::Vertical, inner_h);

  const Size<float> size { *m_fixed.width, *m_fixed.height };
  out.size = size;
  if (size_only) {
    out.content_size = padding_box_extent(m_box, size);
    return out;
  }

  // Items in their areas.
  const Point<float> origin { m_box.border.left + m_box.padding.left, m_box.border.top + m_box.padding.top };
  Size<float> extent {};
  struct Placed {
    Size<float> size;
    Rect<float> margin;
    Point<float> at;
    std::optional<float> baseline;
  };
  // Placement takes two loops over the items: the first finds sizes, margins and ascents, the
  // second positions. A baseline item can only be positioned when every item of its row has given
  // its ascent.
  std::vector<Placed> placed(m_items.size());
  std::map<size_t, float> final_ascent;
  for (size_t i = 0; i < m_items.size(); ++i) {
    GridItem& it = m_items[i];
    Size<float> area { area_size(m_columns, it.columns), area_size(m_rows, it.rows) };
    Size<std::optional<float>> area_opt { area.width, area.height };
    const Box& box = item_box(it, area_opt);
    Size<std::optional<float>> known = fixed_size(box, {});
    for (Axis a : { Axis::Horizontal, Axis::Vertical }) {
      if (!known.get(a) && stretches(it, a, box)) {
        float v = clamp_size(area.get(a) - box.margin_sum(a), box.min.get(a), box.max.get(a));
        known.get(a) = std::max(v, box.floor.get(a));
      }
    }
    known = fixed_size(box, known);
    LayoutInput ci;
    ci.parent_size = area_opt;
    ci.available = { AvailableSpace::definite(area.width), AvailableSpace::definite(area.height) };
    ci.known = known;
    // A baseline item is measured even when both its sizes are known, since its ascent is needed
    // as well.
    if (!known.width || !known.height || it.baseline_item) {
      ci.need_baseline = it.baseline_item;
      LayoutOutput m = measure_node(m_ctx, it.node, ci, RequestedAxis::Both);
      if (!known.width) known.width = m.size.width;
      if (!known.height) known.height = m.size.height;
      if (it.baseline_item) {
        // Replaces the ascent found before row sizing: the area's height is known now and can
        // change the item's height, and with it the baseline.
        it.ascent = box.margin.top + m.baseline.value_or(m.size.height);
        float& best = final_ascent[it.rows.start];
        best = std::max(best, it.ascent);
      }
    }
    Placed& p = placed[i];
    p.size = { *known.width, *known.height };
    p.margin = box.margin;
    for (Axis a : { Axis::Horizontal, Axis::Vertical }) {
      bool s = box.margin_auto.start(a);
      bool e = box.margin_auto.end(a);
      if (!s && !e) continue;
      // Auto margins never turn negative: an item larger than its area gets zero there. With an
      // area of 200, a size of 100 and no other margins, two auto margins get 50 each and a single
      // one gets 100.
      float free = std::max(0.0f, area.get(a) - p.size.get(a) - p.margin.sum(a));
      if (s && e) {
        p.margin.start(a) = p.margin.end(a) = free / 2;
      } else if (s) {
        p.margin.start(a) = free;
      } else {
        p.margin.end(a) = free;
      }
    }
  }
  for (size_t i = 0; i < m_items.size(); ++i) {
    GridItem& it = m_items[i];
    Placed& p = placed[i];
    const Style& cs = m_ctx.style(it.node);
    Size<float> area { area_size(m_columns, it.columns), area_size(m_rows, it.rows) };
    Point<float> start { area_start(m_columns, it.columns), area_start(m_rows, it.rows) };
    const Box& box = item_box(it, { area.width, area.height });
    for (Axis a : { Axis::Horizontal, Axis::Vertical }) {
      float offset = p.margin.start(a);
      // With an auto margin on the axis the free space is already in `p.margin`, so aligning as
      // well would count it twice.
      if (!box.margin_auto.start(a) && !box.margin_auto.end(a)) {
        // May be negative, unlike the space for auto margins: an item 40 too large that is
        // centered starts 20 before its area.
        float free = area.get(a) - p.size.get(a) - p.margin.sum(a);
        switch (self_alignment(it, a)) {
          case AlignItems::End:
          case AlignItems::FlexEnd:
            offset += free;
            break;
          case AlignItems::Center:
            offset += free / 2;
            break;
          case AlignItems::Baseline:
            // Puts the item's baseline on the row's. With a row ascent of 20, an own ascent of 12
            // and a top margin of 2, the offset is 10, and the baseline, 10 below the item's top,
            // lands at 20. A baseline item that spans several rows stays at the start.
            if (a == Axis::Vertical && it.baseline_item) offset = final_ascent[it.rows.start] - it.ascent + p.margin.top;
            break;
          default:
            break;
        }
      }
      p.at.get(a) = origin.get(a) + start.get(a) + offset;
    }
    Point<float> rel = relative_offset(cs, { area.width, area.height });
    // Applied after alignment, so the shift moves this item alone and leaves the tracks and the
    // other items where they are.
    p.at = { p.at.x + rel.x, p.at.y + rel.y };
    if (perform()) {
      LayoutInput ci;
      ci.run_mode = RunMode::PerformLayout;
      ci.known = { p.size.width, p.size.height };
      ci.parent_size = { area.width, area.height };
      ci.available = { AvailableSpace::definite(area.width), AvailableSpace::definite(area.height) };
      LayoutOutput io = compute_node(m_ctx, it.node, ci);
      // Kept so that the container's own baseline can be found below without measuring the item
      // again.
      p.baseline = io.baseline;
      place_child(m_ctx, it.node, it.order, p.at, p.margin);
    }
    extend_content(extent, p.at, p.size);
  }

  // The first baseline: the first row's shared baseline, else the first
  // item of the first row in grid order.
  {
    std::optional<size_t> first;
    // Read from the spans, a fraction of the items' size.
    const auto& columns = m_spans[0];
    const auto& rows = m_spans[1];
    for (size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].start != 0) continue;
      // The strict comparison keeps the earlier item when two start in the same column.
      if (!first || columns[i].start < columns[*first].start) first = i;
    }
    // Checked with `count`, because indexing the map would create an entry for a row that has no
    // baseline items.
    if (final_ascent.count(0)) {
      out.baseline = origin.y + m_rows[0].position + final_ascent[0];
    } else if (first) {
      GridItem& it = m_items[*first];
      Placed& p = placed[*first];
      std::optional<float> b = p.baseline;
      // A measuring run has not laid the item out, so its baseline is asked for here, at the size
      // already settled.
      if (!perform()) {
        LayoutInput ci;
        ci.known = { p.size.width, p.size.height };
        ci.need_baseline = true;
        b = measure_node(m_ctx, it.node, ci, RequestedAxis::Both).baseline;
      }
      out.baseline = p.at.y + b.value_or(p.size.height);
    }
    out.baseline_valid = true;
  }

  if (perform()) {
    for (const AbsoluteChild& base : m_absolute) {
      AbsoluteChild child = base;
      const Style& cs = m_ctx.style(child.node);
      // A grid area given by lines is the containing block on that axis;
      // an auto line stands for the padding edge.
      Point<float> cb_origin { m_box.border.left, m_box.border.top };
      Size<float> cb_size { std::max(0.0f, size.width - m_box.border.left - m_box.border.right - m_box.gutter.width),
                            std::max(0.0f, size.height - m_box.border.top - m_box.border.bottom - m_box.gutter.height) };
      for (Axis a : { Axis::Horizontal, Axis::Vertical }) {
        const GridLine& g = a == Axis::Horizontal ? cs.grid_column : cs.grid_row;
        const std::vector<Track>& tracks = a == Axis::Horizontal ? m_columns : m_rows;
        // Negative lines count back from the end of the explicit grid, so the explicit count is
        // needed and not the number of tracks, which includes implicit ones.
        int32_t explicit_count = static_cast<int32_t>(a == Axis::Horizontal ? m_explicit_columns.size()
                                                                            : m_explicit_rows.size());
        int32_t shift = a == Axis::Horizontal ? m_extent.column_start : m_extent.row_start;
        float lo = cb_origin.get(a);
        float hi = lo + cb_size.get(a);
        float content_start = origin.get(a);
        if (g.start.kind == GridPlacement::Kind::Line) {
          ResolvedPlacement r = resolve_placement({ g.start, GridPlacement::auto_() }, explicit_count);
          if (auto p = line_position(tracks, r.start - shift, false)) lo = content_start + *p;
        }
        if (g.end.kind == GridPlacement::Kind::Line) {
          ResolvedPlacement r = resolve_placement({ GridPlacement::auto_(), g.end }, explicit_count);
          if (auto p = line_position(tracks, r.start + r.span - shift, true)) hi = content_start + *p;
        }
        cb_origin.get(a) = lo;
        cb_size.get(a) = std::max(0.0f, hi - lo);
      }
      child.cb_origin = cb_origin;
      child.cb_size = cb_size;
      // Without insets the box sits in its containing block (its grid area,
      // or the padding box), at the start, or vertically where its
      // align-self puts it.
      auto static_position = [&](uint32_t, Size<float> margin_box) {
        Point<float> p = cb_origin;
        float free = cb_size.height - margin_box.height;
        // The child's own alignment comes first, then the container's, then start. Values not
        // listed, such as stretch and baseline, also leave the box at the start.
        switch (cs.align_self.value_or(m_style.align_items.value_or(AlignItems::Start))) {
          case AlignItems::End:
          case AlignItems::FlexEnd:
            p.y += free;
            break;
          case AlignItems::Center:
            p.y += free / 2;
            break;
          default:
            break;
        }
        return p;
      };
      layout_absolute_child(m_ctx, m_box, size, child, static_position, extent);
    }
    out.content_size = finish_content(m_box, size, extent, !m_items.empty() || !m_absolute.empty());
    write_own_layout(m_ctx, m_index, m_box, size, out.content_size);
  } else {
    // Absolute children are not laid out in a measuring run, so they do not count as content here.
    out.content_size = finish_content(m_box, size, extent, !m_items.empty());
  }
  return out;
}

}  // namespace

// Builds a fresh object for each call, as `run` gathers its children and items in members. The
// object does not outlive the call, so holding references to the arguments is enough.
LayoutOutput compute_grid(Context& ctx, uint32_t index, const LayoutInput& input) {
  GridLayout grid(ctx, index, input);
  return grid.run();
}

}  // namespace layout::detail
