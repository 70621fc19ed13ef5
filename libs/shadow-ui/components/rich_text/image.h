#pragma once
// The "Shadow UI" rich text image: the image of a markdown or HTML image
// tag with theme-default step 3 corners, in a box 200 to 400 px wide. A
// "file://" URL is read on the background executor once per application
// (read_image_source: regular files only, format from the bytes); a wider
// picture shrinks into the box keeping its shape; a file
// that cannot be read, or any failed read, shows the empty image.

#include <cstdint>
#include <string>

#include "loom/components/div.h"
#include "loom/components/img.h"
#include "loom/executor/executor.h"
#include "loom/image/image_load_error.h"
#include "xstd/shared_string.h"

namespace loom::app {
class App;
}

namespace shadow_ui::components::rich_text {

// The asset of a "file://" URL read and decoded; failures decode the
// empty image (and so fail to show, leaving the box empty).
struct FileUrlImageAsset {
  using Source = std::string;
  using Output = loom::image::ImageLoadResult;
  static std::uint64_t hash(const Source& url);
  static loom::executor::Task<Output> load(Source url, loom::app::App& app);
};

// The image source of the text a tag gives: file URLs through the asset
// above, anything else as a URL for the image loader.
loom::image::ImageSource rich_text_image_source(const xstd::SharedString& url);

// The img with all four corners `radius`, in its 200 to 400 px box.
loom::components::Div rich_text_image(const xstd::SharedString& url, float radius);

}  // namespace shadow_ui::components::rich_text
