#pragma once
// LayoutEngine: the window's adapter over the layout library. Element
// styles (logical pixels, rems) become engine styles in device pixels on
// the way in; computed boxes come back as absolute bounds in logical pixels.
// Built bottom-up during request-layout, computed during measure and
// prepaint, emptied after every frame.

#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "layout/tree.h"
#include "loom/geometry/geometry.h"
#include "loom/style/style.h"
#include "xstd/unique_function.h"

namespace loom::app {
class App;
}
namespace loom::window {
class Window;
}

namespace loom::xtaffy {

using geometry::Bounds;
using geometry::Pixels;
using geometry::Size;

struct LayoutId {
  std::uint32_t index { 0 };
  std::uint32_t version { 0 };
  friend constexpr bool operator==(const LayoutId&, const LayoutId&) = default;
};

// Per axis: a definite length in logical pixels, or a content request.
struct AvailableSpace {
  enum class Kind : std::uint32_t { Definite = 0, MinContent = 1, MaxContent = 2 };
  Kind kind { Kind::MaxContent };
  float value { 0 };
  // With MinContent: the width of the widest word is asked for, so that
  // no word is cut (a table sizing its columns asks so); else text that
  // wraps measures 0 wide there.
  bool whole_words { false };
  static constexpr AvailableSpace definite(Pixels p) { return {Kind::Definite, p.value}; }
  static constexpr AvailableSpace min_content() { return {Kind::MinContent, 0}; }
  static constexpr AvailableSpace max_content() { return {Kind::MaxContent, 0}; }
  // Same kind, and for definite spaces the same number; NaN never matches.
  bool same_as(const AvailableSpace& other) const {
    if (kind != other.kind || whole_words != other.whole_words) return false;
    return kind != Kind::Definite || value == other.value;
  }
};

using MeasureFn = xstd::UniqueFunction<Size<Pixels>(Size<std::optional<Pixels>> known, Size<AvailableSpace> available,
                                              window::Window&, app::App&)>;

// The engine form of one unchanging style, kept by its owner across frames
// (a cached view's root style) and made again only when the rem size or the
// scale factor it was made for changes. `checked` holds it once the layout
// library's check passed, so later frames skip the check.
struct EngineStyleMemo {
  float rem_size { 0 };
  float scale_factor { 0 };
  // Whether `style` and `checked` are set: read with the sizes and the
  // checked style's shared part, in the memo's first bytes, on every frame.
  bool has_style { false };
  bool has_checked { false };
  std::optional<layout::CheckedStyle> checked;
  std::optional<layout::Style> style;
};

class LayoutEngine {
 public:
  LayoutEngine();
  ~LayoutEngine();
  LayoutEngine(LayoutEngine&&) noexcept;
  LayoutEngine& operator=(LayoutEngine&&) noexcept;

  // A node with the children in order; every child must be live.
  LayoutId request_layout(const style::Style& style, Pixels rem_size, float scale_factor,
                          std::span<const LayoutId> children);
  // A leaf of a style that never changes, converted through `memo`.
  LayoutId request_leaf_layout(const style::Style& style, Pixels rem_size, float scale_factor, EngineStyleMemo& memo);
  // A leaf whose size comes from `measure`, in logical pixels.
  LayoutId request_measured_layout(const style::Style& style, Pixels rem_size, float scale_factor, MeasureFn measure);
  // Lays out the subtree; a second computation of the same node in a frame
  // drops the cached bounds of it and its descendants.
  void compute_layout(LayoutId id, Size<AvailableSpace> available, float scale_factor, window::Window& window,
                      app::App& app);
  // Absolute bounds in logical pixels.
  Bounds<Pixels> layout_bounds(LayoutId id, float scale_factor) {
    // Nodes live until `clear`, which drops the cache: a cached id is live.
    if (id.index < m_bounds.size()) {
      const CachedBounds& found = m_bounds[id.index];
      if (found.epoch == m_bounds_epoch && found.version == id.version) return found.bounds;
    }
    return bounds_of({id.index, id.version}, scale_factor);
  }
  // The bounds of each id, moved by `offset`, appended to `out`.
  void layout_bounds(std::span<const LayoutId> ids, float scale_factor, geometry::Point<Pixels> offset,
                     std::vector<Bounds<Pixels>>& out);
  void clear();

  static layout::Style to_engine_style(const style::Style& style, Pixels rem_size, float scale_factor);
  std::size_t node_count() const { return m_tree.node_count(); }
  // Computations run since the engine was made; for tests and benchmarks.
  std::uint64_t computations() const { return m_computations; }
  const layout::LayoutTree& tree() const { return m_tree; }

 private:
  layout::NodeId live(LayoutId id) const;
  // `layout_bounds` of a node without cached bounds.
  Bounds<Pixels> bounds_of(layout::NodeId node, float scale_factor);
  // The node's bounds relative to its parent's, and the parent.
  Bounds<Pixels> own_bounds(layout::NodeId node, float scale_factor, std::optional<layout::NodeId>& parent) const;
  void keep(layout::NodeId node, const Bounds<Pixels>& bounds) {
    if (node.index >= m_bounds.size()) grow_bounds(node.index);
    m_bounds[node.index] = CachedBounds {m_bounds_epoch, node.version, bounds};
  }
  [[gnu::noinline]] void grow_bounds(std::uint32_t index);
  // `request_leaf_layout` when `memo` holds no checked style for these
  // sizes: converts and checks the style again.
  [[gnu::noinline]] LayoutId convert_leaf_layout(const style::Style& style, Pixels rem_size, float scale_factor,
                                                 EngineStyleMemo& memo);
  layout::NodeId add_node(layout::Style engine_style, std::span<const layout::NodeId> children, bool measured);

  struct Measure {
    std::uint32_t version;
    MeasureFn fn;
  };
  // Cached while `epoch` is the engine's (which starts at 1 and moves on
  // with every clear).
  struct CachedBounds {
    std::uint32_t epoch { 0 };
    std::uint32_t version { 0 };
    Bounds<Pixels> bounds {};
  };
  layout::LayoutTree m_tree;
  std::unordered_map<std::uint32_t, Measure> m_measures;
  // By node index: slots are dense, and the vector keeps its entries
  // across frames.
  std::vector<CachedBounds> m_bounds;
  std::uint32_t m_bounds_epoch { 1 };
  std::unordered_set<std::uint64_t> m_computed;
  std::vector<layout::NodeId> m_scratch;
  std::vector<layout::NodeId> m_children;
  std::uint64_t m_computations { 0 };
};

}  // namespace loom::xtaffy
