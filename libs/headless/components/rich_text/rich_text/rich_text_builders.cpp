#include "headless/components/rich_text/rich_text/rich_text_builders.h"

#include "loom/components/empty.h"

namespace headless::components::rich_text::rich_text {

void apply_media_builders(RichTextBuilders& builders, const RichTextMediaBuilders& media) {
  if (media.image) builders.image = media.image;
  if (media.embed) builders.embed = media.embed;
  builders.video = media.video ? media.video : [](const VideoTag&) { return loom::components::empty(); };
}

}  // namespace headless::components::rich_text::rich_text
