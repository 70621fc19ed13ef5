#pragma once
// A wrapped paragraph that grew at its end (a reply streaming into it) is
// laid out again from one of its last visual lines on: the lines above stay
// as they were, so a frame costs what was added, not the whole paragraph.
// Each part laid out keeps its glyphs' x in a frame of its own, so a long
// paragraph's positions stay exact where one sum of every advance along it
// would round them to whole pixels.

#include <optional>
#include <span>
#include <string_view>

#include "loom/text/line_box_state.h"

namespace loom::text {

class PlatformTextSystem;

// Paragraphs shorter than this are laid out whole: the saving is small.
inline constexpr std::size_t kGrowableParagraphBytes = 4096;

// `before` is the layout of a prefix of `text` under `before_runs`, with
// the same wrap width and overflow mode and no clamp or inline elements.
// The answer is the layout of `text` that a whole build would give, or none
// when the prefix cannot be kept (too few lines, runs that differ over it,
// a shaping that does not join up); the caller then builds it whole.
std::optional<LineBoxState> grow_line_box_state(PlatformTextSystem& platform, LineBoxState before,
                                                std::span<const LineLayoutRun> before_runs, std::string_view text,
                                                std::span<const LineLayoutRun> runs, float wrap_width,
                                                std::optional<style::OverflowWrap> overflow_wrap);

// A long wrapped paragraph laid out whole, a part of some 16 KiB at a time,
// each part grown from the one before.
LineBoxState build_line_box_state_in_parts(PlatformTextSystem& platform, std::string_view text,
                                           std::span<const LineLayoutRun> runs, float wrap_width,
                                           std::optional<style::OverflowWrap> overflow_wrap);

}  // namespace loom::text
