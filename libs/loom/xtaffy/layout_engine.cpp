/*
 * Feeds element styles to the layout tree and reads boxes back. Each request converts a style and
 * adds a node, children before parents, and returns the node's index and version as the id.
 * `compute_layout` then runs the tree, which calls the stored measure closures for sizes. After
 * that `layout_bounds` adds up parent-relative boxes to absolute ones and caches them by node
 * index. Ids, closures and cached bounds hold until `clear`, and the same scale factor has to be
 * used throughout, since cached bounds don't record theirs.
 */
#include "loom/xtaffy/layout_engine.h"

#include <cmath>

#include "xlog/xlog.h"
#include "xstd/panic.h"
#include "xstd/stack_guard.h"

namespace loom::xtaffy {

namespace {
constexpr const char* kTarget = "loom::xtaffy";

// The version fills the high half, so {index 5, version 1} becomes 0x100000005 and a reused index
// gets a different key.
std::uint64_t key(layout::NodeId id) { return (std::uint64_t(id.version) << 32) | id.index; }

// Turns lengths into device pixels. Fractions pass through unscaled, as they are relative and mean
// the same in either unit.
struct Convert {
  float rem;
  float scale;

  // With a rem of 16 and a scale of 2, 1.5 rem gives 48 and 10 pixels give 20.
  float absolute(geometry::AbsoluteLength l) const {
    return l.kind == geometry::AbsoluteLength::Kind::Pixels ? l.value * scale : l.value * rem * scale;
  }
  layout::LengthPercentage definite(geometry::DefiniteLength l) const {
    if (l.is_fraction()) return layout::LengthPercentage::percent(l.value);
    return layout::LengthPercentage::length(absolute(l.fixed()));
  }
  layout::Dimension length(const geometry::Length& l) const {
    if (l.is_auto) return layout::Dimension::auto_();
    if (l.definite.is_fraction()) return layout::Dimension::percent(l.definite.value);
    return layout::Dimension::length(absolute(l.definite.fixed()));
  }
  template <class T, class F>
  auto rect(const geometry::Edges<T>& e, F f) const {
    using R = decltype(f(e.top));
    // Filled by position as left, right, top, bottom. The four share one type, so a swapped pair
    // would still compile.
    return layout::Rect<R> {f(e.left), f(e.right), f(e.top), f(e.bottom)};
  }
  template <class T, class F>
  auto size(const geometry::Size<T>& s, F f) const {
    using R = decltype(f(s.width));
    return layout::Size<R> {f(s.width), f(s.height)};
  }
};

layout::TrackList grid_template(const std::optional<style::GridTemplate>& t) {
  if (!t) return {};
  return layout::repeat_tracks(t->repeat, static_cast<layout::GridTrackMinSize>(t->min_size));
}

layout::GridPlacement placement(const style::GridPlacement& p) {
  switch (p.kind) {
    case style::GridPlacement::Kind::Line:
      return layout::GridPlacement::at_line(p.line);
    case style::GridPlacement::Kind::Span:
      return layout::GridPlacement::span_of(p.span);
    case style::GridPlacement::Kind::Auto:
      break;
  }
  return layout::GridPlacement::auto_();
}

// The product is tested, not the value alone: a finite 3e38 at scale 2 overflows a float to
// infinity and has to be caught as well.
layout::AvailableSpace engine_space(const AvailableSpace& space, float scale) {
  switch (space.kind) {
    case AvailableSpace::Kind::Definite:
      // NOTE: the engine refuses NaN and infinite spaces; a space that is no
      // number lays out as unconstrained instead of stopping the frame.
      if (!std::isfinite(space.value * scale)) return layout::AvailableSpace::max_content();
      return layout::AvailableSpace::definite(space.value * scale);
    case AvailableSpace::Kind::MinContent:
      return layout::AvailableSpace::min_content();
    case AvailableSpace::Kind::MaxContent:
      break;
  }
  return layout::AvailableSpace::max_content();
}

// The way back from `engine_space`, for measure closures, which work in logical pixels.
// `whole_words` stays false here; `width_space` sets it from the measure input.
AvailableSpace logical_space(const layout::AvailableSpace& space, float scale) {
  if (space.is_definite()) return {AvailableSpace::Kind::Definite, space.value() / scale};
  if (space.is_min_content()) return AvailableSpace::min_content();
  return AvailableSpace::max_content();
}

AvailableSpace width_space(const layout::MeasureInput& in, float scale) {
  AvailableSpace out = logical_space(in.available_space.width, scale);
  // The flag is kept with MinContent alone. `same_as` compares it for every kind, so a stray flag
  // would make two equal definite widths differ.
  out.whole_words = in.whole_words && out.kind == AvailableSpace::Kind::MinContent;
  return out;
}
}  // namespace

LayoutEngine::LayoutEngine() = default;
LayoutEngine::~LayoutEngine() = default;
LayoutEngine::LayoutEngine(LayoutEngine&&) noexcept = default;
LayoutEngine& LayoutEngine::operator=(LayoutEngine&&) noexcept = default;

layout::Style LayoutEngine::to_engine_style(const style::Style& s, Pixels rem_size, float scale_factor) {
  Convert c {rem_size.value, scale_factor};
  auto dim = [&](const geometry::Length& l) { return c.length(l); };
  auto lp = [&](const geometry::DefiniteLength& l) { return c.definite(l); };
  layout::Style e;
  // The enum casts in this function carry bare numbers across, so both sides must number their
  // enumerators alike. This stops the build if Table's number differs between the two.
  static_assert(static_cast<int>(style::Display::Table) == static_cast<int>(layout::Display::Table));
  e.display = static_cast<layout::Display>(s.display);
  e.overflow = {static_cast<layout::Overflow>(s.overflow.x), static_cast<layout::Overflow>(s.overflow.y)};
  e.scrollbar_width = c.absolute(s.scrollbar_width);
  e.position = static_cast<layout::Position>(s.position);
  e.inset = c.rect(s.inset, dim);
  e.size = c.size(s.size, dim);
  e.min_size = c.size(s.min_size, dim);
  e.max_size = c.size(s.max_size, dim);
  e.aspect_ratio = s.aspect_ratio;
  e.margin = c.rect(s.margin, dim);
  e.padding = c.rect(s.padding, lp);
  e.border = c.rect(s.border_widths,
                    [&](const geometry::AbsoluteLength& l) { return layout::LengthPercentage::length(c.absolute(l)); });
  // An alignment the element leaves unset keeps the value a new engine style starts with.
  if (s.align_items) e.align_items = static_cast<layout::AlignItems>(*s.align_items);
  if (s.align_self) e.align_self = static_cast<layout::AlignItems>(*s.align_self);
  if (s.align_content) e.align_content = static_cast<layout::AlignContent>(*s.align_content);
  if (s.justify_content) e.justify_content = static_cast<layout::AlignContent>(*s.justify_content);
  e.gap = c.size(s.gap, lp);
  e.flex_direction = static_cast<layout::FlexDirection>(s.flex_direction);
  e.flex_wrap = static_cast<layout::FlexWrap>(s.flex_wrap);
  e.flex_basis = c.length(s.flex_basis);
  e.flex_grow = s.flex_grow;
  e.flex_shrink = s.flex_shrink;
  e.grid_template_rows = grid_template(s.grid_rows);
  e.grid_template_columns = grid_template(s.grid_cols);
  if (s.grid_location) {
    e.grid_row = {placement(s.grid_location->row_start), placement(s.grid_location->row_end)};
    e.grid_column = {placement(s.grid_location->column_start), placement(s.grid_location->column_end)};
  }
  return e;
}

// Turns an id into a tree node and stops the program on a stale one, before any work is done with
// it.
layout::NodeId LayoutEngine::live(LayoutId id) const {
  layout::NodeId node {id.index, id.version};
  if (!m_tree.contains(node)) xstd::panic("invalid SlotMap key used");
  return node;
}

layout::NodeId LayoutEngine::add_node(layout::Style engine_style, std::span<const layout::NodeId> children,
                                      bool measured) {
  // Can run twice, the second time with the fallback style. A measured node ignores `children`;
  // its one caller passes none.
  auto make = [&](layout::Style&& st) {
    if (measured) return m_tree.new_measured_leaf(std::move(st));
    if (children.empty()) return m_tree.new_leaf(std::move(st));
    return m_tree.new_with_children(std::move(st), children);
  };
  // Read before the style is moved away, because the fallback needs it.
  layout::Display display = engine_style.display;
  auto made = make(std::move(engine_style));
  if (!made) {
    // A refusal can come from a stale child or from the style. Children are ruled out first, since
    // a stale one is a caller's error that no fallback style would cure.
    for (layout::NodeId child : children) {
      if (!m_tree.contains(child)) xstd::panic("invalid SlotMap key used");
    }
    // A style with NaN lengths: logged, and laid out with the default box
    // of the same display so the frame goes on.
    XLOG_WARN(kTarget, "request_layout, refused style: {}", made.error().message());
    layout::Style fallback;
    fallback.display = display;
    made = make(std::move(fallback));
    if (!made) xstd::panic("the layout engine must not fail");
  }
  return *made;
}

LayoutId LayoutEngine::request_layout(const style::Style& style, Pixels rem_size, float scale_factor,
                                      std::span<const LayoutId> children) {
  // NOTE: the tree checks the children; a stale one is looked for only when
  // it refused them, and stops the frame as it would have before.
  m_children.resize(children.size());
  // The buffer is a member, so its capacity carries over between calls. Each request overwrites
  // it.
  for (std::size_t i = 0; i < children.size(); ++i) m_children[i] = {children[i].index, children[i].version};
  auto node = add_node(to_engine_style(style, rem_size, scale_factor), m_children, false);
  return {node.index, node.version};
}

// A checked style made for these sizes goes straight to the tree and `style` is not read at all.
// The memo does not record which style it came from, so it must stay with one.
LayoutId LayoutEngine::request_leaf_layout(const style::Style& style, Pixels rem_size, float scale_factor,
                                           EngineStyleMemo& memo) {
  // NOTE: exact comparisons; a NaN size never matches and converts anew.
  if (memo.has_checked && memo.rem_size == rem_size.value && memo.scale_factor == scale_factor) {
    auto node = m_tree.new_leaf(*memo.checked);
    return {node.index, node.version};
  }
  return convert_leaf_layout(style, rem_size, scale_factor, memo);
}

LayoutId LayoutEngine::convert_leaf_layout(const style::Style& style, Pixels rem_size, float scale_factor,
                                           EngineStyleMemo& memo) {
  // Sizes that still match mean the style was converted before and refused; the stored conversion
  // is then used again without a new check.
  if (!memo.has_style || memo.rem_size != rem_size.value || memo.scale_factor != scale_factor) {
    memo.style = to_engine_style(style, rem_size, scale_factor);
    memo.has_style = true;
    memo.rem_size = rem_size.value;
    memo.scale_factor = scale_factor;
    // Without the reset, a refused style would leave the previous checked one in place, and
    // `has_checked` would report it as current.
    memo.checked.reset();
    if (auto checked = layout::CheckedStyle::check(*memo.style)) memo.checked = std::move(*checked);
    memo.has_checked = memo.checked.has_value();
  }
  // A refused style goes the long way, which logs it and lays out the
  // fallback box every frame.
  auto node = memo.has_checked ? m_tree.new_leaf(*memo.checked) : add_node(*memo.style, {}, false);
  return {node.index, node.version};
}

LayoutId LayoutEngine::request_measured_layout(const style::Style& style, Pixels rem_size, float scale_factor,
                                               MeasureFn measure) {
  auto node = add_node(to_engine_style(style, rem_size, scale_factor), {}, true);
  // The map is keyed by index alone, so a new node on a reused index replaces the old closure. The
  // version is stored so that `compute_layout` can tell a leftover entry from the node's own.
  m_measures.insert_or_assign(node.index, Measure {node.version, std::move(measure)});
  return {node.index, node.version};
}

void LayoutEngine::compute_layout(LayoutId id, Size<AvailableSpace> available, float scale_factor,
                                  window::Window& window, app::App& app) {
  layout::NodeId root = live(id);
  ++m_computations;
  // The insert fails when this root was already computed since the last `clear`. Its subtree may
  // have cached bounds from that run, which the new one makes stale.
  if (!m_computed.insert(key(root)).second) {
    m_scratch.clear();
    m_scratch.push_back(root);
    while (!m_scratch.empty()) {
      layout::NodeId node = m_scratch.back();
      m_scratch.pop_back();
      // Epoch 0 is never the engine's, so the entry no longer counts as cached. A node past the
      // end of the table has no entry to drop.
      if (node.index < m_bounds.size()) m_bounds[node.index].epoch = 0;
      for (layout::NodeId child : m_tree.children(node)) m_scratch.push_back(child);
    }
  }
  layout::Size<layout::AvailableSpace> space {engine_space(available.width, scale_factor),
                                              engine_space(available.height, scale_factor)};
  // The tree works in device pixels and the closures in logical ones, so sizes are divided on the
  // way in and multiplied on the way out. At scale 2 a known width of 300 reaches the closure as
  // 150, and an answer of 150 by 20 returns as 300 by 40. A node without a closure of its own
  // version measures 0 by 0.
  auto measure = [&](layout::NodeId node, const layout::MeasureInput& in) -> layout::Size<float> {
    auto found = m_measures.find(node.index);
    if (found == m_measures.end() || found->second.version != node.version) return {0, 0};
    auto known = [&](std::optional<float> v) -> std::optional<Pixels> {
      if (!v) return std::nullopt;
      return Pixels(*v / scale_factor);
    };
    Size<Pixels> result = found->second.fn(
        {known(in.known_dimensions.width), known(in.known_dimensions.height)},
        {width_space(in, scale_factor), logical_space(in.available_space.height, scale_factor)},
        window, app);
    return {result.width.value * scale_factor, result.height.value * scale_factor};
  };
  xstd::Result<void> done;
  xstd::with_enough_stack([&] { done = m_tree.compute_layout(root, space, measure); });
  if (!done) xstd::panic("the layout engine must not fail");
}

// Does for many ids what the single-id overload does for one, sharing its cache. Results are
// appended in the order of `ids`, and what `out` already holds stays.
void LayoutEngine::layout_bounds(std::span<const LayoutId> ids, float scale_factor, geometry::Point<Pixels> offset,
                                 std::vector<Bounds<Pixels>>& out) {
  out.reserve(out.size() + ids.size());
  // Siblings share their parent: its origin is looked up once per run of
  // them.
  std::optional<layout::NodeId> last_parent;
  geometry::Point<Pixels> parent_origin {};
  for (LayoutId id : ids) {
    Bounds<Pixels> bounds;
    const CachedBounds* found = id.index < m_bounds.size() ? &m_bounds[id.index] : nullptr;
    if (found && found->epoch == m_bounds_epoch && found->version == id.version) {
      bounds = found->bounds;
    } else {
      std::optional<layout::NodeId> parent;
      const layout::NodeId node {id.index, id.version};
      bounds = own_bounds(node, scale_factor, parent);
      if (parent) {
        if (parent != last_parent) {
          // May climb through uncached ancestors and add them to `m_bounds`, which can move its
          // storage; `found` must not be read after this.
          parent_origin = layout_bounds({parent->index, parent->version}, scale_factor).origin;
          last_parent = parent;
        }
        bounds.origin = bounds.origin + parent_origin;
      }
      // Stored before `offset` is added. The cache holds plain absolute bounds, and a later lookup
      // would otherwise return them shifted by this caller's offset.
      keep(node, bounds);
    }
    bounds.origin = bounds.origin + offset;
    out.push_back(bounds);
  }
}

// The box is relative to the parent and in device pixels; at scale 2 an x of 30 becomes 15.
// Callers add the parent's origin when `parent` is set and take the box as absolute when it is
// not.
Bounds<Pixels> LayoutEngine::own_bounds(layout::NodeId node, float scale_factor,
                                        std::optional<layout::NodeId>& parent) const {
  const layout::Layout* box = m_tree.find_layout(node, parent);
  if (!box) xstd::panic("invalid SlotMap key used");
  return {{Pixels(box->location.x / scale_factor), Pixels(box->location.y / scale_factor)},
          {Pixels(box->size.width / scale_factor), Pixels(box->size.height / scale_factor)}};
}

// New slots start with epoch 0, so those between the old end and `index` don't pass for cached.
void LayoutEngine::grow_bounds(std::uint32_t index) { m_bounds.resize(index + 1); }

// Climbs until it meets a cached ancestor or a node without a parent, then adds origins on the way
// back: x 10 inside 20 inside 5 gives 35. Each ancestor passed is cached too, so a sibling's
// lookup stops at the parent.
Bounds<Pixels> LayoutEngine::bounds_of(layout::NodeId node, float scale_factor) {
  std::optional<layout::NodeId> parent;
  Bounds<Pixels> bounds = own_bounds(node, scale_factor, parent);
  if (parent) bounds.origin = bounds.origin + layout_bounds({parent->index, parent->version}, scale_factor).origin;
  keep(node, bounds);
  return bounds;
}

// Ends the life of every id handed out so far. `m_computations` is left alone, as it counts over
// the engine's whole life.
void LayoutEngine::clear() {
  m_tree.clear();
  m_measures.clear();
  // NOTE: the cached bounds are dropped by moving the epoch on, so their
  // slots are not grown again node by node next frame.
  if (++m_bounds_epoch == 0) {
    // After 0xffffffff the epoch wraps to 0, the mark of a dropped slot, and old entries could
    // match again as it counts up. The table is emptied and counting restarts at 1.
    m_bounds.clear();
    m_bounds_epoch = 1;
  }
  // Otherwise a key from the past frame could make a first computation look like a repeat and walk
  // its subtree for nothing.
  m_computed.clear();
}

}  // namespace loom::xtaffy
