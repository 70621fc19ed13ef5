/*
 * Computes the final base size of each grid track on one axis, starting from the tracks' sizing
 * functions and what the items contribute. size_tracks wraps the tracks in a short-lived Sizer,
 * whose run() sets starting sizes, takes items one span length at a time, then hands out free
 * space. Steps talk to each other through the base and limit fields of the shared tracks: bases
 * never shrink after their starting value, and each step reads what the one before it left. The
 * kinds and fixed sizes come from make_tracks, which must run first.
 */
#include "layout/detail/grid_tracks.h"

#include <algorithm>
#include <cmath>

namespace layout::detail {
namespace {

using MinKind = MinTrackSizing::Kind;
using MaxKind = MaxTrackSizing::Kind;

// Which of a track's two sizes a phase raises: its base or its growth limit.
enum class Affects { Base, Limit };

bool intrinsic_min(MinKind k) { return k == MinKind::MinContent || k == MinKind::MaxContent || k == MinKind::Auto; }
bool intrinsic_max(MaxKind k) { return k == MaxKind::MinContent || k == MaxKind::MaxContent || k == MaxKind::Auto; }

class Sizer {
 public:
  Sizer(std::vector<Track>& tracks, std::span<const TrackSpan> items, const TrackSizingInput& input,
        xstd::FunctionRef<float(size_t, Contribution)> contribution)
      : m_tracks(tracks), m_items(items), m_in(input), m_contribution(contribution) {}

  // Meant to be called once per Sizer. The tracks, items, input and whatever the callback refers
  // to must stay alive until it returns, since the Sizer holds them by reference or view.
  void run();

 private:
  struct Phase {
    Affects affects;
    Contribution kind;
    // Picks the tracks an item may grow in this phase.
    bool (*affected)(const Sizer&, const Track&);
    // Picks which affected tracks take space left over once the affected ones have reached their
    // limits. It is null in the limit phases, where run_phase doesn't call it.
    bool (*beyond)(const Sizer&, const Track&);
    // Set on the first limit phase, so that a limit it has just made finite can still grow in the
    // second.
    bool mark_growable;
  };

  // An auto minimum counts as min-content or max-content while the
  // container is sized under that constraint (for spanning items), except
  // for items crossing flexible tracks: those take only their minimum
  // contributions, and the flex fraction sizes the tracks from there.
  MinKind effective_min(const Track& t) const {
    if (t.min_kind != MinKind::Auto || m_flex_mode) return t.min_kind;
    if (m_in.space.is_min_content()) return MinKind::MinContent;
    if (m_in.space.is_max_content()) return MinKind::MaxContent;
    return MinKind::Auto;
  }
  // In flex mode an item's extra space goes to flexible tracks alone; the other tracks it crosses
  // still count in span_sum.
  bool candidate(const Track& t) const { return !m_flex_mode || t.flexible(); }

  // The span must hold at least one track: the subtraction is unsigned, so an empty span would
  // wrap to a huge gap count.
  float span_sum(TrackSpan s, Affects a) const {
    float sum = m_in.gap * static_cast<float>(s.end - s.start - 1);
    for (size_t i = s.start; i < s.end; ++i) {
      const Track& t = m_tracks[i];
      // An infinite limit counts as the base, so that an item's shortfall stays a finite number.
      sum += (a == Affects::Base || std::isinf(t.limit)) ? t.base : t.limit;
    }
    return sum;
  }
  bool crosses_flexible(TrackSpan s) const {
    for (size_t i = s.start; i < s.end; ++i) {
      if (m_tracks[i].flexible()) return true;
    }
    return false;
  }
  bool crosses_intrinsic(TrackSpan s) const {
    for (size_t i = s.start; i < s.end; ++i) {
      if (intrinsic_min(m_tracks[i].min_kind) || intrinsic_max(m_tracks[i].max_kind)) return true;
    }
    return false;
  }

  void single_span_items();
  void run_phases(const std::vector<size_t>& group);
  void run_phase(const std::vector<size_t>& group, const Phase& phase);
  float grow(const std::vector<size_t>& tracks, float space, Affects a, std::vector<float>& incurred, bool capped);
  void maximize();
  void expand_flexible();
  float flex_fraction(std::span<const Track> tracks, TrackSpan span, float space) const;
  float grid_size() const {
    float sum = m_in.gap * static_cast<float>(m_tracks.empty() ? 0 : m_tracks.size() - 1);
    for (const Track& t : m_tracks) sum += t.base;
    return sum;
  }
  void stretch_auto();

  std::vector<Track>& m_tracks;
  std::span<const TrackSpan> m_items;
  const TrackSizingInput& m_in;
  xstd::FunctionRef<float(size_t, Contribution)> m_contribution;
  // Switches effective_min, candidate and the weights in grow to the rules for items crossing
  // flexible tracks. run() sets it around that one group and clears it before maximising, which
  // shares grow and needs equal weights.
  bool m_flex_mode { false };
  // By item, once the single-span items are done.
  std::vector<uint8_t> m_crosses_flexible {};
};

// Bases rise directly item by item, while limits are gathered in new_limit and applied after the
// loop, so the result doesn't depend on item order.
void Sizer::single_span_items() {
  // -1 marks a track for which no item gave a limit, as distinct from a real contribution of 0.
  std::vector<float> new_limit(m_tracks.size(), -1.0f);
  for (size_t i = 0; i < m_items.size(); ++i) {
    TrackSpan s = m_items[i];
    if (s.end - s.start != 1) continue;
    Track& t = m_tracks[s.start];
    // Flexible tracks wait for the flex pass in run(), which takes single-span items too. A track
    // with no intrinsic side needs nothing from its items.
    if (t.flexible() || !(intrinsic_min(t.min_kind) || intrinsic_max(t.max_kind))) continue;
    switch (t.min_kind) {
      case MinKind::MinContent:
        t.base = std::max(t.base, m_contribution(i, Contribution::MinContent));
        break;
      case MinKind::MaxContent:
        t.base = std::max(t.base, m_contribution(i, Contribution::MaxContent));
        break;
      case MinKind::Auto:
        if (m_in.space.is_definite()) {
          t.base = std::max(t.base, m_contribution(i, Contribution::Minimum));
        } else {
          float v = m_contribution(
              i, m_in.space.is_min_content() ? Contribution::MinContent : Contribution::MaxContent);
          // Limited by a fixed or min-content maximum.
          if (t.max_kind == MaxKind::Fixed) v = std::min(v, t.max_fixed);
          if (t.max_kind == MaxKind::MinContent) v = std::min(v, m_contribution(i, Contribution::MinContent));
          // The minimum contribution is applied last and so beats the cap: with max-content 120, a
          // fixed maximum of 80 and a minimum of 90, v goes 120, 80, 90.
          v = std::max(v, m_contribution(i, Contribution::Minimum));
          t.base = std::max(t.base, v);
        }
        break;
      default:
        break;
    }
    if (t.max_kind == MaxKind::MinContent) {
      new_limit[s.start] = std::max(new_limit[s.start], m_contribution(i, Contribution::MinContent));
    } else if (t.max_kind == MaxKind::MaxContent || t.max_kind == MaxKind::Auto) {
      new_limit[s.start] = std::max(new_limit[s.start], m_contribution(i, Contribution::MaxContent));
    }
  }
  for (size_t k = 0; k < m_tracks.size(); ++k) {
    Track& t = m_tracks[k];
    // An infinite limit is replaced by the largest contribution, not compared with it, as the
    // maximum would stay infinite.
    if (new_limit[k] >= 0.0f) t.limit = std::isinf(t.limit) ? new_limit[k] : std::max(t.limit, new_limit[k]);
    if (t.limit < t.base) t.limit = t.base;
  }
}

// Distributes `space` over `tracks` equally (by fr in flex mode), each
// stopping at its growth limit when `capped`. Returns what is left.
float Sizer::grow(const std::vector<size_t>& tracks, float space, Affects a, std::vector<float>& incurred, bool capped) {
  std::vector<size_t> open = tracks;
  // In flex mode a 2fr track takes twice the share of a 1fr track.
  auto weight = [&](size_t k) { return m_flex_mode ? m_tracks[k].fr : 1.0f; };
  float weight_sum = 0.0f;
  for (size_t k : open) weight_sum += weight(k);
  // When the fr values add up to zero the tracks share equally; otherwise the loop would stop with
  // nothing given out.
  const bool by_weight = weight_sum > 0.0f;
  auto w = [&](size_t k) { return by_weight ? weight(k) : 1.0f; };
  // How much further a track may grow. For bases it is the distance to the limit, less what this
  // call has already given. For limits it is all or nothing: a finite limit is frozen unless it is
  // marked infinitely growable.
  auto room = [&](size_t k) {
    if (!capped) return kInfinity;
    const Track& t = m_tracks[k];
    if (a == Affects::Base) return std::max(0.0f, t.limit - t.base - incurred[k]);
    return (!std::isinf(t.limit) && !t.infinitely_growable) ? 0.0f : kInfinity;
  };
  // With 90 to share and rooms of 10, unlimited and unlimited, the first round gives 10 each and
  // closes the first track; the second splits the remaining 60, ending at 10, 40 and 40.
  while (space > 1e-6f && !open.empty()) {
    float sum = 0.0f;
    for (size_t k : open) sum += w(k);
    if (sum <= 0.0f) break;
    // The smallest room per unit of weight decides how far everyone grows
    // before the first track fills up.
    float per_unit = space / sum;
    for (size_t k : open) per_unit = std::min(per_unit, room(k) / w(k));
    std::vector<size_t> still;
    for (size_t k : open) {
      float give = per_unit * w(k);
      incurred[k] += give;
      space -= give;
      if (room(k) > 1e-6f) still.push_back(k);
    }
    // No track filled up and next to nothing was given, so another round would make no progress;
    // this keeps rounding from spinning the loop.
    if (still.size() == open.size() && per_unit * sum < 1e-6f) break;
    open.swap(still);
  }
  return std::max(0.0f, space);
}

// Each item's growth is worked out against the sizes at the start of the phase, and the tracks
// change only after the whole group is done. Items of one group therefore don't see each other's
// growth.
void Sizer::run_phase(const std::vector<size_t>& group, const Phase& phase) {
  // An item grows only tracks the phase affects: without any, it changes
  // nothing.
  bool any_affected = false;
  for (const Track& t : m_tracks) {
    if (candidate(t) && phase.affected(*this, t)) {
      any_affected = true;
      break;
    }
  }
  if (!any_affected) return;
  std::vector<float> planned(m_tracks.size(), 0.0f);
  std::vector<bool> touched(m_tracks.size(), false);
  std::vector<float> incurred(m_tracks.size(), 0.0f);
  for (size_t item : group) {
    TrackSpan s = m_items[item];
    std::vector<size_t> affected;
    for (size_t k = s.start; k < s.end; ++k) {
      if (candidate(m_tracks[k]) && phase.affected(*this, m_tracks[k])) affected.push_back(k);
    }
    if (affected.empty()) continue;
    float extra = m_contribution(item, phase.kind) - span_sum(s, phase.affects);
    if (extra <= 0.0f) continue;
    // The buffer is shared by the group's items, so what the previous item gave must be cleared
    // for this item's tracks.
    for (size_t k : affected) incurred[k] = 0.0f;
    extra = grow(affected, extra, phase.affects, incurred, true);
    if (extra > 0.0f) {
      std::vector<size_t> beyond;
      if (phase.affects == Affects::Base) {
        for (size_t k : affected) {
          if (phase.beyond(*this, m_tracks[k])) beyond.push_back(k);
        }
      }
      // With no track singled out for growth past its limit, the affected tracks share the rest,
      // so the item's shortfall is still covered.
      if (beyond.empty()) beyond = affected;
      grow(beyond, extra, phase.affects, incurred, false);
    }
    for (size_t k : affected) {
      // Items overlap on a track rather than add up: if one needs 10 more and another 30, the
      // track grows by 30.
      planned[k] = std::max(planned[k], incurred[k]);
      touched[k] = true;
    }
  }
  for (size_t k = 0; k < m_tracks.size(); ++k) {
    // An untouched track must be skipped, not given zero growth: in a limit phase that would turn
    // its infinite limit into its base.
    if (!touched[k]) continue;
    Track& t = m_tracks[k];
    if (phase.affects == Affects::Base) {
      t.base += planned[k];
    } else {
      bool was_infinite = std::isinf(t.limit);
      // An infinite limit starts from the base, matching span_sum: base 20 with 30 planned gives a
      // limit of 50.
      t.limit = (was_infinite ? t.base : t.limit) + planned[k];
      if (phase.mark_growable && was_infinite) t.infinitely_growable = true;
    }
  }
}

// Runs the group through three base phases, from the widest choice of tracks to the narrowest,
// then two limit phases. Each phase measures its shortfall after the earlier ones have grown the
// tracks.
void Sizer::run_phases(const std::vector<size_t>& group) {
  static const Phase kPhases[] = {
    { Affects::Base, Contribution::Minimum,
      [](const Sizer& s, const Track& t) { return intrinsic_min(s.effective_min(t)); },
      [](const Sizer&, const Track& t) { return intrinsic_max(t.max_kind); }, false },
    { Affects::Base, Contribution::MinContent,
      [](const Sizer& s, const Track& t) {
        MinKind k = s.effective_min(t);
        return k == MinKind::MinContent || k == MinKind::MaxContent;
      },
      [](const Sizer&, const Track& t) { return intrinsic_max(t.max_kind); }, false },
    { Affects::Base, Contribution::MaxContent,
      [](const Sizer& s, const Track& t) { return s.effective_min(t) == MinKind::MaxContent; },
      [](const Sizer&, const Track& t) {
        MaxKind k = t.max_kind;
        return k == MaxKind::MaxContent || k == MaxKind::Auto;
      },
      false },
  };
  static const Phase kLimitPhases[] = {
    { Affects::Limit, Contribution::MinContent,
      [](const Sizer&, const Track& t) { return intrinsic_max(t.max_kind); }, nullptr, true },
    { Affects::Limit, Contribution::MaxContent,
      [](const Sizer&, const Track& t) {
        MaxKind k = t.max_kind;
        return k == MaxKind::MaxContent || k == MaxKind::Auto;
      },
      nullptr, false },
  };
  for (const Phase& p : kPhases) run_phase(group, p);
  // The base phases may have pushed bases past their limits; the limits must catch up before the
  // limit phases measure against them.
  for (Track& t : m_tracks) {
    if (t.limit < t.base) t.limit = t.base;
  }
  for (const Phase& p : kLimitPhases) run_phase(group, p);
  // The mark holds for this group alone; the next group must see these limits as finite.
  for (Track& t : m_tracks) t.infinitely_growable = false;
}

// Expects finite limits, which run() ensures just before. Under a min-content constraint the bases
// stay as they are.
void Sizer::maximize() {
  if (m_in.space.is_max_content()) {
    for (Track& t : m_tracks) t.base = t.limit;
    return;
  }
  if (!m_in.space.is_definite()) return;
  float free = m_in.space.value() - grid_size();
  if (free <= 0.0f) return;
  std::vector<size_t> all;
  for (size_t k = 0; k < m_tracks.size(); ++k) all.push_back(k);
  std::vector<float> incurred(m_tracks.size(), 0.0f);
  // The unused remainder is dropped here: expand_flexible and stretch_auto work out the free space
  // again from the new bases.
  grow(all, free, Affects::Base, incurred, true);
  for (size_t k = 0; k < m_tracks.size(); ++k) m_tracks[k].base += incurred[k];
}

// The size of 1fr that fills `space` with the tracks of `span`.
float Sizer::flex_fraction(std::span<const Track> tracks, TrackSpan span, float space) const {
  if (span.end - span.start == 1) {
    // The loop below for one track, without its list of inflexible tracks.
    const Track& t = tracks[span.start];
    const float leftover = space - m_in.gap * 0.0f;
    float fr = t.flexible() ? leftover / std::max(t.fr, 1.0f) : leftover - t.base;
    if (t.flexible() && fr * t.fr < t.base) fr = leftover - t.base;
    return std::max(0.0f, fr);
  }
  // A flexible track whose share would fall below its base is treated as fixed at that base, and
  // the fraction is computed again. For two 1fr tracks with bases 200 and 0 in 300, the first try
  // gives 150, the first track is frozen, and 1fr becomes 100. Each repeat freezes at least one
  // more track, so the loop ends.
  std::vector<bool> inflexible(span.end - span.start, false);
  for (;;) {
    float leftover = space - m_in.gap * static_cast<float>(span.end - span.start - 1);
    float flex_sum = 0.0f;
    for (size_t k = span.start; k < span.end; ++k) {
      const Track& t = tracks[k];
      if (!t.flexible() || inflexible[k - span.start]) {
        leftover -= t.base;
      } else {
        flex_sum += t.fr;
      }
    }
    // The divisor is at least 1, so fractions adding up to less than 1 leave space unfilled: a
    // lone 0.5fr track in 200 gets 1fr = 200 and takes 100.
    float fr = leftover / std::max(flex_sum, 1.0f);
    bool changed = false;
    for (size_t k = span.start; k < span.end; ++k) {
      const Track& t = tracks[k];
      if (t.flexible() && !inflexible[k - span.start] && fr * t.fr < t.base) {
        inflexible[k - span.start] = true;
        changed = true;
      }
    }
    if (!changed) return std::max(0.0f, fr);
  }
}

// Picks one fraction for the whole axis and raises flexible tracks to it. Under a min-content
// constraint the fraction stays 0 and bases are kept.
void Sizer::expand_flexible() {
  bool any = false;
  for (const Track& t : m_tracks) any = any || t.flexible();
  if (!any) return;
  TrackSpan all { 0, static_cast<uint32_t>(m_tracks.size()) };
  auto definite_fraction = [&](float space) {
    float free = space - grid_size();
    return free > 0.0f ? flex_fraction(m_tracks, all, space) : 0.0f;
  };
  float fraction = 0.0f;
  if (m_in.space.is_definite()) {
    fraction = definite_fraction(m_in.space.value());
  } else if (m_in.space.is_max_content()) {
    for (const Track& t : m_tracks) {
      // The fraction must be large enough to hold each track's base: 2fr with base 100 asks for
      // 50. Below 1fr the base itself is used, so 0.5fr with base 30 asks for 30, not 60.
      if (t.flexible()) fraction = std::max(fraction, t.fr > 1.0f ? t.base / t.fr : t.base);
    }
    for (size_t i = 0; i < m_items.size(); ++i) {
      if (m_crosses_flexible[i]) {
        fraction = std::max(fraction, flex_fraction(m_tracks, m_items[i], m_contribution(i, Contribution::MaxContent)));
      }
    }
    // The size the grid would get with this fraction. If it breaks the container's minimum or
    // maximum, the fraction is recomputed as if that bound were the definite size.
    float size = m_in.gap * static_cast<float>(m_tracks.size() - 1);
    for (const Track& t : m_tracks) size += t.flexible() ? std::max(t.base, fraction * t.fr) : t.base;
    if (m_in.min_inner && size < *m_in.min_inner) {
      fraction = definite_fraction(*m_in.min_inner);
    } else if (m_in.max_inner && size > *m_in.max_inner) {
      fraction = definite_fraction(*m_in.max_inner);
    }
  }
  for (Track& t : m_tracks) {
    if (t.flexible() && fraction * t.fr > t.base) t.base = fraction * t.fr;
  }
}

void Sizer::stretch_auto() {
  if (!m_in.stretch_auto) return;
  std::optional<float> space = m_in.space.as_definite();
  // Without a definite size, a known minimum still leaves space to fill; with neither there is
  // nothing to stretch into.
  if (!space) space = m_in.min_inner;
  if (!space) return;
  float free = *space - grid_size();
  if (free <= 0.0f) return;
  size_t count = 0;
  for (const Track& t : m_tracks) count += t.max_kind == MaxKind::Auto ? 1 : 0;
  if (count == 0) return;
  for (Track& t : m_tracks) {
    if (t.max_kind == MaxKind::Auto) t.base += free / static_cast<float>(count);
  }
}

// The order matters: later steps rely on bases and limits settled by earlier ones, and on each
// limit being at least its base.
void Sizer::run() {
  for (Track& t : m_tracks) {
    t.base = t.min_kind == MinKind::Fixed ? t.min_fixed : 0.0f;
    if (t.max_kind == MaxKind::Fixed) {
      t.limit = t.max_fixed;
    } else if (t.flexible()) {
      // A flexible track has no room below its limit, so maximize leaves it alone and its growth
      // comes from expand_flexible.
      t.limit = t.base;
    } else {
      t.limit = kInfinity;
    }
    if (t.limit < t.base) t.limit = t.base;
    t.infinitely_growable = false;
  }
  single_span_items();
  // Which items cross a flexible track, asked three times below.
  bool any_flexible = false;
  for (const Track& t : m_tracks) any_flexible = any_flexible || t.flexible();
  m_crosses_flexible.assign(m_items.size(), 0);
  if (any_flexible) {
    for (size_t i = 0; i < m_items.size(); ++i) m_crosses_flexible[i] = crosses_flexible(m_items[i]) ? 1 : 0;
  }
  // Items spanning several tracks, none flexible, by growing span.
  std::vector<size_t> spanning;
  for (size_t i = 0; i < m_items.size(); ++i) {
    TrackSpan s = m_items[i];
    if (s.end - s.start > 1 && !m_crosses_flexible[i] && crosses_intrinsic(s)) spanning.push_back(i);
  }
  // Shorter spans go first, so longer ones ask only for what the tracks still lack. The grouping
  // loop below also needs equal spans to be adjacent.
  std::stable_sort(spanning.begin(), spanning.end(), [&](size_t a, size_t b) {
    return m_items[a].end - m_items[a].start < m_items[b].end - m_items[b].start;
  });
  for (size_t g = 0; g < spanning.size();) {
    size_t span = m_items[spanning[g]].end - m_items[spanning[g]].start;
    std::vector<size_t> group;
    while (g < spanning.size() && m_items[spanning[g]].end - m_items[spanning[g]].start == span) {
      group.push_back(spanning[g++]);
    }
    run_phases(group);
  }
  // Items crossing flexible tracks, all together.
  std::vector<size_t> flexing;
  for (size_t i = 0; i < m_items.size(); ++i) {
    if (m_crosses_flexible[i]) flexing.push_back(i);
  }
  if (!flexing.empty()) {
    m_flex_mode = true;
    run_phases(flexing);
    m_flex_mode = false;
  }
  // A limit no item made finite becomes the base; under a max-content constraint maximize copies
  // limits into bases, and infinity would end up as a size.
  for (Track& t : m_tracks) {
    if (std::isinf(t.limit)) t.limit = t.base;
  }
  // Tracks grow to their limits first, then flexible tracks take the free space, and auto tracks
  // stretch into what is still left.
  maximize();
  expand_flexible();
  stretch_auto();
}

}  // namespace

// Fills in the sizing kinds and fixed values; base and limit keep their defaults until size_tracks
// sets them. Negative fixed sizes become 0.
std::vector<Track> make_tracks(std::span<const TrackSizing> sizing, std::optional<float> basis) {
  std::vector<Track> tracks;
  tracks.reserve(sizing.size());
  for (const TrackSizing& s : sizing) {
    Track t;
    t.min_kind = s.min.kind;
    if (s.min.kind == MinKind::Fixed) {
      std::optional<float> v = s.min.fixed.resolve(basis);
      if (v) {
        t.min_fixed = std::max(0.0f, *v);
      } else {
        // A minimum that can't be resolved against the basis turns into auto, so its size then
        // comes from the items.
        t.min_kind = MinKind::Auto;
      }
    }
    t.max_kind = s.max.kind;
    if (s.max.kind == MaxKind::Fixed) {
      std::optional<float> v = s.max.fixed.resolve(basis);
      if (v) {
        t.max_fixed = std::max(0.0f, *v);
      } else {
        t.max_kind = MaxKind::Auto;
      }
    }
    if (s.max.kind == MaxKind::Fraction) t.fr = s.max.fraction;
    tracks.push_back(t);
  }
  return tracks;
}

void size_tracks(std::vector<Track>& tracks, std::span<const TrackSpan> items, const TrackSizingInput& input,
                 xstd::FunctionRef<float(size_t, Contribution)> contribution) {
  Sizer sizer(tracks, items, input, contribution);
  sizer.run();
}

// Meant for tracks already sized, and for a span of at least one track: three tracks of 50 with a
// gap of 10 give 170.
float spanned_size(std::span<const Track> tracks, TrackSpan span, float gap) {
  float sum = gap * static_cast<float>(span.end - span.start - 1);
  for (size_t k = span.start; k < span.end; ++k) sum += tracks[k].base;
  return sum;
}

}  // namespace layout::detail
