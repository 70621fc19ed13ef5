/*
 * Sorts a prompt button by its label, comparing before the label is moved away.
 */
#include "loom/window/prompt.h"

namespace loom::window {

PromptButton PromptButton::from_label(std::string label) {
  auto kind = label == "ok" ? PromptButtonKind::Ok : label == "cancel" ? PromptButtonKind::Cancel : PromptButtonKind::Other;
  return {kind, std::move(label)};
}

}  // namespace loom::window
