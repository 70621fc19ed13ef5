#pragma once
// The framework's own drawing of a prompt the window keeps (no prompt
// renderer, no native dialog): a dimmed full-window layer with a centred
// panel that holds the keyboard focus while it is up, and one button per
// answer (element id Integer(index)) that answers the prompt when clicked.

#include "loom/element/any_element.h"
#include "loom/focus/focus_handle.h"
#include "loom/window/prompt.h"

namespace loom::components {

element::AnyElement fallback_prompt(const window::PromptRequest& request, const focus::FocusHandle& focus);

}  // namespace loom::components
