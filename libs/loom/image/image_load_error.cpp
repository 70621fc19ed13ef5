/*
 * Builds the HTTP status error and turns every kind of error into its display text, both working
 * on the immutable payload that copies share.
 */
#include "loom/image/image_load_error.h"

#include <fmt/format.h>

#include "http-client/status_reason.h"

namespace loom::image {

ImageLoadError ImageLoadError::bad_status(std::string uri, std::uint16_t status, std::string body) {
  ImageLoadError error(Kind::BadStatus, std::move(body));
  // The payload is const, so adding the URI and status means replacing it whole; the message is
  // copied from the old one first.
  error.m_payload = std::make_shared<const Payload>(Payload {Kind::BadStatus, error.message(), std::move(uri), status});
  return error;
}

std::string ImageLoadError::display() const {
  const Payload& p = *m_payload;
  switch (p.kind) {
    case Kind::Other: return "error: " + p.message;
    case Kind::Io: return "IO error: " + p.message;
    case Kind::BadStatus: {
      auto reason = http_client::canonical_reason(p.status);
      // A status with no canonical reason is shown as the bare number.
      const std::string status = reason ? fmt::format("{} {}", p.status, *reason) : fmt::format("{}", p.status);
      return fmt::format("unexpected http status for {}: {}, body: {}", p.uri, status, p.message);
    }
    case Kind::Asset: return "asset error: " + p.message;
    case Kind::Image: return "image error: " + p.message;
    case Kind::Svg: return "svg error: " + p.message;
  }
  return p.message;
}

}  // namespace loom::image
