#pragma once
#include "xfile/detect.h"

namespace xfile::video {

inline constexpr std::size_t kVideoHeaderBytes = 1024;

// True when the header is of the general MPEG-4 Part 14 kind (the audio and
// video-only kinds do not count); logs the detected format.
bool is_video_file(std::span<const std::uint8_t, kVideoHeaderBytes> header);

}  // namespace xfile::video
