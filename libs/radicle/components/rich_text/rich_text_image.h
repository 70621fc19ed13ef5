#pragma once
// Images of rich text in the "Radicle" look: a box 60 % of the text's width
// within 200 to 400 px holding the image with rounded corners. The image's
// text goes through the shared image-source reader: a "file://" URL on this
// machine is read from disk on the background executor (once per URL for
// the app's life), anything else is fetched by the image loader.
//
//   parent.child(radicle_rich_text_image(tag, theme));

#include <cstdint>

#include "headless/components/rich_text/rich_text/rich_text_markup.h"
#include "loom/app/app.h"
#include "loom/element/any_element.h"
#include "loom/executor/executor.h"
#include "loom/image/image_source.h"
#include "theme/theme.h"
#include "xstd/shared_string.h"

namespace radicle::components::rich_text {

// The asset kind of an image's text: the image source it names, read and
// converted on the background executor; an unreadable file is the empty
// image (logged by the reader), never an error.
struct RichTextImageAsset {
  using Source = xstd::SharedString;
  using Output = loom::image::ImageSource;
  static std::uint64_t hash(const Source& text);
  static loom::executor::Task<Output> load(Source text, loom::app::App& app);
};

// The image source for an image's text, resolved through RichTextImageAsset.
loom::image::ImageSource rich_text_image_source(xstd::SharedString text);

loom::element::AnyElement radicle_rich_text_image(const headless::components::rich_text::rich_text::ImageTag& tag,
                                                  const theme::Theme& theme);

}  // namespace radicle::components::rich_text
