#pragma once
// LineBoxStateCache: the window's two-frame cache of paragraph layouts. A
// state used in a frame is kept for the next one; one that goes unused for a
// whole frame is dropped. Lock order: the current frame's lock, then the
// previous frame's mutex for a probe; finish_frame and reuse_layouts take the
// previous frame's mutex first, then the current frame's write lock, then
// the growth candidates' mutex, which is otherwise taken alone. A long
// wrapped paragraph that grew since a layout still held is laid out from
// that layout's last lines on; one without is laid out in parts.

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "loom/text/line_box_state.h"
#include "xstd/shared_string.h"

namespace loom::text {

class PlatformTextSystem;

struct LineCacheKey {
  xstd::SharedString text;
  std::vector<LineLayoutRun> line_layout_runs {};
  std::optional<SpanElementLayouts> span_element_layouts {};
  std::optional<float> wrap_width {};
  std::optional<std::size_t> line_clamp {};
  std::optional<style::OverflowWrap> overflow_wrap {};
  friend bool operator==(const LineCacheKey&, const LineCacheKey&) = default;
  std::string debug() const;
};

struct LineCacheKeyHash {
  std::size_t operator()(const std::shared_ptr<const LineCacheKey>& key) const noexcept;
};
struct LineCacheKeyEqual {
  bool operator()(const std::shared_ptr<const LineCacheKey>& a, const std::shared_ptr<const LineCacheKey>& b) const {
    return *a == *b;
  }
};

class LineBoxStateCache {
 public:
  explicit LineBoxStateCache(std::shared_ptr<PlatformTextSystem> platform) : m_platform(std::move(platform)) {}

  std::shared_ptr<const LineBoxState> line_box_state(const xstd::SharedString& text,
                                                     std::span<const LineLayoutRun> runs,
                                                     const SpanElementLayouts* elements,
                                                     std::optional<float> wrap_width,
                                                     std::optional<std::size_t> line_clamp,
                                                     std::optional<style::OverflowWrap> overflow_wrap);
  // After the frame is painted: the current frame becomes the previous one.
  void finish_frame();
  std::size_t layout_index();
  // Carries the previous frame's layouts [start, end) into this frame.
  void reuse_layouts(std::size_t start, std::size_t end);

 private:
  using Key = std::shared_ptr<const LineCacheKey>;
  struct Frame {
    std::unordered_map<Key, std::shared_ptr<const LineBoxState>, LineCacheKeyHash, LineCacheKeyEqual> states;
    std::vector<Key> used;
  };

  // The layout of a long paragraph that `key` extends, grown to it; none
  // when no held layout is of a prefix of it or it cannot be grown.
  std::optional<LineBoxState> grown(const LineCacheKey& key);
  void note_growable(const Key& key, const std::shared_ptr<const LineBoxState>& state);

  std::shared_ptr<PlatformTextSystem> m_platform;
  std::mutex m_previous_lock;
  Frame m_previous;
  std::shared_mutex m_current_lock;
  Frame m_current;
  // The latest long paragraphs laid out, as candidates to grow. A layout is
  // held weakly: it may outlive the frames that hold it (an element keeps
  // what it drew), and goes with the last holder; its key, for its text,
  // goes at the end of the frame after that.
  struct Growable {
    Key key;
    std::weak_ptr<const LineBoxState> state;
  };
  std::mutex m_growable_lock;
  std::vector<Growable> m_growable;
};

}  // namespace loom::text
