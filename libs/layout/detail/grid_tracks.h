#pragma once
// Internal: the grid track sizing algorithm for one axis: base sizes and
// growth limits from the items' contributions, then maximising, flexible
// (fr) tracks and stretching of auto tracks.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "xstd/function_ref.h"
#include "layout/geometry.h"
#include "layout/style.h"

namespace layout::detail {

inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

struct Track {
  MinTrackSizing::Kind min_kind { MinTrackSizing::Kind::Auto };
  float min_fixed { 0.0f };
  MaxTrackSizing::Kind max_kind { MaxTrackSizing::Kind::Auto };
  float max_fixed { 0.0f };
  float fr { 0.0f };
  float base { 0.0f };
  float limit { kInfinity };
  bool infinitely_growable { false };
  // Where the track starts, after alignment, from the content box.
  float position { 0.0f };

  bool flexible() const { return max_kind == MaxTrackSizing::Kind::Fraction; }
};

// Tracks from their sizing functions; a percentage of an unknown size acts
// as auto.
std::vector<Track> make_tracks(std::span<const TrackSizing> sizing, std::optional<float> basis);

// An item's tracks on the axis being sized: [start, end).
struct TrackSpan {
  uint32_t start { 0 };
  uint32_t end { 1 };
};

enum class Contribution : unsigned char { Minimum, MinContent, MaxContent };

struct TrackSizingInput {
  float gap { 0.0f };
  // The grid container's content-box size when definite, else the
  // min-content or max-content constraint it is sized under.
  AvailableSpace space {};
  // The container's min and max content-box sizes, when definite.
  std::optional<float> min_inner {};
  std::optional<float> max_inner {};
  // Whether free space stretches tracks with an auto maximum.
  bool stretch_auto { true };
};

void size_tracks(std::vector<Track>& tracks, std::span<const TrackSpan> items, const TrackSizingInput& input,
                 xstd::FunctionRef<float(size_t item, Contribution kind)> contribution);

// Sum of the base sizes of tracks [start, end) and the gaps between them.
float spanned_size(std::span<const Track> tracks, TrackSpan span, float gap);

}  // namespace layout::detail
