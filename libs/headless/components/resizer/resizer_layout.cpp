/*
 * Computes pane sizes along one axis by writing through the PaneSize pointers it is given. The
 * layout pass fills in unsized panes and then makes one correction towards the group's length. A
 * drag splits the panes at the boundary and runs distribute_size on both sides, feeding the total
 * one side really reached into the target of the other.
 */
#include "headless/components/resizer/resizer_layout.h"

#include <cmath>

#include "xlog/xlog.h"
#include "xstd/total_order.h"

namespace headless::components::resizer {

namespace {
constexpr std::string_view kTarget = "headless::components::resizer::resizer::xrenderer";

float sum(std::span<PaneSize* const> panes) {
  float total = 0;
  for (const PaneSize* p : panes) total += p->value();
  return total;
}

float rounded(float v) { return std::round(v); }
}  // namespace

float PaneSize::value() const { return size && std::isfinite(*size) ? *size : 0.0f; }

void resizer_layout_pass(std::span<PaneSize* const> panes, float resizer_size) {
  XLOG_DEBUG(kTarget, "resizer_size={} px", resizer_size);
  // At length 0 unsized panes would be stored as 0 and count as sized in later passes, so nothing
  // is written.
  if (!std::isfinite(resizer_size) || resizer_size == 0.0f) return;
  std::vector<PaneSize*> unsized;
  for (PaneSize* p : panes) {
    // NOTE: a stored NaN or infinity (written by an owner) is sized again.
    if (!p->size || !std::isfinite(*p->size)) unsized.push_back(p);
  }
  float total = sum(panes);
  XLOG_DEBUG(kTarget, "resizable_size_sume={} px", total);
  for (PaneSize* p : unsized) {
    // The total was taken before the loop, so the shares are equal: 700 px with one pane at 240
    // and two unsized gives 230 each. If the sized panes already fill the group, the new ones get
    // 0.
    p->size = resizer_size > total ? rounded((resizer_size - total) / static_cast<float>(unsized.size())) : 0.0f;
  }
  float new_total = sum(panes);
  XLOG_DEBUG(kTarget, "new_resizable_size_sum={}px", new_total);

  std::vector<PaneSize*> flexible;
  for (PaneSize* p : panes) {
    if (p->flexible) flexible.push_back(p);
  }
  if (flexible.empty()) flexible.assign(panes.begin(), panes.end());

  if (new_total < resizer_size) {
    float expanding = resizer_size - new_total;
    std::vector<PaneSize*> candidates;
    for (PaneSize* p : flexible) {
      // A pane at its maximum is left out, so the room is divided only among panes that can still
      // grow. Panes of 200 and 300 in 600 px, both able to grow, get 50 each.
      if (!p->max_size || xstd::total_less(p->value(), *p->max_size)) candidates.push_back(p);
    }
    XLOG_DEBUG(kTarget, "expanding_size={} px", expanding);
    XLOG_DEBUG(kTarget, "expandable_count={}", candidates.size());
    if (candidates.empty()) return;
    float share = expanding / static_cast<float>(candidates.size());
    XLOG_DEBUG(kTarget, "resizable_expanding_size={} px", share);
    for (PaneSize* p : candidates) {
      p->size = rounded(p->value() + share);
      XLOG_DEBUG(kTarget, "new_resizable_size={} px", *p->size);
    }
  } else if (new_total > resizer_size) {
    std::vector<PaneSize*> candidates;
    for (PaneSize* p : flexible) {
      if (!p->min_size || xstd::total_less(*p->min_size, p->value())) candidates.push_back(p);
    }
    if (candidates.empty()) return;
    float share = (new_total - resizer_size) / static_cast<float>(candidates.size());
    XLOG_DEBUG(kTarget, "resizable_collapsing_size={} px", share);
    for (PaneSize* p : candidates) {
      p->size = rounded(p->value() - share);
      XLOG_DEBUG(kTarget, "new_resizable_size={} px", *p->size);
    }
  }
}

// Each pane in turn absorbs as much of the difference as its limits allow and passes the rest on.
// Taking 200 and 300, both with minimum 100, down to 350 puts the first at 100 and the second at
// 250. Limits can stop the total short of the target, so callers must use the returned sum.
float distribute_size(std::span<PaneSize* const> panes, float target) {
  XLOG_DEBUG(kTarget, "size={}px", target);
  float previous = sum(panes);
  XLOG_DEBUG(kTarget, "resizable_count={}", panes.size());
  XLOG_DEBUG(kTarget, "previous_size={}px", previous);
  if (!std::isfinite(target)) return previous;
  if (target < previous) {
    float change = previous - target;
    for (PaneSize* p : panes) {
      XLOG_DEBUG(kTarget, "change={}px", change);
      if (change <= 0) break;
      float before = p->value();
      XLOG_DEBUG(kTarget, "previous_resizable_size={}px", before);
      float floor = p->min_size ? xstd::total_max(*p->min_size, 0.0f) : 0.0f;
      float after = xstd::total_max(before - change, floor);
      // A pane already below its minimum is not pushed up by a shrink.
      if (after > before) after = before;
      XLOG_DEBUG(kTarget, "resizable_size={}px", after);
      p->size = rounded(after);
      change -= before - after;
    }
  } else {
    float change = target - previous;
    for (PaneSize* p : panes) {
      XLOG_DEBUG(kTarget, "change={}px", change);
      if (change <= 0) break;
      float before = p->value();
      XLOG_DEBUG(kTarget, "previous_resizable_size={}px", before);
      float after = before + change;
      // A pane already above its maximum keeps its size here, because the limit is never lower
      // than where it started.
      if (p->max_size) after = xstd::total_min(after, xstd::total_max(*p->max_size, before));
      XLOG_DEBUG(kTarget, "resizable_size={}px", after);
      p->size = rounded(after);
      change -= after - before;
    }
  }
  return sum(panes);
}

void resizer_drag(std::span<PaneSize* const> panes, std::size_t dragged, float resizing_size, float size) {
  if (panes.empty() || dragged + 1 >= panes.size()) return;
  if (!std::isfinite(resizing_size) || !std::isfinite(size)) return;
  std::vector<PaneSize*> left;
  // Runs backwards so that the pane next to the boundary comes first; testing before the decrement
  // keeps the unsigned index from wrapping below 0. With dragged = 1 the order is pane 1, pane 0.
  for (std::size_t i = dragged + 1; i-- > 0;) left.push_back(panes[i]);
  std::vector<PaneSize*> right(panes.begin() + static_cast<std::ptrdiff_t>(dragged) + 1, panes.end());
  float left_previous = sum(left);
  XLOG_DEBUG(kTarget, "left_previous_size={} px", left_previous);
  int order = xstd::total_cmp(resizing_size, left_previous);
  if (order < 0) {
    float left_size = distribute_size(left, resizing_size);
    XLOG_DEBUG(kTarget, "left_resizing_size={} px", left_size);
    float right_size = distribute_size(right, size - left_size);
    XLOG_DEBUG(kTarget, "right_resizing_size={} px", right_size);
    // The right side stopped at its maximums, so the left takes the remainder back. In 600 px
    // split 300/300 with a right maximum of 350, a pointer at 200 gives 200, then 350, and the
    // left returns to 250.
    if (right_size < size - left_size) {
      left_size = distribute_size(left, size - right_size);
      XLOG_DEBUG(kTarget, "left_resizing_size={} px", left_size);
    }
  } else if (order > 0) {
    // The right side shrinks first because its minimums decide how much the left may gain. From
    // 300/300 with a right minimum of 100, a pointer at 550 leaves 100 on the right and 500 on the
    // left.
    float right_size = distribute_size(right, size - resizing_size);
    XLOG_DEBUG(kTarget, "right_resizing_size={} px", right_size);
    float left_size = distribute_size(left, size - right_size);
    XLOG_DEBUG(kTarget, "left_resizing_size={} px", left_size);
    if (left_size < size - right_size) distribute_size(right, size - left_size);
  }
}

}  // namespace headless::components::resizer
