#pragma once
// Button ids of a native prompt: 1 for an ok answer, 2 for a cancel answer,
// -(i + 1) for any other answer at position i; the pressed id answers with
// the first button that has it.

#include <cstddef>
#include <optional>
#include <vector>

#include "loom/window/prompt.h"

namespace loom_linux::platform {

inline std::vector<int> prompt_button_ids(const std::vector<loom::window::PromptButton>& buttons) {
  std::vector<int> ids;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    switch (buttons[i].kind) {
      case loom::window::PromptButtonKind::Ok: ids.push_back(1); break;
      case loom::window::PromptButtonKind::Cancel: ids.push_back(2); break;
      case loom::window::PromptButtonKind::Other: ids.push_back(-static_cast<int>(i + 1)); break;
    }
  }
  return ids;
}

inline std::optional<std::size_t> prompt_answer(const std::vector<int>& ids, int pressed) {
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (ids[i] == pressed) return i;
  }
  return std::nullopt;
}

}  // namespace loom_linux::platform
