/*
 * Finds or computes the layout of a paragraph for a key of text, runs, inline elements, wrap
 * width, clamp and overflow mode. A lookup tries the current frame, then moves a match over from
 * the previous one, and only then lays the paragraph out. Long wrapped paragraphs first try to
 * grow a held layout of a shorter prefix, and each one computed becomes a candidate for later
 * growth. finish_frame ends a frame by swapping the two maps, while layout_index and reuse_layouts
 * let a caller carry over a range of entries without asking for each again.
 */
#include "loom/text/line_box_state_cache.h"

#include <functional>

#include <fmt/format.h>

#include "loom/text/line_box_state_growth.h"
#include "loom/text/platform_text_system.h"
#include "xlog/xlog.h"
#include "xstd/hash.h"
#include "xstd/panic.h"

namespace loom::text {

namespace {
constexpr const char* kLineCacheTarget = "loom::line::line_box_state_cache";
// Candidates kept to grow: a few streaming texts in a window at once.
constexpr std::size_t kGrowableKept = 8;

// An absent list and an empty one count alike here, though as parts of a key they compare unequal.
bool without_elements(const std::optional<SpanElementLayouts>& elements) { return !elements || elements->empty(); }

// Growth and layout in parts take neither a clamp nor elements, so a key with either is built
// whole. A true result also guarantees a wrap width, which line_box_state and grown dereference
// unchecked.
bool growable(const LineCacheKey& key) {
  return key.text.view().size() >= kGrowableParagraphBytes && key.wrap_width && !key.line_clamp &&
         without_elements(key.span_element_layouts);
}

}  // namespace

std::string LineCacheKey::debug() const {
  std::string runs;
  for (const auto& run : line_layout_runs) runs += (runs.empty() ? "" : ", ") + run.debug();
  return fmt::format("LineCacheKey {{ text: {}, line_layout_runs: [{}], span_element_layouts: {}, wrap_width: {}, line_clamp: {}, overflow_wrap: {} }}",
                     xstd::debug_quote(text.view()), runs,
                     span_element_layouts ? fmt::format("Some({} elements)", span_element_layouts->size()) : "None",
                     wrap_width ? fmt::format("Some({})", *wrap_width) : "None",
                     line_clamp ? fmt::format("Some({})", *line_clamp) : "None",
                     overflow_wrap ? fmt::format("Some({})", static_cast<int>(*overflow_wrap)) : "None");
}

namespace {
// The text's part of a key's hash. A long paragraph is looked up every
// frame, so it is hashed from its length, its two ends and samples between
// them, not whole; texts that differ only between the samples are told
// apart by the comparison that follows.
std::size_t text_hash(std::string_view text) {
  constexpr std::size_t kWhole = 64 * 1024;
  constexpr std::size_t kEnd = 4096;
  constexpr std::size_t kSample = 64;
  constexpr std::size_t kSamples = 256;
  const std::hash<std::string_view> hash;
  if (text.size() <= kWhole) return hash(text);
  std::size_t seed = text.size();
  xstd::hash_combine(seed, hash(text.substr(0, kEnd)));
  xstd::hash_combine(seed, hash(text.substr(text.size() - kEnd)));
  // The samples are spread evenly and stay within the text: at 65,600 bytes the step is (65,600 -
  // 64) / 256 = 256, so the last sample starts at 255 * 256 = 65,280.
  const std::size_t step = (text.size() - kSample) / kSamples;
  for (std::size_t i = 0; i < kSamples; ++i) xstd::hash_combine(seed, hash(text.substr(i * step, kSample)));
  return seed;
}
}  // namespace

std::size_t LineCacheKeyHash::operator()(const std::shared_ptr<const LineCacheKey>& key) const noexcept {
  std::size_t seed = text_hash(key->text.view());
  for (const auto& run : key->line_layout_runs) {
    xstd::hash_combine(seed, run.len);
    xstd::hash_combine(seed, run.font_id.value);
    xstd::hash_combine(seed, std::hash<float> {}(run.font_size));
    xstd::hash_combine(seed, std::hash<float> {}(run.line_height));
  }
  // Only the offsets of elements are hashed; keys that differ in bounds alone collide and are told
  // apart by LineCacheKeyEqual.
  if (key->span_element_layouts) {
    for (const auto& element : *key->span_element_layouts) xstd::hash_combine(seed, element.utf8_ix + 1);
  }
  xstd::hash_combine(seed, key->wrap_width ? std::hash<float> {}(*key->wrap_width) : 1);
  xstd::hash_combine(seed, key->line_clamp.value_or(0));
  // The added one keeps an absent mode apart from the enumerator with value 0.
  xstd::hash_combine(seed, key->overflow_wrap ? static_cast<std::size_t>(*key->overflow_wrap) + 1 : 0);
  return seed;
}

std::shared_ptr<const LineBoxState> LineBoxStateCache::line_box_state(
    const xstd::SharedString& text, std::span<const LineLayoutRun> runs, const SpanElementLayouts* elements,
    std::optional<float> wrap_width,
    std::optional<std::size_t> line_clamp, std::optional<style::OverflowWrap> overflow_wrap) {
  // The runs and elements are borrowed from the caller, so the key takes its own copies and can
  // outlive the call.
  auto key = std::make_shared<const LineCacheKey>(
      LineCacheKey {text, {runs.begin(), runs.end()}, elements ? std::optional(*elements) : std::nullopt, wrap_width,
                    line_clamp, overflow_wrap});
  {
    // NOTE: std::shared_mutex has no upgradable mode; the probe holds the
    // shared side and the insertion re-takes the lock exclusively.
    std::shared_lock current(m_current_lock);
    auto found = m_current.states.find(key);
    if (found != m_current.states.end()) return found->second;
  }
  std::shared_ptr<const LineBoxState> moved;
  Key moved_key;
  {
    std::lock_guard previous(m_previous_lock);
    auto found = m_previous.states.find(key);
    if (found != m_previous.states.end()) {
      // The key is copied out before the erase destroys its map node; the same key object then
      // serves the current frame.
      moved_key = found->first;
      moved = std::move(found->second);
      m_previous.states.erase(found);
    }
  }
  if (moved) {
    std::unique_lock current(m_current_lock);
    m_current.states.insert_or_assign(moved_key, moved);
    m_current.used.push_back(moved_key);
    return moved;
  }
  XLOG_DEBUG(kLineCacheTarget, "compute line box state, line_cacke_key={}", key->debug());
  std::optional<LineBoxState> built;
  // No cache lock is held during layout, so other lookups can go on. Two threads that miss on one
  // key may both compute it; the later insertion stays in the map, and each caller gets a valid
  // state.
  if (growable(*key)) {
    built = grown(*key);
    if (!built) built = build_line_box_state_in_parts(*m_platform, text.view(), runs, *wrap_width, overflow_wrap);
  } else {
    built = build_line_box_state(*m_platform, text.view(), runs, elements, wrap_width, line_clamp, overflow_wrap);
  }
  auto state = std::make_shared<const LineBoxState>(std::move(*built));
  if (growable(*key)) note_growable(key, state);
  std::unique_lock current(m_current_lock);
  m_current.states.insert_or_assign(key, state);
  m_current.used.push_back(key);
  return state;
}

// Picks the longest held layout whose text is a strict prefix of the key's, with the same wrap
// width and overflow mode. Differences in runs are left to grow_line_box_state, which may refuse.
std::optional<LineBoxState> LineBoxStateCache::grown(const LineCacheKey& key) {
  std::vector<Growable> candidates;
  {
    // Working on a copy of the list keeps the mutex free during the text comparisons and the
    // layout.
    std::lock_guard lock(m_growable_lock);
    candidates = m_growable;
  }
  const std::string_view text = key.text.view();
  std::shared_ptr<const LineCacheKey> best_key;
  std::shared_ptr<const LineBoxState> best;
  for (const auto& candidate : candidates) {
    const auto& old_key = candidate.key;
    // Locking the weak pointer keeps the layout alive until it has been grown, even if a frame
    // drops it meanwhile.
    auto state = candidate.state.lock();
    if (!state) continue;
    const std::string_view old = old_key->text.view();
    if (old.size() >= text.size() || old_key->wrap_width != key.wrap_width || old_key->line_clamp ||
        old_key->overflow_wrap != key.overflow_wrap || !without_elements(old_key->span_element_layouts))
      continue;
    // The cheap length test comes before starts_with, so only a candidate longer than the best so
    // far has its bytes compared.
    if (best_key && best_key->text.view().size() >= old.size()) continue;
    if (!text.starts_with(old)) continue;
    best_key = old_key;
    best = std::move(state);
  }
  if (!best) return std::nullopt;
  // The state is passed by value, so growth edits a copy and the shared one stays as its holders
  // see it.
  return grow_line_box_state(*m_platform, *best, best_key->line_layout_runs, text, key.line_layout_runs,
                             *key.wrap_width, key.overflow_wrap);
}

void LineBoxStateCache::note_growable(const Key& key, const std::shared_ptr<const LineBoxState>& state) {
  std::lock_guard lock(m_growable_lock);
  // Expired entries go first, so a live candidate is pushed out, oldest first, only when eight
  // others are still held.
  std::erase_if(m_growable, [](const Growable& entry) { return entry.state.expired(); });
  if (m_growable.size() >= kGrowableKept) m_growable.erase(m_growable.begin());
  m_growable.push_back({key, state});
}

void LineBoxStateCache::finish_frame() {
  std::lock_guard previous(m_previous_lock);
  std::unique_lock current(m_current_lock);
  std::swap(m_previous, m_current);
  // This drops the layouts left unused in the older frame. It must come before the sweep below, so
  // that candidates whose last holder was that frame are already expired.
  m_current = Frame {};
  std::lock_guard growable(m_growable_lock);
  std::erase_if(m_growable, [](const Growable& entry) { return entry.state.expired(); });
}

// The position in the current frame's list of recorded keys. Read before and after some work, say
// 3 and 7, it gives the range [3, 7) to pass to reuse_layouts in the next frame.
std::size_t LineBoxStateCache::layout_index() {
  std::shared_lock current(m_current_lock);
  return m_current.used.size();
}

void LineBoxStateCache::reuse_layouts(std::size_t start, std::size_t end) {
  std::lock_guard previous(m_previous_lock);
  std::unique_lock current(m_current_lock);
  // Indices refer to the previous frame's list, so a range is valid for just one frame after it
  // was taken. An empty range is allowed.
  if (start > end || end > m_previous.used.size()) xstd::panic("line layout range out of bounds");
  for (std::size_t i = start; i < end; ++i) {
    const Key& key = m_previous.used[i];
    auto found = m_previous.states.find(key);
    if (found != m_previous.states.end()) {
      m_current.states.insert_or_assign(found->first, std::move(found->second));
      m_previous.states.erase(found);
    }
    // The key is recorded even when its state was already moved, by a lookup or an earlier
    // duplicate, so the reused range keeps its length in this frame's indices.
    m_current.used.push_back(key);
  }
}

}  // namespace loom::text
