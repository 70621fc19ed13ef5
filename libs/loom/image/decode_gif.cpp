// GIF through giflib's record reader, with the frames composed here: giflib
// hands over each frame's indices, and the disposal of the frame before
// decides what the next one is drawn over.

#include <cstring>
#include <memory>
#include <optional>

#include <fmt/format.h>
#include <gif_lib.h>

#include "loom/image/decoders.h"

namespace loom::image {

namespace {

// Decodes a GIF from memory into a list of full-screen B, G, R, A frames. giflib pulls its bytes
// through read_memory, which advances the offset in Reader, and decode_gif walks the records in
// file order. An extension record may fill `control`, which applies to the next image only; an
// image record is read as palette indices, drawn onto the shared canvas and copied out as a frame.
// The disposal then prepares the canvas for the following image, so frames cannot be decoded on
// their own or out of order.
struct Reader {
  std::span<const std::uint8_t> bytes;
  std::size_t offset { 0 };
};

int read_memory(GifFileType* gif, GifByteType* out, int length) {
  auto* reader = static_cast<Reader*>(gif->UserData);
  // Gives out at most what is left, so the offset never passes the end; a count below `length` is
  // how giflib learns that the data ran out.
  const std::size_t n = std::min<std::size_t>(std::size_t(length), reader->bytes.size() - reader->offset);
  if (n) std::memcpy(out, reader->bytes.data() + reader->offset, n);
  reader->offset += n;
  return int(n);
}

// Lets unique_ptr close the decoder on every early return. The close error is dropped, as the
// frames do not depend on it.
struct GifCloser {
  void operator()(GifFileType* gif) const {
    int ignored = 0;
    DGifCloseFile(gif, &ignored);
  }
};

xstd::Error gif_error(int code) {
  // giflib returns null for codes it does not know, hence the fallback text.
  const char* text = GifErrorString(code);
  return xstd::Error(fmt::format("gif: {}", text ? text : "decoding failed"));
}

// Numbered as in the file's control block. Value 0, unspecified, is not listed and acts like Keep,
// because neither disposal branch in decode_gif matches it.
enum class Disposal : int { Keep = 1, Background = 2, Previous = 3 };

struct Control {
  int delay_hundredths { 0 };
  int disposal { 0 };
  int transparent { NO_TRANSPARENT_COLOR };
};

// Bounds a single buffer, the canvas or one frame's indices. The total over all frames is held by
// check_decoded_size.
xstd::Result<void> check_gif_bytes(std::uint64_t width, std::uint64_t height) {
  if (width * height * 4 > kMaxGifBytes) {
    return xstd::Error(fmt::format("gif: a frame of {} x {} pixels exceeds the memory limit of {} bytes", width, height,
                                   kMaxGifBytes));
  }
  return {};
}

}  // namespace

xstd::Result<std::vector<ImageFrame>> decode_gif(std::span<const std::uint8_t> bytes) {
  Reader reader {bytes};
  int error = 0;
  // giflib keeps the pointer to `reader`, which therefore has to be declared first so that it
  // outlives `gif`.
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, read_memory, &error));
  if (!gif) return gif_error(error);
  const std::uint32_t width = std::uint32_t(std::max(0, gif->SWidth));
  const std::uint32_t height = std::uint32_t(std::max(0, gif->SHeight));
  if (width == 0 || height == 0) return xstd::Error("gif: the logical screen is empty");
  TRY(check_gif_bytes(width, height));

  std::vector<std::uint8_t> canvas(std::size_t(width) * height * 4, 0);
  std::vector<ImageFrame> frames;
  Control control;
  std::vector<GifByteType> indices;
  for (;;) {
    GifRecordType record;
    if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) return gif_error(gif->Error);
    if (record == TERMINATE_RECORD_TYPE) break;
    if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) return gif_error(gif->Error);
      // block[0] is the length of the block and its data start at block + 1.
      if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
        GraphicsControlBlock gcb;
        if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK) {
          control = {gcb.DelayTime, gcb.DisposalMode, gcb.TransparentColor};
        }
      }
      // The remaining sub-blocks have to be read until giflib returns null, or the next record
      // would be looked for in the middle of this extension.
      while (block) {
        if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) return gif_error(gif->Error);
      }
      continue;
    }
    if (record != IMAGE_DESC_RECORD_TYPE) continue;

    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return gif_error(gif->Error);
    const GifImageDesc& desc = gif->Image;
    const std::uint32_t fw = std::uint32_t(std::max(0, desc.Width));
    const std::uint32_t fh = std::uint32_t(std::max(0, desc.Height));
    TRY(check_gif_bytes(fw, fh));
    // Each frame is stored as a full copy of the screen, however small its own rectangle, so the
    // limit counts screen size times frames, this one included.
    TRY(check_decoded_size(width, height, frames.size() + 1));
    indices.assign(std::size_t(fw) * fh, 0);
    if (desc.Interlace) {
      // Interlaced rows arrive in four passes. For 8 rows the order is 0, then 4, then 2 and 6,
      // then 1, 3, 5 and 7; each is written straight to its final place.
      constexpr int kStart[] = {0, 4, 2, 1};
      constexpr int kStep[] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass) {
        for (std::uint32_t y = std::uint32_t(kStart[pass]); y < fh; y += std::uint32_t(kStep[pass])) {
          if (DGifGetLine(gif.get(), &indices[std::size_t(y) * fw], int(fw)) == GIF_ERROR) return gif_error(gif->Error);
        }
      }
    } else {
      for (std::uint32_t y = 0; y < fh; ++y) {
        if (DGifGetLine(gif.get(), &indices[std::size_t(y) * fw], int(fw)) == GIF_ERROR) return gif_error(gif->Error);
      }
    }
    // A frame's own colour table takes precedence over the one shared by the file.
    const ColorMapObject* colours = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!colours) return xstd::Error("gif: a frame without a colour table");

    // What the frame covers, clipped to the logical screen.
    const std::uint32_t left = std::uint32_t(std::max(0, desc.Left));
    const std::uint32_t top = std::uint32_t(std::max(0, desc.Top));
    // Added in 64 bits, then cut: on a screen 100 wide, left 90 with width 20 ends at 100. A frame
    // wholly outside gets right <= left and draws nothing.
    const std::uint32_t right = std::min<std::uint64_t>(width, std::uint64_t(left) + fw);
    const std::uint32_t bottom = std::min<std::uint64_t>(height, std::uint64_t(top) + fh);
    std::optional<std::vector<std::uint8_t>> previous;
    // The copy has to be taken before drawing, since this frame's pixels are what gets undone
    // later.
    if (control.disposal == int(Disposal::Previous)) previous = canvas;
    for (std::uint32_t y = top; y < bottom; ++y) {
      for (std::uint32_t x = left; x < right; ++x) {
        const int index = indices[std::size_t(y - top) * fw + (x - left)];
        // A skipped pixel keeps what the canvas already shows. The default for no transparent
        // colour is -1, which no index equals.
        if (index == control.transparent || index >= colours->ColorCount) continue;
        const GifColorType& c = colours->Colors[index];
        std::uint8_t* p = &canvas[(std::size_t(y) * width + x) * 4];
        p[0] = c.Blue;
        p[1] = c.Green;
        p[2] = c.Red;
        p[3] = 255;
      }
    }
    ImageFrame frame;
    frame.width = width;
    frame.height = height;
    // Copied before the disposal, which affects only what the next frame is drawn over.
    frame.bytes = canvas;
    // Hundredths of a second times ten are milliseconds: 5 becomes 50.
    frame.delay = {std::uint32_t(std::max(0, control.delay_hundredths)) * 10, 1};
    frames.push_back(std::move(frame));

    // Clears the rectangle to transparent. The test on right is needed because right - left would
    // wrap for a frame beyond the right edge.
    if (control.disposal == int(Disposal::Background) && right > left) {
      for (std::uint32_t y = top; y < bottom; ++y) {
        std::memset(&canvas[(std::size_t(y) * width + left) * 4], 0, std::size_t(right - left) * 4);
      }
    } else if (previous) {
      canvas = std::move(*previous);
    }
    // Without the reset, an image with no control block would inherit the delay, transparency and
    // disposal of the one before.
    control = {};
  }
  // On success the list is never empty, and decode_raster relies on that when it takes the first
  // frame.
  if (frames.empty()) return xstd::Error("gif: the file holds no image");
  return frames;
}

}  // namespace loom::image
