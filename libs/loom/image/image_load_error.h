#pragma once
// ImageLoadError: why an image load failed. Cheap to copy (every requester
// of a cached asset gets a copy); formatted by `display`:
//
//   Other      "error: " + message          (HTTP request, pixel buffers, ImageDecoder)
//   Io         "IO error: " + message
//   BadStatus  "unexpected http status for URI: 404 Not Found, body: FIRST LINE"
//   Asset      "asset error: " + message
//   Image      "image error: " + decoder message   (ImageAssetLoader)
//   Svg        "svg error: " + renderer message    (ImageAssetLoader)

#include <cstdint>
#include <memory>
#include <string>

namespace loom::image {

class RenderImage;

class ImageLoadError {
 public:
  enum class Kind : std::uint8_t { Other, Io, BadStatus, Asset, Image, Svg };

  static ImageLoadError other(std::string message) { return {Kind::Other, std::move(message)}; }
  static ImageLoadError io(std::string message) { return {Kind::Io, std::move(message)}; }
  static ImageLoadError asset(std::string message) { return {Kind::Asset, std::move(message)}; }
  static ImageLoadError image(std::string message) { return {Kind::Image, std::move(message)}; }
  static ImageLoadError svg(std::string message) { return {Kind::Svg, std::move(message)}; }
  static ImageLoadError bad_status(std::string uri, std::uint16_t status, std::string body);

  Kind kind() const { return m_payload->kind; }
  // The payload's message; for BadStatus the body's first line.
  const std::string& message() const { return m_payload->message; }
  const std::string& uri() const { return m_payload->uri; }
  std::uint16_t status() const { return m_payload->status; }
  std::string display() const;

 private:
  struct Payload {
    Kind kind;
    std::string message;
    std::string uri;
    std::uint16_t status { 0 };
  };
  ImageLoadError(Kind kind, std::string message)
      : m_payload(std::make_shared<const Payload>(Payload {kind, std::move(message), {}, 0})) {}
  std::shared_ptr<const Payload> m_payload;
};

// The output of both image loads: the image, or why there is none.
struct ImageLoadResult {
  std::shared_ptr<const RenderImage> image;
  std::shared_ptr<const ImageLoadError> error;
  bool ok() const { return image != nullptr; }
  static ImageLoadResult success(std::shared_ptr<const RenderImage> image) { return {std::move(image), nullptr}; }
  static ImageLoadResult failure(ImageLoadError error) {
    return {nullptr, std::make_shared<const ImageLoadError>(std::move(error))};
  }
};

}  // namespace loom::image
