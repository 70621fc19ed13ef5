// TIFF through libtiff's RGBA reader over the bytes in memory (the first
// directory only). Its messages are collected per file, not printed.

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <fmt/format.h>
#include <tiffio.h>

#include "loom/image/decoders.h"

namespace loom::image {

namespace {

// Decodes the first image of a TIFF held in memory into B, G, R, A bytes. libtiff works through
// callbacks that take a Memory as their handle: reads and seeks share its offset, and on_error
// leaves its text there for the final message. decode_tiff opens the file with per-file options,
// checks the dimensions, lets libtiff convert any supported layout to packed RGBA, then reorders
// the channels and undoes premultiplied alpha.
struct Memory {
  std::span<const std::uint8_t> bytes;
  toff_t offset { 0 };
  std::string error;
};

tmsize_t read_proc(thandle_t handle, void* out, tmsize_t size) {
  auto* m = static_cast<Memory*>(handle);
  // seek_proc may have put the offset past the end; without this test the subtraction below would
  // wrap to a huge count.
  if (size <= 0 || m->offset >= m->bytes.size()) return 0;
  const std::size_t n = std::min<std::size_t>(std::size_t(size), m->bytes.size() - std::size_t(m->offset));
  if (n) std::memcpy(out, m->bytes.data() + m->offset, n);
  m->offset += n;
  return tmsize_t(n);
}
tmsize_t write_proc(thandle_t, void*, tmsize_t) { return 0; }
// Any whence other than the two tested counts from the start. The result is not limited to the
// size; read_proc answers 0 bytes there.
toff_t seek_proc(thandle_t handle, toff_t offset, int whence) {
  auto* m = static_cast<Memory*>(handle);
  toff_t base = 0;
  if (whence == SEEK_CUR) base = m->offset;
  if (whence == SEEK_END) base = m->bytes.size();
  m->offset = base + offset;
  return m->offset;
}
// Nothing to release, as the bytes belong to the caller of decode_tiff.
int close_proc(thandle_t) { return 0; }
toff_t size_proc(thandle_t handle) { return static_cast<Memory*>(handle)->bytes.size(); }

// Keeps only the first message of a file, cut to 511 characters. The result 1 tells libtiff that
// the message is handled, so its global handler, which prints, is not called.
int on_error(TIFF*, void* user_data, const char* module, const char* format, va_list args) {
  auto* m = static_cast<Memory*>(user_data);
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  if (m->error.empty()) m->error = module && *module ? fmt::format("{}: {}", module, text) : std::string(text);
  return 1;
}
// Swallows warnings; the result 1 again keeps the global handler quiet.
int on_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
  void operator()(TIFF* tif) const { TIFFClose(tif); }
};
struct OptionsDeleter {
  void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

}  // namespace

xstd::Result<ImageFrame> decode_tiff(std::span<const std::uint8_t> bytes) {
  // Declared first so that it is destroyed last: the open file holds its address and may still use
  // the callbacks while closing.
  Memory memory {bytes, 0, {}};
  std::unique_ptr<TIFFOpenOptions, OptionsDeleter> options(TIFFOpenOptionsAlloc());
  // Bounds each single allocation inside libtiff, which the check on the dimensions below does not
  // cover.
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), tmsize_t(kMaxDecodedBytes));
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), on_error, &memory);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), on_warning, &memory);
  // "m": no memory mapping, since the bytes are not a file.
  std::unique_ptr<TIFF, TiffCloser> tif(TIFFClientOpenExt("memory", "rm", &memory, read_proc, write_proc, seek_proc,
                                                          close_proc, size_proc, nullptr, nullptr, options.get()));
  // Prefers what libtiff reported; the fallback serves failures that left no message.
  auto failure = [&](std::string_view fallback) {
    return xstd::Error(fmt::format("tiff: {}", memory.error.empty() ? std::string(fallback) : memory.error));
  };
  if (!tif) return failure("not a readable TIFF file");
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  if (!TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height)) {
    return failure("the image has no size");
  }
  if (width == 0 || height == 0) return failure("the image is empty");
  // Has to precede the raster, whose size comes straight from the file's tags.
  TRY(check_decoded_size(width, height));
  char message[1024] = {0};
  // libtiff writes the reason for a refusal into `message`, which then serves as the fallback
  // text.
  if (!TIFFRGBAImageOK(tif.get(), message)) return failure(message);
  std::vector<std::uint32_t> raster(std::size_t(width) * height);
  // Asks for the top row first, since libtiff's plain RGBA call starts at the bottom. The final 0
  // lets it carry on past read errors where it can.
  if (!TIFFReadRGBAImageOriented(tif.get(), width, height, raster.data(), ORIENTATION_TOPLEFT, 0)) {
    return failure("the pixels could not be read");
  }
  std::uint16_t extra_count = 0;
  std::uint16_t* extra = nullptr;
  // Only a first extra sample declared as alpha counts. The count is tested before extra[0] is
  // read.
  const bool has_alpha = TIFFGetField(tif.get(), TIFFTAG_EXTRASAMPLES, &extra_count, &extra) && extra_count > 0 &&
                         (extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNASSALPHA);
  ImageFrame frame;
  frame.width = width;
  frame.height = height;
  frame.bytes.resize(raster.size() * 4);
  for (std::size_t i = 0; i < raster.size(); ++i) {
    const std::uint32_t p = raster[i];
    std::uint8_t* out = &frame.bytes[i * 4];
    // The macros shift channels out of a packed value with red lowest: 0x80FF0000 is alpha 128 and
    // blue 255, written as FF 00 00 80 on any byte order.
    out[0] = std::uint8_t(TIFFGetB(p));
    out[1] = std::uint8_t(TIFFGetG(p));
    out[2] = std::uint8_t(TIFFGetR(p));
    out[3] = std::uint8_t(TIFFGetA(p));
  }
  // NOTE: the RGBA reader premultiplies alpha; the renderer takes it straight.
  if (has_alpha) unpremultiply(frame.bytes);
  return frame;
}

}  // namespace loom::image
