#pragma once
// Where an image comes from. The resource variants (URL, file, asset) are
// fetched and decoded by the image asset loader; in-memory bytes by the
// image decoder; a decoded image is ready at once; a loader function is
// asked on every resolve.
//
//   ImageSource::url("https://example.com/cat.png")
//   ImageSource::bytes(EncodedImage::make(std::move(png), ImageFormat::Png))

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "loom/image/image_format.h"
#include "loom/image/image_load_error.h"
#include "xstd/shared_string.h"

namespace loom::app {
class App;
}
namespace loom::window {
class Window;
}

namespace loom::image {

class ImageCacheHandle;

// An encoded image held in memory, with the id of its bytes (computed by
// whoever builds it) and its declared format, which the decoder trusts.
struct EncodedImage {
  std::vector<std::uint8_t> bytes;
  std::uint64_t id { 0 };
  ImageFormat format { ImageFormat::Png };
  // The id is the Fx hash of the bytes.
  static std::shared_ptr<const EncodedImage> make(std::vector<std::uint8_t> bytes, ImageFormat format);
};

// An image to fetch: by URL, from a file, or from the app's assets.
struct ImageResource {
  enum class Kind : std::uint8_t { Url = 0, File = 1, Asset = 2 };
  Kind kind { Kind::Url };
  xstd::SharedString text;  // the URL, the filesystem path or the asset path
  friend bool operator==(const ImageResource&, const ImageResource&) = default;
};

// Called on every resolve: nothing yet, or the result.
using ImageLoaderFn = std::function<std::optional<ImageLoadResult>(window::Window&, app::App&)>;

class ImageSource {
 public:
  using Value = std::variant<ImageResource, std::shared_ptr<const RenderImage>, std::shared_ptr<const EncodedImage>,
                             std::shared_ptr<const ImageLoaderFn>>;

  static ImageSource url(xstd::SharedString url) { return ImageSource(ImageResource {ImageResource::Kind::Url, std::move(url)}); }
  static ImageSource file(xstd::SharedString path) { return ImageSource(ImageResource {ImageResource::Kind::File, std::move(path)}); }
  static ImageSource asset(xstd::SharedString path) {
    return ImageSource(ImageResource {ImageResource::Kind::Asset, std::move(path)});
  }
  static ImageSource decoded(std::shared_ptr<const RenderImage> image) { return ImageSource(std::move(image)); }
  static ImageSource bytes(std::shared_ptr<const EncodedImage> image) { return ImageSource(std::move(image)); }
  static ImageSource loader(ImageLoaderFn f) { return ImageSource(std::make_shared<const ImageLoaderFn>(std::move(f))); }

  const Value& value() const { return m_value; }

  // Nothing yet (the view that asked first is redrawn on arrival), or the
  // decoded image or why it failed. Resources go through `cache` when one
  // is given, else, like bytes, through the app's asset tasks: each loads
  // once per app. The cache handle is released either way.
  std::optional<ImageLoadResult> resolve(std::optional<ImageCacheHandle> cache, window::Window& window,
                                         app::App& app) const;
  std::optional<ImageLoadResult> resolve(window::Window& window, app::App& app) const;

 private:
  explicit ImageSource(Value value) : m_value(std::move(value)) {}
  Value m_value;
};

}  // namespace loom::image
