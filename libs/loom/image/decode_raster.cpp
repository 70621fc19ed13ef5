// PNG through libpng's simplified reader, JPEG through libjpeg-turbo, both
// asked for B, G, R, A directly so that no channel swap follows. The size
// limit is checked on the header's dimensions before the pixels are
// allocated.

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include <fmt/format.h>
#include <jpeglib.h>
#include <png.h>

#include "loom/image/decoders.h"
#include "loom/image/render_image.h"

namespace loom::image {

// Holds the shared size limit, the PNG and JPEG decoders and the switch that sends encoded bytes
// to the decoder for their format. Each path yields one ImageFrame of B, G, R, A bytes or an
// error. Both decoders here follow the same order: read the header, test its dimensions, set the
// output format, size the buffer, read the pixels. libpng reports failure by return value, while
// libjpeg jumps out of its calls, so the JPEG code is split into an inner function that may be
// left by a jump and an outer one that owns the frame and builds the messages.
xstd::Result<void> check_decoded_size(std::uint64_t width, std::uint64_t height, std::uint64_t count) {
  // NOTE: sides are at most 32 bits, so the product of two fits; the frame
  // count is checked by division to stay clear of overflow.
  const std::uint64_t frame = width * height * 4;
  // The integer division loses nothing: with a limit of 10 and 3 frames, 10 / 3 = 3, so a frame of
  // 4 (12 in all) is refused and one of 3 (9 in all) passes.
  if (frame > kMaxDecodedBytes || (count > 1 && frame > kMaxDecodedBytes / count)) {
    if (count > 1) {
      return xstd::Error(fmt::format("{} frames of {} x {} pixels exceed the decoding limit of {} bytes", count, width,
                                     height, kMaxDecodedBytes));
    }
    return xstd::Error(fmt::format("image of {} x {} pixels exceeds the decoding limit of {} bytes", width, height,
                                   kMaxDecodedBytes));
  }
  return {};
}

// Divides each colour by its alpha in place, rounding to nearest: colour 64 at alpha 128 gives
// (16320 + 64) / 128 = 128. A colour above its alpha would exceed 255 and is capped. Alpha 0
// cannot be divided by, and 255 would change nothing.
void unpremultiply(std::span<std::uint8_t> bgra) {
  for (std::size_t i = 0; i + 3 < bgra.size(); i += 4) {
    const unsigned a = bgra[i + 3];
    if (a == 0 || a == 255) continue;
    for (int c = 0; c < 3; ++c) bgra[i + c] = std::uint8_t(std::min(255u, (bgra[i + c] * 255u + a / 2) / a));
  }
}

namespace {

xstd::Result<void> check_size(std::uint64_t width, std::uint64_t height) { return check_decoded_size(width, height); }

xstd::Result<ImageFrame> decode_png(std::span<const std::uint8_t> bytes) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  // libpng checks this field, so it has to be set before the first call.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    return xstd::Error(fmt::format("png: {}", image.message));
  }
  if (auto fits = check_size(image.width, image.height); fits.is_error()) {
    // After a successful begin, libpng holds memory for the image until the read is finished, so
    // leaving early has to free it.
    png_image_free(&image);
    return std::move(fits).error();
  }
  // Reading the header stores the file's own format here, so the override comes after it, and
  // before PNG_IMAGE_SIZE, which computes from it: 2 x 3 pixels need 24 bytes.
  image.format = PNG_FORMAT_BGRA;
  ImageFrame frame;
  frame.width = image.width;
  frame.height = image.height;
  frame.bytes.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means tightly packed rows, top first.
  if (!png_image_finish_read(&image, nullptr, frame.bytes.data(), 0, nullptr)) {
    std::string message = image.message;
    png_image_free(&image);
    return xstd::Error("png: " + message);
  }
  return frame;
}

// `manager` has to stay the first member: libjpeg knows only its address, and jpeg_fail casts that
// back to the whole struct.
struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// libjpeg requires that error_exit does not return. The text is formatted first, while `info` is
// intact, then control goes back to the setjmp in jpeg_decode_into.
void jpeg_fail(j_common_ptr info) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  (*info->err->format_message)(info, errors->message);
  std::longjmp(errors->jump, 1);
}

// Drops warnings and traces, so damage that libjpeg only warns about still gives a picture.
void jpeg_quiet(j_common_ptr, int) {}

// NOTE: only trivially destructible locals live across setjmp; the output
// buffer is the caller's and sized between the header and the scanlines.
bool jpeg_decode_into(std::span<const std::uint8_t> bytes, ImageFrame& frame, JpegErrors& errors, bool& too_large) {
  jpeg_decompress_struct info;
  // Fills in the default handlers, so the two replacements have to follow it; the default
  // error_exit would end the process.
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = jpeg_fail;
  errors.manager.emit_message = jpeg_quiet;
  // Returns 0 at first and 1 when jpeg_fail jumps here, which is the single clean-up path for
  // libjpeg errors.
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  // Tested by hand, without building an error text here; the dimensions go back through `frame`
  // for decode_jpeg to report.
  if (std::uint64_t(info.image_width) * info.image_height * 4 > kMaxDecodedBytes) {
    frame.width = info.image_width;
    frame.height = info.image_height;
    too_large = true;
    jpeg_destroy_decompress(&info);
    return false;
  }
  // jpeg_read_header picks a default colour space, so this has to be set after it and before
  // decompression starts.
  info.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&info);
  frame.width = info.output_width;
  frame.height = info.output_height;
  frame.bytes.resize(std::size_t(frame.width) * frame.height * 4);
  while (info.output_scanline < info.output_height) {
    // jpeg_read_scanlines advances output_scanline, so the row address is worked out anew on each
    // turn.
    JSAMPROW row = frame.bytes.data() + std::size_t(info.output_scanline) * frame.width * 4;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

xstd::Result<ImageFrame> decode_jpeg(std::span<const std::uint8_t> bytes) {
  ImageFrame frame;
  JpegErrors errors {};
  bool too_large = false;
  if (bytes.empty()) return xstd::Error("jpeg: empty input");
  if (!jpeg_decode_into(bytes, frame, errors, too_large)) {
    // Repeats the test that just failed, against the same limit, so it is sure to yield an error
    // to take.
    if (too_large) return std::move(check_size(frame.width, frame.height)).error();
    return xstd::Error(fmt::format("jpeg: {}", errors.message));
  }
  return frame;
}

}  // namespace

xstd::Result<ImageFrame> decode_raster(std::span<const std::uint8_t> bytes, ImageFormat format) {
  switch (format) {
    case ImageFormat::Png:
      return decode_png(bytes);
    case ImageFormat::Jpeg:
      return decode_jpeg(bytes);
    case ImageFormat::Webp:
      return decode_webp_still(bytes);
    case ImageFormat::Bmp:
      return decode_bmp(bytes);
    case ImageFormat::Tiff:
      return decode_tiff(bytes);
    case ImageFormat::Ico:
      return decode_ico(bytes);
    case ImageFormat::Gif: {
      // Decodes the whole animation and keeps only its first frame, so an error in a later frame
      // fails this call too.
      auto frames = TRY(decode_gif(bytes));
      return std::move(frames.front());
    }
    default:
      return xstd::Error(fmt::format("no decoder for {} images", image_format_name(format)));
  }
}

}  // namespace loom::image
