#include "radicle/components/rich_text/rich_text_image.h"

#include <memory>
#include <vector>

#include "headless/components/kit_style.h"
#include "loom/asset/poll_asset.h"
#include "loom/components/div.h"
#include "loom/components/img.h"
#include "loom/element/element_id.h"
#include "xfile/image/read_image_source.h"

namespace radicle::components::rich_text {

namespace {
namespace ks = headless::components::kit_style;
using loom::image::ImageFormat;

std::optional<ImageFormat> image_format(xfile::FileFormat format) {
  switch (format) {
    case xfile::FileFormat::Jpeg: return ImageFormat::Jpeg;
    case xfile::FileFormat::Png: return ImageFormat::Png;
    case xfile::FileFormat::Webp: return ImageFormat::Webp;
    case xfile::FileFormat::Gif: return ImageFormat::Gif;
    case xfile::FileFormat::Bmp: return ImageFormat::Bmp;
    case xfile::FileFormat::Tiff: return ImageFormat::Tiff;
    default: return std::nullopt;
  }
}

loom::image::ImageSource encoded(const xfile::image::EncodedImageSource& source, ImageFormat format) {
  std::vector<std::uint8_t> bytes;
  if (source.bytes) bytes = *source.bytes;
  return loom::image::ImageSource::bytes(loom::image::EncodedImage::make(std::move(bytes), format));
}

loom::image::ImageSource converted(xfile::image::ImageSource source) {
  if (auto* uri = std::get_if<xfile::image::UriImageSource>(&source)) {
    return loom::image::ImageSource::url(xstd::SharedString(std::move(uri->uri)));
  }
  const auto& file = std::get<xfile::image::FileImageSource>(source);
  if (auto format = image_format(file.format)) return encoded(file.encoded, *format);
  return encoded(xfile::image::empty_png_source(), ImageFormat::Png);
}

}  // namespace

std::uint64_t RichTextImageAsset::hash(const Source& text) {
  loom::element::FxHasher hasher;
  hasher.write_text(text.view());
  return hasher.finish();
}

loom::executor::Task<RichTextImageAsset::Output> RichTextImageAsset::load(Source text, loom::app::App&) {
  co_return converted(xfile::image::shown_image_source(xfile::image::load_image_source(text.view())));
}

loom::image::ImageSource rich_text_image_source(xstd::SharedString text) {
  return loom::image::ImageSource::loader(
      [text = std::move(text)](loom::window::Window& window,
                               loom::app::App& app) -> std::optional<loom::image::ImageLoadResult> {
        auto source = loom::asset::poll_asset<RichTextImageAsset>(window, text, app);
        if (!source) return std::nullopt;
        return source->resolve(window, app);
      });
}

loom::element::AnyElement radicle_rich_text_image(const headless::components::rich_text::rich_text::ImageTag& tag,
                                                  const theme::Theme& t) {
  const float radius = t.radius_step3(theme::RadiusKind::ThemeDefault, 0);
  auto image = loom::components::img(rich_text_image_source(tag.url)).style([&](loom::style::StyleRefinement& r) {
    r.size.width = loom::geometry::DefiniteLength::fraction(1);
    r.size.height = loom::geometry::DefiniteLength::fraction(1);
    ks::set_corner_radii(r, radius);
  });
  auto box = loom::components::div().style([](loom::style::StyleRefinement& r) {
    r.size.width = loom::geometry::DefiniteLength::fraction(0.6f);
    r.min_size.width = ks::px_length(200);
    r.max_size.width = ks::px_length(400);
  });
  box.children.push_back(std::move(image).into_element());
  return std::move(box).into_element();
}

}  // namespace radicle::components::rich_text
