/*
 * Overwrites a kit's media slots in place with the caller's, before the builders are handed to the
 * element.
 */
#include "headless/components/rich_text/rich_text/rich_text_builders.h"

namespace headless::components::rich_text::rich_text {

void apply_media_builders(RichTextBuilders& builders, const RichTextMediaBuilders& media) {
  if (media.image) builders.image = media.image;
  if (media.embed) builders.embed = media.embed;
  // Copied even when empty, unlike image and embed, so a kit's own video builder does not survive.
  builders.video = media.video;
  builders.videos_need_builder = true;
}

}  // namespace headless::components::rich_text::rich_text
