#include "headless/components/file_url_image.h"

#include <span>
#include <variant>

#include "loom/app/app.h"
#include "loom/asset/asset_key.h"
#include "loom/asset/poll_asset.h"
#include "loom/image/image_loaders.h"
#include "xfile/image/read_image_source.h"

namespace headless::components {

namespace {

loom::executor::Task<loom::image::ImageLoadResult> read_and_decode(std::string url, loom::svg::SvgRenderer renderer) {
  // NOTE: this runs on the background executor already; the read's limits
  // keep a device or a pipe from blocking it. The decoder tells the format
  // from the bytes, as the read did.
  xfile::image::ImageSource shown = xfile::image::shown_image_source(xfile::image::load_image_source(url));
  xfile::image::EncodedImageSource encoded = xfile::image::empty_png_source();
  if (auto* file = std::get_if<xfile::image::FileImageSource>(&shown)) encoded = file->encoded;
  const auto& bytes = *encoded.bytes;
  co_return loom::image::decode_image_bytes(std::span<const std::uint8_t>(bytes.data(), bytes.size()), renderer);
}

}  // namespace

std::uint64_t FileUrlImageAsset::hash(const Source& url) {
  return loom::asset::fx_hash_bytes(std::span(reinterpret_cast<const std::uint8_t*>(url.data()), url.size()));
}

loom::executor::Task<FileUrlImageAsset::Output> FileUrlImageAsset::load(Source url, loom::app::App& app) {
  return read_and_decode(std::move(url), app.svg_renderer());
}

loom::image::ImageSource image_tag_source(const xstd::SharedString& url) {
  if (!url.view().starts_with("file://")) return loom::image::ImageSource::url(url);
  return loom::image::ImageSource::loader([url = std::string(url.view())](loom::window::Window& w, loom::app::App& app) {
    return loom::asset::poll_asset<FileUrlImageAsset>(w, url, app);
  });
}

}  // namespace headless::components
