#include "shadow-ui/components/rich_text/image.h"

#include <memory>
#include <span>
#include <variant>

#include "headless/components/kit_style.h"
#include "loom/app/app.h"
#include "loom/asset/asset_key.h"
#include "loom/asset/poll_asset.h"
#include "loom/image/image_loaders.h"
#include "xfile/image/read_image_source.h"

namespace shadow_ui::components::rich_text {

namespace {

namespace ks = headless::components::kit_style;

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

loom::image::ImageSource rich_text_image_source(const xstd::SharedString& url) {
  if (!url.view().starts_with("file://")) return loom::image::ImageSource::url(url);
  return loom::image::ImageSource::loader([url = std::string(url.view())](loom::window::Window& w, loom::app::App& app) {
    return loom::asset::poll_asset<FileUrlImageAsset>(w, url, app);
  });
}

loom::components::Div rich_text_image(const xstd::SharedString& url, float radius) {
  loom::components::Img img(rich_text_image_source(url));
  ks::set_corner_radii(*img.interactivity.base_style, radius);
  // A picture wider than the box shrinks into it and keeps its shape
  // (it would otherwise overflow the 400 px at its own width).
  img.interactivity.base_style->max_size.width = loom::geometry::Length(loom::geometry::DefiniteLength::fraction(1));
  img.fit = loom::components::ObjectFit::Contain;
  auto box = loom::components::div();
  auto& s = *box.interactivity.base_style;
  s.min_size.width = ks::px_length(200);
  s.max_size.width = ks::px_length(400);
  box.children.push_back(std::move(img).into_element());
  return box;
}

}  // namespace shadow_ui::components::rich_text
