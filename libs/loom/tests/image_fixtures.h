/*
 * Builds small image files in memory, so that tests know each pixel they should get back.
 * rgba_picture() makes the source pixels, one builder for each format turns pixels or plain
 * colours into file bytes, and to_bgra() gives the form a decoder should return. The BMP and ICO
 * builders share put16(), put32() and info_header(), whose calls must follow the order of the
 * fields in the file. Some encoder calls go unchecked, so a failure there shows up as a file that
 * does not decode.
 */
#pragma once
// Small real image files made with the formats' own encoders (giflib,
// libwebp, libtiff, libpng) or written byte by byte (BMP, ICO), for the
// decoder, loader and image element tests.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include "testing/temp_dir.h"

namespace loom::tests {

using Bytes = std::vector<std::uint8_t>;

// A w × h R, G, B, A picture with distinct pixels and some transparency.
inline Bytes rgba_picture(std::uint32_t w, std::uint32_t h, bool opaque = false) {
  Bytes rgba(std::size_t(w) * h * 4);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t* p = &rgba[(std::size_t(y) * w + x) * 4];
      // Wraps past 255: column 7 gives 280 - 256 = 24. Values repeat after 32 columns or rows, so
      // pixels stay distinct up to 32 x 32.
      p[0] = std::uint8_t(x * 40);
      p[1] = std::uint8_t(y * 40);
      p[2] = 200;
      // Even columns are half transparent and odd ones opaque. Alpha is never 0, where some
      // encoders are free to drop the colour.
      p[3] = opaque ? 255 : std::uint8_t(x % 2 ? 255 : 128);
    }
  }
  return rgba;
}
// The same picture as straight B, G, R, A.
inline Bytes to_bgra(Bytes rgba) {
  // Works on its own copy, taken by value. The length has to be a multiple of four, or the last
  // swap would reach past the end.
  for (std::size_t i = 0; i < rgba.size(); i += 4) std::swap(rgba[i], rgba[i + 2]);
  return rgba;
}

inline Bytes png_file(const Bytes& rgba, std::uint32_t w, std::uint32_t h) {
  png_image image;
  // libpng wants the struct zeroed and its version set before use.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // With no buffer, this call only reports the memory needed; the next one writes. A row stride of
  // 0 means rows packed at w * 4 bytes.
  EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr));
  Bytes out(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr));
  out.resize(size);
  return out;
}

// ---- GIF: frames of palette indices over a 4-colour table
struct GifFrame {
  int left, top, width, height;
  // Row by row, one palette index a pixel, so width * height of them; gif_file() does not check
  // the count.
  std::vector<std::uint8_t> indices;
  int delay_hundredths { 5 };
  int disposal { DISPOSE_DO_NOT };
  int transparent { NO_TRANSPARENT_COLOR };
};
// Palette: 0 red, 1 green, 2 blue, 3 white.
inline Bytes gif_file(int width, int height, const std::vector<GifFrame>& frames) {
  Bytes out;
  // A lambda without captures, because giflib takes a plain function pointer; the output vector
  // arrives through UserData. It has to return n, as a smaller count would be taken as a failed
  // write.
  auto write = [](GifFileType* gif, const GifByteType* data, int n) {
    auto* sink = static_cast<Bytes*>(gif->UserData);
    sink->insert(sink->end(), data, data + n);
    return n;
  };
  int error = 0;
  GifFileType* gif = EGifOpen(&out, write, &error);
  GifColorType colours[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  ColorMapObject* map = GifMakeMapObject(4, colours);
  // Delays, disposal and transparency live in an extension that belongs to GIF89a, hence the newer
  // version.
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, width, height, 2, 0, map);
  for (const auto& f : frames) {
    // Must be written before the image descriptor, since the block applies to the image that
    // follows it.
    GraphicsControlBlock gcb {f.disposal, false, f.delay_hundredths, f.transparent};
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
    // No colour map of its own, so the indices refer to the table of the screen.
    EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, false, nullptr);
    for (int y = 0; y < f.height; ++y) {
      EGifPutLine(gif, const_cast<GifPixelType*>(&f.indices[std::size_t(y) * f.width]), f.width);
    }
  }
  // Closing writes the trailer, so `out` is a complete file only after this call.
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

// ---- WebP
inline Bytes webp_lossless(const Bytes& rgba, int w, int h) {
  std::uint8_t* data = nullptr;
  const std::size_t size = WebPEncodeLosslessRGBA(rgba.data(), w, h, w * 4, &data);
  Bytes out(data, data + size);
  // libwebp allocated the buffer, so libwebp has to free it, once the bytes are copied out.
  WebPFree(data);
  return out;
}
inline Bytes webp_lossy_rgb(int w, int h) {
  Bytes rgb(std::size_t(w) * h * 3, 90);
  std::uint8_t* data = nullptr;
  const std::size_t size = WebPEncodeRGB(rgb.data(), w, h, w * 3, 80, &data);
  Bytes out(data, data + size);
  WebPFree(data);
  return out;
}
// Frames of solid colours (R, G, B, A each), `duration_ms` each, lossless.
inline Bytes webp_animation(int w, int h, const std::vector<std::array<std::uint8_t, 4>>& colours, int duration_ms) {
  WebPAnimEncoderOptions options;
  WebPAnimEncoderOptionsInit(&options);
  WebPAnimEncoder* encoder = WebPAnimEncoderNew(w, h, &options);
  // Each frame is added with its start time. Three frames of 100 ms start at 0, 100 and 200.
  int timestamp = 0;
  for (const auto& c : colours) {
    WebPConfig config;
    WebPConfigInit(&config);
    config.lossless = 1;
    WebPPicture picture;
    WebPPictureInit(&picture);
    picture.width = w;
    picture.height = h;
    // Set before the allocation, which then provides the argb plane filled below.
    picture.use_argb = 1;
    WebPPictureAlloc(&picture);
    for (int i = 0; i < w * h; ++i) {
      // Packs alpha in the top byte, then red, green and blue: {0, 0, 255, 128} becomes
      // 0x800000FF.
      picture.argb[i] = (std::uint32_t(c[3]) << 24) | (std::uint32_t(c[0]) << 16) | (std::uint32_t(c[1]) << 8) | c[2];
    }
    WebPAnimEncoderAdd(encoder, &picture, timestamp, &config);
    WebPPictureFree(&picture);
    timestamp += duration_ms;
  }
  // A null picture ends the sequence. Its timestamp is the end of the last frame, which otherwise
  // would have no stated duration.
  WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr);
  WebPData data;
  WebPDataInit(&data);
  WebPAnimEncoderAssemble(encoder, &data);
  Bytes out(data.bytes, data.bytes + data.size);
  WebPDataClear(&data);
  WebPAnimEncoderDelete(encoder);
  return out;
}

// ---- TIFF through a file, read back whole; 8-bit RGBA with unassociated alpha
inline Bytes tiff_file(const Bytes& rgba, std::uint32_t w, std::uint32_t h) {
  testing_support::TempDir dir;
  const auto path = (dir / "picture.tif").string();
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  // Declares the fourth sample as alpha that has not been multiplied into the colours, which
  // matches rgba_picture().
  std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
  TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, h);
  for (std::uint32_t y = 0; y < h; ++y) TIFFWriteScanline(tif, const_cast<std::uint8_t*>(&rgba[std::size_t(y) * w * 4]), y, 0);
  // Closing writes out what libtiff still holds, so the file may be read back only after this.
  TIFFClose(tif);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  Bytes out;
  int c;
  while ((c = std::fgetc(f)) != EOF) out.push_back(std::uint8_t(c));
  std::fclose(f);
  return out;
}

// ---- BMP and ICO, written field by field
inline void put16(Bytes& b, std::uint32_t v) {
  b.push_back(std::uint8_t(v));
  b.push_back(std::uint8_t(v >> 8));
}
// Low half first: 54 is written as the bytes 54, 0, 0, 0.
inline void put32(Bytes& b, std::uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
// A BITMAPINFOHEADER (40 bytes).
inline void info_header(Bytes& b, std::int32_t w, std::int32_t h, int bpp, std::uint32_t compression = 0,
                        std::uint32_t colours = 0) {
  put32(b, 40);
  put32(b, std::uint32_t(w));
  // A negative height marks rows stored from the top down; the cast keeps its two's complement
  // bits.
  put32(b, std::uint32_t(h));
  put16(b, 1);
  put16(b, std::uint32_t(bpp));
  put32(b, compression);
  put32(b, 0);
  put32(b, 2835);
  put32(b, 2835);
  put32(b, colours);
  put32(b, 0);
}
// A 24-bit bottom-up BMP of the picture (alpha dropped).
inline Bytes bmp24(const Bytes& rgba, std::uint32_t w, std::uint32_t h) {
  // Rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and are stored as 16.
  const std::uint32_t stride = (w * 3 + 3) / 4 * 4;
  Bytes b {'B', 'M'};
  // The 54 is 14 bytes of file header plus the 40 of the info header. A 5 x 3 picture makes 54 +
  // 48 = 102 bytes.
  put32(b, 54 + stride * h);
  put32(b, 0);
  put32(b, 54);
  info_header(b, std::int32_t(w), std::int32_t(h), 24);
  for (std::uint32_t row = 0; row < h; ++row) {
    // The bottom row of the picture is stored first.
    const std::uint32_t y = h - 1 - row;
    for (std::uint32_t x = 0; x < w; ++x) {
      const std::uint8_t* p = &rgba[(std::size_t(y) * w + x) * 4];
      b.push_back(p[2]);
      b.push_back(p[1]);
      b.push_back(p[0]);
    }
    for (std::uint32_t pad = w * 3; pad < stride; ++pad) b.push_back(0);
  }
  return b;
}
// A 32-bit top-down BMP with alpha bit fields (B, G, R, A bytes).
inline Bytes bmp32_bitfields(const Bytes& rgba, std::uint32_t w, std::uint32_t h) {
  Bytes b {'B', 'M'};
  put32(b, 66 + w * h * 4);
  put32(b, 0);
  put32(b, 70);
  info_header(b, std::int32_t(w), -std::int32_t(h), 32, 6);
  // Masks for red, green, blue and alpha in turn, over a pixel read as a little-endian number. Red
  // at 0x00FF0000 is thus the third byte, which is why the loop writes blue first.
  put32(b, 0x00FF0000);
  put32(b, 0x0000FF00);
  put32(b, 0x000000FF);
  put32(b, 0xFF000000);
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    b.push_back(rgba[i + 2]);
    b.push_back(rgba[i + 1]);
    b.push_back(rgba[i]);
    b.push_back(rgba[i + 3]);
  }
  return b;
}
// An 8-bit palette BMP, bottom-up, the index of each pixel x % 3.
inline Bytes bmp8(std::uint32_t w, std::uint32_t h) {
  // One byte a pixel, again padded to four: a width of 5 is stored as 8.
  const std::uint32_t stride = (w + 3) / 4 * 4;
  Bytes b {'B', 'M'};
  // The extra 12 bytes are the palette, three entries of four bytes, which sits between the
  // headers and the pixels.
  put32(b, 54 + 12 + stride * h);
  put32(b, 0);
  put32(b, 54 + 12);
  info_header(b, std::int32_t(w), std::int32_t(h), 8, 0, 3);
  const std::uint8_t palette[3][4] = {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}};  // red, green, blue as B, G, R, 0
  for (const auto& entry : palette) b.insert(b.end(), entry, entry + 4);
  for (std::uint32_t row = 0; row < h; ++row) {
    for (std::uint32_t x = 0; x < stride; ++x) b.push_back(std::uint8_t(x < w ? x % 3 : 0));
  }
  return b;
}
// An icon directory of `images` (each PNG or DIB bytes with its nominal size and depth).
struct IcoEntry {
  int width, height, bpp;
  Bytes data;
};
inline Bytes ico_file(const std::vector<IcoEntry>& entries) {
  Bytes b;
  put16(b, 0);
  put16(b, 1);
  put16(b, std::uint32_t(entries.size()));
  // Image data begins after the 6-byte header and 16 bytes for each entry: with two entries the
  // first image is at 38, and the second follows directly behind it.
  std::uint32_t offset = 6 + 16 * std::uint32_t(entries.size());
  for (const auto& e : entries) {
    // One byte cannot hold 256, so the format writes that size as 0.
    b.push_back(std::uint8_t(e.width == 256 ? 0 : e.width));
    b.push_back(std::uint8_t(e.height == 256 ? 0 : e.height));
    b.push_back(0);
    b.push_back(0);
    put16(b, 1);
    put16(b, std::uint32_t(e.bpp));
    put32(b, std::uint32_t(e.data.size()));
    put32(b, offset);
    offset += std::uint32_t(e.data.size());
  }
  // Same order as the directory, or the offsets written above would point at the wrong images.
  for (const auto& e : entries) b.insert(b.end(), e.data.begin(), e.data.end());
  return b;
}
// A 24-bit icon DIB, all one colour (B, G, R), the AND mask marking the
// left column transparent.
inline Bytes icon_dib24(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 3> bgr) {
  Bytes b;
  // The height is doubled because an icon's DIB counts the colour rows and the mask rows together.
  // There is no BMP file header in front.
  info_header(b, std::int32_t(w), std::int32_t(h * 2), 24);
  const std::uint32_t stride = (w * 3 + 3) / 4 * 4;
  for (std::uint32_t row = 0; row < h; ++row) {
    for (std::uint32_t x = 0; x < w; ++x) b.insert(b.end(), bgr.begin(), bgr.end());
    for (std::uint32_t pad = w * 3; pad < stride; ++pad) b.push_back(0);
  }
  // The mask has one bit a pixel, padded to four bytes: 32 pixels take 4 bytes, 33 take 8.
  const std::uint32_t mask_stride = (w + 31) / 32 * 4;
  for (std::uint32_t row = 0; row < h; ++row) {
    // The highest bit of a row's first byte is its leftmost pixel, and a set bit means
    // transparent.
    for (std::uint32_t i = 0; i < mask_stride; ++i) b.push_back(i == 0 ? 0x80 : 0);
  }
  return b;
}

}  // namespace loom::tests
