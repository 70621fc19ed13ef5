#pragma once
// The source of a video as the player opens it: trimmed; "http://",
// "https://" and "file:" sources as they are; a scheme of two or more
// letters or digits refused; anything else an absolute file path made into
// a "file://" URL with every segment percent-encoded.
//
//   normalize_media_source_url(" https://a/b.mp4 ");  // "https://a/b.mp4"
//   normalize_media_source_url("/tmp/a b.mp4");       // "file:///tmp/a%20b.mp4"
//   normalize_media_source_url("rtsp://cam");         // error "unsupported media scheme: rtsp"

#include <string>
#include <string_view>

#include "xstd/result.h"

namespace headless::components::video_player {

// Fails with "unsupported media scheme: " or "invalid file path: ", under
// the context "failed to normalize media source URL".
xstd::Result<std::string> normalize_media_source_url(std::string_view source);

}  // namespace headless::components::video_player
