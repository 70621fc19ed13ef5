#pragma once
// The headless looks of the rich text's media and inline pieces, used where
// the kit leaves a slot empty: videos in the headless player, embedded files
// as a box with their name, task markers as a ballot box glyph, and inline
// formulas as their source text (until a typesetter shows them).

#include <string_view>

#include "headless/components/rich_text/rich_text/rich_text_markup.h"
#include "loom/element/any_element.h"

namespace headless::components::rich_text::rich_text::xelement {

// A player 100% wide in a 16:9 box, the tag's style over that, with plain
// "Play" and "Pause" buttons.
loom::element::AnyElement default_video(const VideoTag& tag);
// The embedded file's name (its URL without one), on one line.
loom::element::AnyElement default_embed(const EmbedTag& tag);
// "☑ " or "☐ ".
loom::element::AnyElement default_task_list_marker(bool checked);
// The formula's source on one line.
loom::element::AnyElement default_inline_math(std::string_view source);

// What stands at an inline place must keep to one line: its text would be
// measured at its narrowest otherwise.
loom::element::AnyElement unwrapped(loom::element::AnyElement element);

}  // namespace headless::components::rich_text::rich_text::xelement
