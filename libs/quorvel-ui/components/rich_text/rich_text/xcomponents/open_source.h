#pragma once
// Click handlers that open a message's file or link with the desktop's
// handler for it (through the platform, fire and forget).

#include "loom/components/interactivity.h"
#include "xstd/shared_string.h"

namespace quorvel_ui::components::rich_text::rich_text::xcomponents {

// A mouse double click opens; a single click or a keyboard press does not.
loom::components::ClickHandler open_source_on_double_click(xstd::SharedString url);
// Any click opens.
loom::components::ClickHandler open_source_on_click(xstd::SharedString url);

}  // namespace quorvel_ui::components::rich_text::rich_text::xcomponents
