#pragma once
// The two looks of an image in a message. In an assistant's reply the
// picture itself, whole (contained) in a box of 200 to 400 px with the
// theme's corners; in the user's own message a file chip: a 2 rem
// thumbnail cut to its square (cover) beside the file's title. Both are
// keyed by the image's URL and open it on a double click.
//
//   parent.child(assistant_image_div(tag.url, source, look));

#include <optional>

#include "loom/element/any_element.h"
#include "loom/image/image_source.h"
#include "loom/style/style.h"
#include "quorvel-ui/components/rich_text/rich_text/xcomponents/media_look.h"
#include "xstd/shared_string.h"

namespace quorvel_ui::components::rich_text::rich_text::xcomponents {

loom::element::AnyElement assistant_image_div(const xstd::SharedString& url, loom::image::ImageSource source,
                                              const MediaLook& look);
loom::element::AnyElement user_image_div(const xstd::SharedString& url, loom::image::ImageSource source,
                                         const std::optional<xstd::SharedString>& title,
                                         const loom::style::StyleRefinement& tag_style, const MediaLook& look);

// A one-line label cut with an ellipsis: the text, or nothing.
loom::element::AnyElement chip_label(const std::optional<xstd::SharedString>& text);

}  // namespace quorvel_ui::components::rich_text::rich_text::xcomponents
