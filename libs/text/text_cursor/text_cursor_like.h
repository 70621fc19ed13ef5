#pragma once
// The caret's blink: after a move, an edit or a gain of focus the caret is
// solid for 300 ms, then it shows and hides in 500 ms phases while its owner
// is focused and enabled. Each restart and each scheduled step moves the
// state's epoch on, so a step that wakes after a newer restart does nothing;
// the pending step's task lives in the state, and replacing it cancels it.

#include <chrono>
#include <cstdint>
#include <memory>

#include "loom/entity/entity_id.h"
#include "text/text_cursor/text_cursor_state.h"

namespace loom::app {
class App;
}

namespace text::text_cursor {

inline constexpr std::chrono::milliseconds kSolidPeriod { 300 };
inline constexpr std::chrono::milliseconds kBlinkPhase { 500 };

// Shows the caret solid, notifies the owner and schedules the first step.
void restart_blink(const std::shared_ptr<TextCursorState>& state, loom::entity::EntityId owner, loom::app::App& app);
// One blink step for `epoch`: stops when stale, or hides and ends when the
// owner lost the focus or is disabled; otherwise toggles and schedules the
// next.
void blink_step(const std::shared_ptr<TextCursorState>& state, loom::entity::EntityId owner, std::uint64_t epoch,
                loom::app::App& app);

}  // namespace text::text_cursor
