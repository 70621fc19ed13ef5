#include "loom/text/line_box_state_cache.h"

#include <functional>

#include <fmt/format.h>

#include "loom/text/platform_text_system.h"
#include "xlog/xlog.h"
#include "xstd/hash.h"
#include "xstd/panic.h"

namespace loom::text {

namespace {
constexpr const char* kLineCacheTarget = "loom::line::line_box_state_cache";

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

std::size_t LineCacheKeyHash::operator()(const std::shared_ptr<const LineCacheKey>& key) const noexcept {
  std::size_t seed = std::hash<std::string_view> {}(key->text.view());
  for (const auto& run : key->line_layout_runs) {
    xstd::hash_combine(seed, run.len);
    xstd::hash_combine(seed, run.font_id.value);
    xstd::hash_combine(seed, std::hash<float> {}(run.font_size));
    xstd::hash_combine(seed, std::hash<float> {}(run.line_height));
  }
  if (key->span_element_layouts) {
    for (const auto& element : *key->span_element_layouts) xstd::hash_combine(seed, element.utf8_ix + 1);
  }
  xstd::hash_combine(seed, key->wrap_width ? std::hash<float> {}(*key->wrap_width) : 1);
  xstd::hash_combine(seed, key->line_clamp.value_or(0));
  xstd::hash_combine(seed, key->overflow_wrap ? static_cast<std::size_t>(*key->overflow_wrap) + 1 : 0);
  return seed;
}

std::shared_ptr<const LineBoxState> LineBoxStateCache::line_box_state(
    const xstd::SharedString& text, std::span<const LineLayoutRun> runs, const SpanElementLayouts* elements,
    std::optional<float> wrap_width,
    std::optional<std::size_t> line_clamp, std::optional<style::OverflowWrap> overflow_wrap) {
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
  auto state = std::make_shared<const LineBoxState>(
      build_line_box_state(*m_platform, text.view(), runs, elements, wrap_width, line_clamp, overflow_wrap));
  std::unique_lock current(m_current_lock);
  m_current.states.insert_or_assign(key, state);
  m_current.used.push_back(key);
  return state;
}

void LineBoxStateCache::finish_frame() {
  std::lock_guard previous(m_previous_lock);
  std::unique_lock current(m_current_lock);
  std::swap(m_previous, m_current);
  m_current = Frame {};
}

std::size_t LineBoxStateCache::layout_index() {
  std::shared_lock current(m_current_lock);
  return m_current.used.size();
}

void LineBoxStateCache::reuse_layouts(std::size_t start, std::size_t end) {
  std::lock_guard previous(m_previous_lock);
  std::unique_lock current(m_current_lock);
  if (start > end || end > m_previous.used.size()) xstd::panic("line layout range out of bounds");
  for (std::size_t i = start; i < end; ++i) {
    const Key& key = m_previous.used[i];
    auto found = m_previous.states.find(key);
    if (found != m_previous.states.end()) {
      m_current.states.insert_or_assign(found->first, std::move(found->second));
      m_previous.states.erase(found);
    }
    m_current.used.push_back(key);
  }
}

}  // namespace loom::text
