#pragma once
// The image source of the text a rich text image tag gives, for both kits:
// a "file://" URL is read on the background executor once per application
// (read_image_source: regular files on this machine only, format from the
// bytes); a file that cannot be read, or any failed read, decodes the
// empty image, never a failed message. Anything else is a URL for the
// image loader.
//
//   auto img = loom::components::Img(image_tag_source(tag.url));

#include <cstdint>
#include <string>

#include "loom/executor/executor.h"
#include "loom/image/image_load_error.h"
#include "loom/image/image_source.h"
#include "xstd/shared_string.h"

namespace loom::app {
class App;
}

namespace headless::components {

// The asset of a "file://" URL read and decoded.
struct FileUrlImageAsset {
  using Source = std::string;
  using Output = loom::image::ImageLoadResult;
  static std::uint64_t hash(const Source& url);
  static loom::executor::Task<Output> load(Source url, loom::app::App& app);
};

loom::image::ImageSource image_tag_source(const xstd::SharedString& url);

}  // namespace headless::components
