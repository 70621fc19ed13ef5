// WebP through libwebp: still pictures with the simple decoder, straight
// into B, G, R, A; animations with the demuxing animation decoder, which
// composes every frame on a transparent canvas.

#include <fmt/format.h>
#include <webp/decode.h>
#include <webp/demux.h>

#include "loom/image/decoders.h"

namespace loom::image {

namespace {

const char* status_text(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_OK: return "ok";
    case VP8_STATUS_OUT_OF_MEMORY: return "out of memory";
    case VP8_STATUS_INVALID_PARAM: return "invalid parameter";
    case VP8_STATUS_BITSTREAM_ERROR: return "bitstream error";
    case VP8_STATUS_UNSUPPORTED_FEATURE: return "unsupported feature";
    case VP8_STATUS_SUSPENDED: return "suspended";
    case VP8_STATUS_USER_ABORT: return "user abort";
    case VP8_STATUS_NOT_ENOUGH_DATA: return "not enough data";
  }
  // Reached only when libwebp hands back a value outside the enumerators above.
  return "unknown error";
}

xstd::Result<WebPBitstreamFeatures> features_of(std::span<const std::uint8_t> bytes) {
  WebPBitstreamFeatures features;
  const VP8StatusCode status = WebPGetFeatures(bytes.data(), bytes.size(), &features);
  if (status != VP8_STATUS_OK) return xstd::Error(fmt::format("webp: {}", status_text(status)));
  return features;
}

struct AnimDecoderDeleter {
  void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

// `limit` frames at most (all when 0).
xstd::Result<std::vector<ImageFrame>> decode_animation(std::span<const std::uint8_t> bytes, std::size_t limit) {
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) return xstd::Error("webp: the decoder could not be set up");
  options.color_mode = MODE_BGRA;
  options.use_threads = 0;
  // WebPData only points at the caller's bytes, so they must stay in place until the decoder is
  // deleted at the end of this function.
  WebPData data {bytes.data(), bytes.size()};
  // Ownership goes to the unique_ptr at once, so every early return below also frees the decoder.
  std::unique_ptr<WebPAnimDecoder, AnimDecoderDeleter> decoder(WebPAnimDecoderNew(&data, &options));
  if (!decoder) return xstd::Error("webp: the animation could not be read");
  WebPAnimInfo info;
  if (!WebPAnimDecoderGetInfo(decoder.get(), &info)) return xstd::Error("webp: the animation could not be read");
  // A limit of 1 on a 24-frame file gives 1; a limit of 0 gives all 24.
  const std::size_t count = limit ? std::min<std::size_t>(limit, info.frame_count) : info.frame_count;
  // All the frames to be kept are counted before the first is copied: 1000 × 1000 with 100 frames
  // needs 400,000,000 bytes and passes, 200 frames would not. The floor of 1 keeps the canvas
  // itself checked when the file reports no frames.
  TRY(check_decoded_size(info.canvas_width, info.canvas_height, std::max<std::size_t>(count, 1)));
  std::vector<ImageFrame> frames;
  int previous_end = 0;
  while (frames.size() < count && WebPAnimDecoderHasMoreFrames(decoder.get())) {
    std::uint8_t* pixels = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder.get(), &pixels, &timestamp)) {
      return xstd::Error(fmt::format("webp: frame {} could not be decoded", frames.size()));
    }
    ImageFrame frame;
    frame.width = info.canvas_width;
    frame.height = info.canvas_height;
    // The pixels belong to the decoder, which reuses the buffer for the next frame, so they are
    // copied out here. The size_t cast comes first so that the product is not formed in 32 bits.
    frame.bytes.assign(pixels, pixels + std::size_t(info.canvas_width) * info.canvas_height * 4);
    // libwebp gives the time at which a frame ends, so its duration is the difference from the
    // previous end: timestamps 100 and 250 give delays of 100 and 150. A timestamp that runs
    // backwards gives 0 instead of wrapping to a huge unsigned value.
    frame.delay = {std::uint32_t(std::max(0, timestamp - previous_end)), 1};
    previous_end = timestamp;
    frames.push_back(std::move(frame));
  }
  // Callers may rely on a successful result having a first frame; decode_webp_still takes front()
  // without looking.
  if (frames.empty()) return xstd::Error("webp: the animation holds no frame");
  return frames;
}

// The frame comes back even when decoding fails, so the caller must test `ok` before using it. The
// dimensions must have passed check_decoded_size, as the buffer is allocated from them directly.
ImageFrame decode_still_into(std::span<const std::uint8_t> bytes, const WebPBitstreamFeatures& features, bool& ok) {
  ImageFrame frame;
  frame.width = std::uint32_t(features.width);
  frame.height = std::uint32_t(features.height);
  frame.bytes.resize(std::size_t(frame.width) * frame.height * 4);
  ok = WebPDecodeBGRAInto(bytes.data(), bytes.size(), frame.bytes.data(), frame.bytes.size(), int(frame.width * 4)) !=
       nullptr;
  return frame;
}

}  // namespace

xstd::Result<std::vector<ImageFrame>> decode_webp(std::span<const std::uint8_t> bytes) {
  auto features = TRY(features_of(bytes));
  TRY(check_decoded_size(std::uint32_t(features.width), std::uint32_t(features.height)));
  if (features.has_animation) return decode_animation(bytes, 0);
  std::vector<ImageFrame> frames;
  frames.push_back(TRY(decode_webp_still(bytes)));
  return frames;
}

xstd::Result<ImageFrame> decode_webp_still(std::span<const std::uint8_t> bytes) {
  auto features = TRY(features_of(bytes));
  TRY(check_decoded_size(std::uint32_t(features.width), std::uint32_t(features.height)));
  if (features.has_animation) {
    auto frames = TRY(decode_animation(bytes, 1));
    return std::move(frames.front());
  }
  bool ok = false;
  ImageFrame frame = decode_still_into(bytes, features, ok);
  if (!ok) return xstd::Error("webp: the picture could not be decoded");
  return frame;
}

}  // namespace loom::image
