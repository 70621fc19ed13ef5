#pragma once
// Images of rich text in the "Radicle" look: a box 60 % of the text's width
// within 200 to 400 px holding the image with rounded corners. The image's
// text is read as image_tag_source reads it: a "file://" URL on this machine
// from disk on the background executor (once per URL for the app's life),
// anything else by the image loader.
//
//   parent.child(radicle_rich_text_image(tag, theme));

#include "headless/components/rich_text/rich_text/rich_text_markup.h"
#include "loom/element/any_element.h"
#include "theme/theme.h"

namespace radicle::components::rich_text {

loom::element::AnyElement radicle_rich_text_image(const headless::components::rich_text::rich_text::ImageTag& tag,
                                                  const theme::Theme& theme);

}  // namespace radicle::components::rich_text
