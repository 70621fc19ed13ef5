#pragma once
// The "Shadow UI" rich text image: the image of a markdown or HTML image
// tag with theme-default step 3 corners, in a box 200 to 400 px wide, its
// source read as image_tag_source reads it (file URLs on the background
// executor; a file that cannot be read shows the empty image); a wider
// picture shrinks into the box keeping its shape.

#include "loom/components/div.h"
#include "xstd/shared_string.h"

namespace shadow_ui::components::rich_text {

// The img with all four corners `radius`, in its 200 to 400 px box.
loom::components::Div rich_text_image(const xstd::SharedString& url, float radius);

}  // namespace shadow_ui::components::rich_text
