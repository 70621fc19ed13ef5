/*
 * Turns image resources and in-memory bytes into RenderImage results. A resource is first brought
 * into one byte buffer by request, file read or asset lookup, and decode_image_bytes then picks
 * the decoder from the signature; in-memory bytes go straight to decode_encoded_image, which
 * follows the declared format. Both gather frames and a scale factor in a Decoded, which is
 * wrapped into the result at the end. Each load task runs inside log_asset_error, so failures from
 * any step are logged at one point.
 */
#include "loom/image/image_loaders.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <fmt/format.h>

#include "http-client/http_client.h"
#include "loom/app/app.h"
#include "loom/asset/svg_file_asset.h"
#include "loom/element/element_id.h"
#include "loom/image/decoders.h"
#include "loom/svg/svg_renderer.h"
#include "xfile/detect.h"
#include "xlog/xlog.h"
#include "xstd/string_utf.h"

namespace loom::image {

namespace {

// An icon directory has no real magic number: two zero bytes, a type of 1 (icon) or 2 (cursor),
// then a 16-bit image count that must not be 0. So 00 00 01 00 02 00 matches, and the same bytes
// with a count of 00 00 do not.
bool is_ico(std::span<const std::uint8_t> b) {
  return b.size() >= 6 && b[0] == 0 && b[1] == 0 && (b[2] == 1 || b[2] == 2) && b[3] == 0 && (b[4] | b[5]) != 0;
}

// A raster format by signature; Svg when none matches.
std::optional<ImageFormat> recognise(std::span<const std::uint8_t> bytes, bool& undecodable) {
  // An empty result has two meanings, told apart by this flag: set, the format is known but has no
  // decoder here; clear, the bytes are unknown and the caller tries them as SVG.
  undecodable = false;
  switch (xfile::detect_file_format(bytes)) {
    case xfile::FileFormat::Png: return ImageFormat::Png;
    case xfile::FileFormat::Jpeg: return ImageFormat::Jpeg;
    case xfile::FileFormat::Webp: return ImageFormat::Webp;
    case xfile::FileFormat::Gif: return ImageFormat::Gif;
    case xfile::FileFormat::Bmp: return ImageFormat::Bmp;
    case xfile::FileFormat::Tiff: return ImageFormat::Tiff;
    case xfile::FileFormat::Avif:
    case xfile::FileFormat::Heif: undecodable = true; return std::nullopt;
    default: break;
  }
  // Tried last because so loose a pattern should not win over a proper signature.
  if (is_ico(bytes)) return ImageFormat::Ico;
  return std::nullopt;
}

struct Decoded {
  std::vector<ImageFrame> frames;
  float scale_factor { 1.0f };
};

xstd::Result<Decoded> render_svg(std::span<const std::uint8_t> bytes, const svg::SvgRenderer& renderer, float scale) {
  auto pixmap = TRY(renderer.render(bytes, svg::RenderSize::scale_factor(scale)));
  // The conversion below and the frame both take four bytes per pixel for granted, so a mismatch
  // is a broken renderer contract, not bad input.
  if (pixmap.data.size() != std::size_t(pixmap.width) * pixmap.height * 4) {
    xstd::panic("a pixmap whose length does not match its size");
  }
  swap_r_and_b_pa(pixmap.data);
  Decoded out;
  out.frames.push_back({pixmap.width, pixmap.height, std::move(pixmap.data), {0, 1}});
  // The factor stays 2 whatever scale was rendered: a 100 × 100 pixmap has a natural size of 50 ×
  // 50, and rendering the same document at scale 2 brings it to 100 × 100.
  out.scale_factor = 2.0f;
  return out;
}

ImageLoadResult built(Decoded decoded) {
  return ImageLoadResult::success(RenderImage::make(std::move(decoded.frames), decoded.scale_factor));
}

constexpr std::string_view kLoggerTarget = "loom::asset::asset_logger";

}  // namespace

void swap_r_and_b_pa(std::span<std::uint8_t> rgba) {
  // Adding to i, not subtracting from the unsigned size, keeps an empty span from wrapping; an
  // incomplete last pixel is left alone.
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    std::swap(rgba[i], rgba[i + 2]);
    const std::uint8_t a = rgba[i + 3];
    // Dividing by a zero alpha would give no usable number. The swap has already happened, so
    // transparent pixels change byte order too.
    if (a == 0) continue;
    const float f = float(a) / 255.0f;
    // A premultiplied 64 at alpha 128 becomes 127.5, stored as 127. The clamp handles colour above
    // its alpha: 200 at alpha 100 would be 510 and is held to 255, since a float out of range must
    // not be converted to a byte.
    for (int c = 0; c < 3; ++c) rgba[i + c] = std::uint8_t(std::clamp(float(rgba[i + c]) / f, 0.0f, 255.0f));
  }
}

std::string first_line_of_body(std::string_view body) {
  std::string text = xstd::string_utf::to_valid_utf8(body);
  if (auto end = text.find('\n'); end != std::string::npos) {
    text.resize(end);
    if (!text.empty() && text.back() == '\r') text.pop_back();
  }
  // Also trims a body with no line break; one made only of white space ends up empty.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n' ||
                           text.back() == '\f' || text.back() == '\v')) {
    text.pop_back();
  }
  return text;
}

ImageLoadResult decode_image_bytes(std::span<const std::uint8_t> bytes, const svg::SvgRenderer& renderer) {
  bool undecodable = false;
  auto format = recognise(bytes, undecodable);
  // Must come before the test for an empty format, or AVIF and HEIF files would be parsed as SVG
  // and reported as SVG errors.
  if (undecodable) return ImageLoadResult::failure(ImageLoadError::image("the image format is not supported"));
  if (!format) {
    auto svg = render_svg(bytes, renderer, 1.0f);
    if (svg.is_error()) return ImageLoadResult::failure(ImageLoadError::svg(svg.error().message()));
    return built(std::move(svg).value());
  }
  Decoded decoded;
  // GIF and WebP may hold several frames and have decoders that return them all; the other formats
  // give exactly one.
  if (*format == ImageFormat::Gif) {
    auto frames = decode_gif(bytes);
    if (frames.is_error()) return ImageLoadResult::failure(ImageLoadError::image(frames.error().message()));
    decoded.frames = std::move(frames).value();
  } else if (*format == ImageFormat::Webp) {
    auto frames = decode_webp(bytes);
    if (frames.is_error()) return ImageLoadResult::failure(ImageLoadError::image(frames.error().message()));
    decoded.frames = std::move(frames).value();
  } else {
    auto frame = decode_raster(bytes, *format);
    if (frame.is_error()) return ImageLoadResult::failure(ImageLoadError::image(frame.error().message()));
    decoded.frames.push_back(std::move(frame).value());
  }
  return built(std::move(decoded));
}

ImageLoadResult decode_encoded_image(const EncodedImage& image, const svg::SvgRenderer& renderer) {
  Decoded decoded;
  if (image.format == ImageFormat::Svg) {
    auto svg = render_svg(image.bytes, renderer, 2.0f);
    if (svg.is_error()) return ImageLoadResult::failure(ImageLoadError::other(svg.error().message()));
    return built(std::move(svg).value());
  }
  // Only GIF can yield several frames here. WebP has no branch of its own, unlike in
  // decode_image_bytes, and contributes the single frame decode_raster returns.
  if (image.format == ImageFormat::Gif) {
    auto frames = decode_gif(image.bytes);
    if (frames.is_error()) return ImageLoadResult::failure(ImageLoadError::other(frames.error().message()));
    decoded.frames = std::move(frames).value();
  } else {
    auto frame = decode_raster(image.bytes, image.format);
    if (frame.is_error()) return ImageLoadResult::failure(ImageLoadError::other(frame.error().message()));
    decoded.frames.push_back(std::move(frame).value());
  }
  return built(std::move(decoded));
}

// The task is taken by value so that this coroutine's frame owns it while it is awaited.
executor::Task<ImageLoadResult> log_asset_error(executor::Task<ImageLoadResult> load) {
  ImageLoadResult result = co_await load;
  if (result.error) XLOG_ERROR(kLoggerTarget, "Failed to load asset: {}", result.error->display());
  co_return result;
}

namespace {

// The parameters are values for the same reason: the coroutine may suspend and outlive its caller,
// and references would dangle.
executor::Task<ImageLoadResult> load_resource(ImageResource resource, std::shared_ptr<http_client::HttpClient> http,
                                              std::shared_ptr<const asset::AssetSource> assets,
                                              svg::SvgRenderer renderer) {
  std::vector<std::uint8_t> bytes;
  switch (resource.kind) {
    case ImageResource::Kind::Url: {
      auto sent = co_await http->get(resource.text.view(), http_client::AsyncBody(), true);
      if (sent.is_error()) co_return ImageLoadResult::failure(ImageLoadError::other(sent.error().display_chain()));
      http_client::Response response = std::move(sent).value();
      // NOTE: the body is read whole before the status is looked at, but
      // refused once it passes the decoding limit, so that a server cannot
      // fill the memory.
      std::string body;
      for (;;) {
        auto next = co_await response.body.next_chunk();
        if (next.is_error()) co_return ImageLoadResult::failure(ImageLoadError::io(next.error().display_chain()));
        // An empty chunk value marks the end of the body.
        if (!next.value()) break;
        body += *next.value();
        // Checked after each append, so the buffer passes the limit by one chunk at most. Error
        // responses count too: an oversized one is reported as an IO error, not by its status.
        if (body.size() > kMaxDecodedBytes) {
          co_return ImageLoadResult::failure(ImageLoadError::io(
              fmt::format("the response body exceeds the limit of {} bytes", kMaxDecodedBytes)));
        }
      }
      if (!response.is_success()) {
        co_return ImageLoadResult::failure(
            ImageLoadError::bad_status(std::string(resource.text.view()), response.status, first_line_of_body(body)));
      }
      bytes.assign(body.begin(), body.end());
      break;
    }
    case ImageResource::Kind::File: {
      auto read = asset::read_whole_file(resource.text.view());
      if (read.is_error()) co_return ImageLoadResult::failure(ImageLoadError::io(read.error().message()));
      bytes = std::move(read).value();
      break;
    }
    case ImageResource::Kind::Asset: {
      std::optional<asset::AssetBytes> found;
      // No asset source, a failed load and a missing asset all end in the same "not found" error.
      if (assets) {
        auto loaded = assets->load(resource.text.view());
        if (loaded.ok()) found = std::move(loaded).value();
      }
      if (!found) {
        co_return ImageLoadResult::failure(
            ImageLoadError::asset(fmt::format("Embedded resource not found: {}", resource.text.view())));
      }
      bytes.assign(found->bytes.begin(), found->bytes.end());
      break;
    }
  }
  co_return decode_image_bytes(bytes, renderer);
}

executor::Task<ImageLoadResult> decode_bytes(std::shared_ptr<const EncodedImage> image, svg::SvgRenderer renderer) {
  co_return decode_encoded_image(*image, renderer);
}

}  // namespace

std::uint64_t ImageResourceAsset::hash(const Source& resource) {
  element::FxHasher hasher;
  // The kind goes in first so that equal text used as a URL and as an asset path is hashed from
  // different input.
  hasher.write(std::uint64_t(resource.kind));
  if (resource.kind == ImageResource::Kind::File) {
    // Hashing path components makes "a//b" and "a/b" hash alike.
    for (const auto& part : std::filesystem::path(std::string(resource.text.view()))) hasher.write_text(part.native());
  } else {
    hasher.write_text(resource.text.view());
  }
  return hasher.finish();
}

executor::Task<ImageLoadResult> ImageResourceAsset::load(Source resource, app::App& app) {
  // Everything needed from the app is fetched here, before the task runs, so the coroutine never
  // touches the app itself.
  return log_asset_error(load_resource(std::move(resource), app.http_client(), app.asset_source(), app.svg_renderer()));
}

executor::Task<ImageLoadResult> ImageBytesAsset::load(Source image, app::App& app) {
  return log_asset_error(decode_bytes(std::move(image), app.svg_renderer()));
}

std::shared_ptr<const EncodedImage> EncodedImage::make(std::vector<std::uint8_t> bytes, ImageFormat format) {
  // The hash must be taken before the bytes are moved away on the next line.
  const std::uint64_t id = asset::fx_hash_bytes(bytes);
  return std::make_shared<const EncodedImage>(EncodedImage {std::move(bytes), id, format});
}

}  // namespace loom::image
