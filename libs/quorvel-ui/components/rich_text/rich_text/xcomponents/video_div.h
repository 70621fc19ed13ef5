#pragma once
// The two looks of a video in a message. In an assistant's reply: a black
// box 200 to 400 px wide and at least 300 px high with the theme's
// corners, holding the player at its full size, keyed by the video's URL,
// opened externally on a double click. In the user's own message: the box
// as given, empty (the input bar attaches no videos).
//
//   parent.child(assistant_video_div(loom::components::div(), tag.url, look));

#include "loom/components/div.h"
#include "loom/element/any_element.h"
#include "quorvel-ui/components/rich_text/rich_text/xcomponents/media_look.h"
#include "xstd/shared_string.h"

namespace quorvel_ui::components::rich_text::rich_text::xcomponents {

inline constexpr color::Hsla kVideoBackground {0, 0, 0, 1};

loom::element::AnyElement assistant_video_div(loom::components::Div div, const xstd::SharedString& url, const MediaLook& look);
loom::components::Div user_video_div(loom::components::Div div, const xstd::SharedString& url);

}  // namespace quorvel_ui::components::rich_text::rich_text::xcomponents
