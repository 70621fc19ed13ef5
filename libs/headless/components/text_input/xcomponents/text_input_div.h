#pragma once
// text_input_div: the div of one text input, built every frame from its
// renderer: the builder's element base and style steps, focus tracking, the
// bounds probe that measures the visible area, a scroll area for a
// multi-line input, key context "TextInput" with the common action and mouse
// listeners (none when disabled), the builder's own handlers, and the text
// element as last child.

#include "headless/components/text_input/xrenderer.h"
#include "loom/app/app.h"
#include "loom/element/any_element.h"

namespace headless::components::text_input::xcomponents {

// `r` is the leased state of `input`.
loom::element::AnyElement text_input_div(TextInputRenderer& r, const loom::app::Entity<TextInputRenderer>& input,
                                         loom::window::Window& window, loom::app::App& app);

}  // namespace headless::components::text_input::xcomponents
