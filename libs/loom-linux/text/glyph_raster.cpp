/*
 * Turns one glyph into coverage or colour pixels in two steps that must agree: glyph_raster_bounds
 * gives the device-pixel box the glyph fills, and rasterize_glyph fills the box it is handed. Both
 * go through render_outline or render_colour, which produce a Bitmap; `place` then cuts, pads or
 * scales it into the box. For outlines the bounds step already draws the image, and a memo on the
 * face keeps it for the step that follows. FreeType's size and transform are state of the shared
 * face, so drawing holds the face's raster mutex and resets the transform afterwards.
 */
#include "loom-linux/text/glyph_raster.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <mutex>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_COLOR_H

#include "loom-linux/text/ft_face.h"

namespace loom_linux::text {

namespace {
using loom::geometry::Bounds;
using loom::geometry::DevicePixels;
using loom::text::RenderGlyphParams;

// Sets the bytes per pixel through Bitmap::channels: 1, 3 or 4. Subpixel data stays at three bytes
// until spread_subpixel_coverage adds the fourth.
enum class Coverage : std::uint8_t { Gray, Subpixel, Colour };

// A rendered bitmap: rows of `width` pixels, packed; `left` and `top` are the
// device-pixel position of its first pixel relative to the glyph origin, y
// down. A colour bitmap from a strike still has to be scaled by `scale`.
struct Bitmap {
  int left { 0 };
  int top { 0 };
  int width { 0 };
  int height { 0 };
  // Exactly 1 also means "no scaling": bounds_of and `place` compare with it to choose the plain
  // path.
  float scale { 1 };
  Coverage coverage { Coverage::Gray };
  // Empty when a strike was loaded for its metrics alone; such a bitmap serves bounds_of and must
  // not be given to `place`.
  std::vector<std::uint8_t> bytes;

  int channels() const { return coverage == Coverage::Gray ? 1 : coverage == Coverage::Subpixel ? 3 : 4; }
};

// FreeType's 26.6 format counts 64ths of a pixel: 13.5 becomes 864.
FT_F26Dot6 to_26_6(float value) { return static_cast<FT_F26Dot6>(std::lround(value * 64.0f)); }

xstd::Error freetype_error(const char* what, FT_Error error) {
  return xstd::error(std::string(what) + ": " + freetype_error_text(error));
}

// Copies the pixels out because the next glyph loaded into the face overwrites the slot.
// `channels` must fit `coverage`, as the row length is computed from it.
Bitmap copy_bitmap(const FT_GlyphSlot slot, Coverage coverage, int channels) {
  const FT_Bitmap& source = slot->bitmap;
  Bitmap bitmap;
  bitmap.coverage = coverage;
  bitmap.left = slot->bitmap_left;
  // FreeType measures the top upwards from the baseline, while Bitmap's y runs down: 12 becomes
  // -12.
  bitmap.top = -slot->bitmap_top;
  // An LCD bitmap counts its width in subpixels, so 30 means 10 pixels.
  bitmap.width = static_cast<int>(source.width) / (coverage == Coverage::Subpixel ? 3 : 1);
  bitmap.height = static_cast<int>(source.rows);
  std::size_t row_bytes = static_cast<std::size_t>(bitmap.width) * channels;
  bitmap.bytes.resize(row_bytes * bitmap.height);
  for (int y = 0; y < bitmap.height; ++y) {
    // With a negative pitch the bottom row is stored first, so row 0 of 5 is read from stored row
    // 4. Rows are copied singly because the pitch may include padding.
    const unsigned char* row = source.pitch >= 0 ? source.buffer + static_cast<std::ptrdiff_t>(y) * source.pitch
                                                 : source.buffer + static_cast<std::ptrdiff_t>(bitmap.height - 1 - y) * -source.pitch;
    std::copy_n(row, row_bytes, bitmap.bytes.data() + row_bytes * y);
  }
  return bitmap;
}

// The last outline drawn for a face, kept behind an untyped pointer that render_outline casts
// back, so nothing of another type may be stored there. `subpixel` is separate from the params
// because an emoji drawn as an outline is gray whatever its params ask for.
struct Memo {
  RenderGlyphParams params;
  bool subpixel;
  Bitmap bitmap;
};

// Outline coverage at the requested size, scale and subpixel offset.
xstd::Result<Bitmap> render_outline(const FtFace& face, const RenderGlyphParams& params, bool subpixel) {
  std::lock_guard lock(face.raster_mutex());
  auto* memo = static_cast<Memo*>(face.raster_memo().get());
  // The bitmap is returned as a copy, so it stays valid after another thread replaces the memo.
  if (memo && memo->params == params && memo->subpixel == subpixel) return memo->bitmap;
  FT_Face ft = face.ft_face();
  // At 72 dpi a point is a pixel, so the size passed is the pixel height. The 0 width means the
  // same as the height.
  if (auto error = FT_Set_Char_Size(ft, 0, to_26_6(params.font_size * params.scale_factor), 72, 72))
    return freetype_error("Failed to set the font size", error);
  // NOTE: quarter pixels right, and down for the vertical variant (FreeType's
  // y grows upwards).
  FT_Vector offset {params.subpixel_variant_x * 16, -params.subpixel_variant_y * 16};
  // A variant step of 16 is a quarter of 64: variant 3 moves the outline by 48, or 0.75 pixel.
  FT_Set_Transform(ft, nullptr, &offset);
  // Embedded strikes are ignored, so what gets rendered is the outline at the exact size and
  // offset.
  FT_Int32 flags = FT_LOAD_NO_BITMAP | (subpixel ? FT_LOAD_TARGET_LCD : FT_LOAD_TARGET_LIGHT);
  FT_Error error = FT_Load_Glyph(ft, params.glyph_id.value, flags);
  if (!error) error = FT_Render_Glyph(ft->glyph, subpixel ? FT_RENDER_MODE_LCD : FT_RENDER_MODE_NORMAL);
  // The transform stays on the face until it is set again. Resetting it before the error test
  // keeps a failed glyph from shifting the next one drawn.
  FT_Set_Transform(ft, nullptr, nullptr);
  if (error) return freetype_error("Failed to render glyph", error);
  const FT_Bitmap& source = ft->glyph->bitmap;
  // A blank glyph such as a space has no width, and its format does not matter; it becomes an
  // empty bitmap with empty bounds.
  if (source.pixel_mode != (subpixel ? FT_PIXEL_MODE_LCD : FT_PIXEL_MODE_GRAY) && source.width > 0)
    return xstd::error("Unexpected glyph bitmap format");
  Bitmap bitmap = copy_bitmap(ft->glyph, subpixel ? Coverage::Subpixel : Coverage::Gray, subpixel ? 3 : 1);
  face.raster_memo() = std::make_shared<Memo>(Memo {params, subpixel, bitmap});
  return bitmap;
}

// Colour layers composited here: each layer's outline coverage in its
// palette colour (the text colour's black for 0xFFFF) over the layers
// before it, premultiplied, on a canvas that holds them all.
xstd::Result<Bitmap> composite_layers(const FtFace& face, const RenderGlyphParams& params) {
  // Touches the face without locking, because render_colour already holds its raster mutex.
  FT_Face ft = face.ft_face();
  if (auto error = FT_Set_Char_Size(ft, 0, to_26_6(params.font_size * params.scale_factor), 72, 72))
    return freetype_error("Failed to set the font size", error);
  FT_Color* palette = nullptr;
  // Without a palette the pointer is null and the layers are drawn in opaque black.
  if (FT_Palette_Select(ft, 0, &palette) != 0) palette = nullptr;
  FT_UShort palette_size = 0;
  if (palette) {
    FT_Palette_Data data {};
    // If the size cannot be read it stays 0, and then no palette entry is used.
    if (FT_Palette_Data_Get(ft, &data) == 0) palette_size = data.num_palette_entries;
  }
  struct Layer {
    Bitmap coverage;
    FT_Color colour;
  };
  std::vector<Layer> layers;
  // The iterator has to start zeroed: that makes the first call begin at the bottom layer. The
  // calls then return layers upwards until none is left.
  FT_LayerIterator iterator {};
  FT_UInt layer_glyph = 0, colour_index = 0;
  FT_Vector offset {params.subpixel_variant_x * 16, -params.subpixel_variant_y * 16};
  while (FT_Get_Color_Glyph_Layer(ft, params.glyph_id.value, &layer_glyph, &colour_index, &iterator)) {
    // Set for each layer and reset right after it, so the error return inside the loop leaves no
    // offset behind.
    FT_Set_Transform(ft, nullptr, &offset);
    // NOTE: unhinted, so that the layers stay in register.
    FT_Error error = FT_Load_Glyph(ft, layer_glyph, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING);
    if (!error) error = FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_NORMAL);
    FT_Set_Transform(ft, nullptr, nullptr);
    if (error) return freetype_error("Failed to render a colour layer", error);
    FT_Color colour {0, 0, 0, 255};
    // The index comes from the font data, so one past the palette keeps the black set above and
    // does not read beyond the array.
    if (colour_index != 0xFFFF && palette && colour_index < palette_size) colour = palette[colour_index];
    layers.push_back({copy_bitmap(ft->glyph, Coverage::Gray, 1), colour});
  }
  // An error and not an empty image, so that callers can fall back to the plain outline.
  if (layers.empty()) return xstd::error("Glyph has no colour layers");
  // The start values are inverted, so the first layer with pixels sets all four edges. Layers at
  // left 1, width 8, and left 3, width 10, give 1 to 13, a canvas 12 wide.
  int left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
  for (const auto& layer : layers) {
    if (layer.coverage.width == 0 || layer.coverage.height == 0) continue;
    left = std::min(left, layer.coverage.left);
    top = std::min(top, layer.coverage.top);
    right = std::max(right, layer.coverage.left + layer.coverage.width);
    bottom = std::max(bottom, layer.coverage.top + layer.coverage.height);
  }
  Bitmap canvas;
  canvas.coverage = Coverage::Colour;
  // True when every layer was blank: the edges are still inverted. The glyph counts as drawn, with
  // empty bounds.
  if (right <= left || bottom <= top) return canvas;
  canvas.left = left;
  canvas.top = top;
  canvas.width = right - left;
  canvas.height = bottom - top;
  canvas.bytes.assign(static_cast<std::size_t>(canvas.width) * canvas.height * 4, 0);
  for (const auto& layer : layers) {
    const Bitmap& coverage = layer.coverage;
    // Blue, green, red, alpha: the byte order of the canvas, which matches FreeType's BGRA
    // strikes.
    const float colour[4] = {layer.colour.blue / 255.0f, layer.colour.green / 255.0f, layer.colour.red / 255.0f,
                             layer.colour.alpha / 255.0f};
    for (int y = 0; y < coverage.height; ++y) {
      for (int x = 0; x < coverage.width; ++x) {
        float alpha = coverage.bytes[static_cast<std::size_t>(y) * coverage.width + x] / 255.0f * colour[3];
        if (alpha == 0) continue;
        std::uint8_t* pixel = canvas.bytes.data() +
                              (static_cast<std::size_t>(y + coverage.top - top) * canvas.width + (x + coverage.left - left)) * 4;
        for (int c = 0; c < 4; ++c) {
          float source = c == 3 ? alpha : colour[c] * alpha;
          // Source-over with premultiplied values. Full coverage of red at alpha 128 over opaque
          // black gives red 128, and alpha 128 + 127 = 255.
          pixel[c] = static_cast<std::uint8_t>(std::lround(source * 255.0f + pixel[c] * (1.0f - alpha)));
        }
      }
    }
  }
  return canvas;
}

// Colour pixels, premultiplied: a bitmap strike's image to be scaled to the
// requested size, or colour layers composited at that size. With
// `metrics_only` a strike's image is not decoded: the bitmap has its size
// and position but no pixels.
xstd::Result<Bitmap> render_colour(const FtFace& face, const RenderGlyphParams& params, bool metrics_only) {
  std::lock_guard lock(face.raster_mutex());
  // metrics_only makes no difference on this path: the box is known only once the layers are
  // drawn, so they are composited for the bounds and again for the pixels.
  if (!face.is_bitmap_only()) return composite_layers(face, params);
  FT_Face ft = face.ft_face();
  float pixel_size = params.font_size * params.scale_factor;
  // The strike nearest above the wanted size, else the largest.
  int best = 0;
  for (int i = 0; i < ft->num_fixed_sizes; ++i) {
    float size = static_cast<float>(ft->available_sizes[i].y_ppem) / 64.0f;
    float best_size = static_cast<float>(ft->available_sizes[best].y_ppem) / 64.0f;
    bool fits = size >= pixel_size;
    bool best_fits = best_size >= pixel_size;
    // With strikes of 20, 32 and 64 pixels, a wanted size of 24 picks 32 and a wanted size of 100
    // picks 64. Shrinking a larger image is preferred to enlarging a smaller one.
    if ((fits && (!best_fits || size < best_size)) || (!fits && !best_fits && size > best_size)) best = i;
  }
  if (auto error = FT_Select_Size(ft, best)) return freetype_error("Failed to select a bitmap size", error);
  // Continuing that example, 24 from the 32 strike gives 0.75. y_ppem is in 64ths of a pixel, like
  // the sizes compared above.
  float scale = pixel_size / (static_cast<float>(ft->available_sizes[best].y_ppem) / 64.0f);
  FT_Error error = FT_Load_Glyph(ft, params.glyph_id.value, FT_LOAD_COLOR | (metrics_only ? FT_LOAD_BITMAP_METRICS_ONLY : 0));
  if (error) return freetype_error("Failed to render colour glyph", error);
  // A gray strike or an outline is refused here, since the code after this reads four bytes per
  // pixel.
  if (ft->glyph->format != FT_GLYPH_FORMAT_BITMAP || ft->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_BGRA)
    return xstd::error("Glyph has no colour pixels");
  Bitmap bitmap;
  if (metrics_only) {
    bitmap.coverage = Coverage::Colour;
    bitmap.left = ft->glyph->bitmap_left;
    bitmap.top = -ft->glyph->bitmap_top;
    bitmap.width = static_cast<int>(ft->glyph->bitmap.width);
    bitmap.height = static_cast<int>(ft->glyph->bitmap.rows);
  } else {
    bitmap = copy_bitmap(ft->glyph, Coverage::Colour, 4);
  }
  // Set after both branches because copy_bitmap returns a fresh Bitmap with scale 1.
  bitmap.scale = scale;
  return bitmap;
}

// A blank glyph gives zero bounds, which rasterize_glyph refuses, so callers have to test for them
// before asking for pixels.
Bounds<DevicePixels> bounds_of(const Bitmap& bitmap) {
  if (bitmap.width <= 0 || bitmap.height <= 0) return {};
  if (bitmap.scale == 1) return {{DevicePixels(bitmap.left), DevicePixels(bitmap.top)}, {DevicePixels(bitmap.width), DevicePixels(bitmap.height)}};
  // Near edges round down and far edges up, so partly covered pixels stay inside. Left 3 and width
  // 10 at scale 0.75 span 2.25 to 9.75, giving left 2 and width 8.
  int left = static_cast<int>(std::floor(bitmap.left * bitmap.scale));
  int top = static_cast<int>(std::floor(bitmap.top * bitmap.scale));
  int right = static_cast<int>(std::ceil((bitmap.left + bitmap.width) * bitmap.scale));
  int bottom = static_cast<int>(std::ceil((bitmap.top + bitmap.height) * bitmap.scale));
  return {{DevicePixels(left), DevicePixels(top)}, {DevicePixels(right - left), DevicePixels(bottom - top)}};
}

// The source pixels under each destination pixel along one axis, with the
// share each covers: an area (box) filter.
struct Tap {
  // An index into the bitmap's own rows or columns, not a device position.
  int source;
  float weight;
};
// Works on one axis at a time; `place` multiplies a row weight by a column weight. At scale 0.5,
// with both starts at 0, destination pixel 0 covers source 0 to 2 and takes two taps of 0.5.
std::vector<std::vector<Tap>> box_taps(int destination_start, int destination_count, int source_start, int source_count,
                                       float scale) {
  std::vector<std::vector<Tap>> taps(destination_count);
  for (int d = 0; d < destination_count; ++d) {
    float from = static_cast<float>(destination_start + d) / scale - static_cast<float>(source_start);
    float to = static_cast<float>(destination_start + d + 1) / scale - static_cast<float>(source_start);
    float total = to - from;
    for (int s = std::max(0, static_cast<int>(std::floor(from))); s < source_count && static_cast<float>(s) < to; ++s) {
      float overlap = std::min(to, static_cast<float>(s + 1)) - std::max(from, static_cast<float>(s));
      // The share is of the whole destination pixel, not of the part that lies on the bitmap, so
      // edges fade out. With source start 3 and scale 0.75, pixel 2 spans -0.33 to 1 and gets one
      // tap of weight 0.75.
      if (overlap > 0) taps[d].push_back({s, overlap / total});
    }
  }
  return taps;
}

// Places `bitmap` into `bounds`: pixels outside it are cut, missing ones stay 0.
std::vector<std::uint8_t> place(const Bitmap& bitmap, Bounds<DevicePixels> bounds, int output_channels) {
  int width = bounds.size.width.value;
  int height = bounds.size.height.value;
  int channels = bitmap.channels();
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * output_channels, 0);
  // This branch assumes four channels in and out: colour strikes are the bitmaps that carry
  // another scale. Averaging is correct because their pixels are premultiplied, so transparent
  // ones add no colour.
  if (bitmap.scale != 1) {
    auto columns = box_taps(bounds.origin.x.value, width, bitmap.left, bitmap.width, bitmap.scale);
    auto rows = box_taps(bounds.origin.y.value, height, bitmap.top, bitmap.height, bitmap.scale);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        float sum[4] = {0, 0, 0, 0};
        for (const Tap& row : rows[y]) {
          for (const Tap& column : columns[x]) {
            const std::uint8_t* pixel = bitmap.bytes.data() + (static_cast<std::size_t>(row.source) * bitmap.width + column.source) * 4;
            float weight = row.weight * column.weight;
            for (int c = 0; c < 4; ++c) sum[c] += pixel[c] * weight;
          }
        }
        std::uint8_t* target = out.data() + (static_cast<std::size_t>(y) * width + x) * 4;
        for (int c = 0; c < 4; ++c) target[c] = static_cast<std::uint8_t>(std::clamp(std::lround(sum[c]), 0L, 255L));
      }
    }
    return out;
  }
  for (int y = 0; y < height; ++y) {
    // Goes from the box to device space and on to the bitmap. With the box at y -12 and the
    // bitmap's top at -10, row 0 maps to -2 and stays zero.
    int source_y = y + bounds.origin.y.value - bitmap.top;
    if (source_y < 0 || source_y >= bitmap.height) continue;
    for (int x = 0; x < width; ++x) {
      int source_x = x + bounds.origin.x.value - bitmap.left;
      if (source_x < 0 || source_x >= bitmap.width) continue;
      const std::uint8_t* pixel = bitmap.bytes.data() + (static_cast<std::size_t>(source_y) * bitmap.width + source_x) * channels;
      std::copy_n(pixel, channels, out.data() + (static_cast<std::size_t>(y) * width + x) * output_channels);
    }
  }
  return out;
}

xstd::Result<loom::text::RasterizedGlyph> rasterize_coverage(const FtFace& face, const RenderGlyphParams& params,
                                                             Bounds<DevicePixels> bounds) {
  // For a non-emoji glyph this repeats the call glyph_raster_bounds made, so the memo answers it
  // if no other outline was drawn on the face in between.
  Bitmap bitmap = TRY(render_outline(face, params, params.subpixel_rendering));
  if (bitmap.coverage == Coverage::Subpixel) {
    // Three coverage bytes, then the renderer's 0.
    auto bytes = place(bitmap, bounds, 3);
    // Grows the buffer from three to four bytes per pixel, 30 to 40 for ten pixels, so that the
    // spreading can be done in place.
    bytes.resize(bytes.size() / 3 * 4);
    spread_subpixel_coverage(bytes, bytes.size() / 4);
    return loom::text::RasterizedGlyph {bounds.size, std::move(bytes)};
  }
  return loom::text::RasterizedGlyph {bounds.size, place(bitmap, bounds, 1)};
}
}  // namespace

// `buffer` must already hold four bytes per pixel, with the packed triples at its start. It runs
// from the last pixel back, because writing forwards would overwrite triples not yet read.
void spread_subpixel_coverage(std::span<std::uint8_t> buffer, std::size_t pixels) {
  for (std::size_t i = pixels; i-- > 0;) {
    // All three are read before any write, since source and target overlap near the start: pixel 1
    // reads bytes 3 to 5 and writes 4 to 7.
    std::uint8_t r = buffer[i * 3], g = buffer[i * 3 + 1], b = buffer[i * 3 + 2];
    buffer[i * 4] = r;
    buffer[i * 4 + 1] = g;
    buffer[i * 4 + 2] = b;
    buffer[i * 4 + 3] = 0;
  }
}

void unpremultiply_bgra(std::span<std::uint8_t> pixels) {
  for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
    unsigned alpha = pixels[i + 3];
    if (alpha == 0) continue;
    // A value of 64 at alpha 128 becomes 127. Rounding or scaling can leave a colour slightly
    // above its alpha, and the limit stops it from wrapping: 130 at alpha 128 would give 258.
    for (std::size_t c = 0; c < 3; ++c) pixels[i + c] = static_cast<std::uint8_t>(std::min(255u, pixels[i + c] * 255u / alpha));
  }
}

// Chooses between strike, colour layers and outline just as rasterize_glyph does. A change to one
// must be made in the other, or the box and the pixels come from different images.
xstd::Result<Bounds<DevicePixels>> glyph_raster_bounds(const FtFace& face, const RenderGlyphParams& params) {
  if (face.is_bitmap_only()) return bounds_of(TRY(render_colour(face, params, true)));
  if (params.is_emoji) {
    if (auto colour = render_colour(face, params, true)) return bounds_of(*colour);
  }
  // An emoji without colour is measured in gray, because rasterize_glyph draws it that way and an
  // LCD rendering can be wider.
  Bitmap bitmap = TRY(render_outline(face, params, params.subpixel_rendering && !params.is_emoji));
  return bounds_of(bitmap);
}

xstd::Result<loom::text::RasterizedGlyph> rasterize_glyph(const FtFace& face, const RenderGlyphParams& params,
                                                          Bounds<DevicePixels> bounds) {
  // Reached for blank glyphs too, if the caller passes on their zero bounds.
  if (bounds.size.width.value <= 0 || bounds.size.height.value <= 0) return xstd::error("glyph bounds are empty");
  if (!params.is_emoji && face.is_bitmap_only()) {
    // No outlines to cover with: the strike's alpha is the coverage.
    auto colour = TRY(render_colour(face, params, false));
    auto pixels = place(colour, bounds, 4);
    std::size_t count = pixels.size() / 4;
    // One byte per pixel for gray, four for subpixel. The zero fill supplies the unused fourth
    // byte.
    std::vector<std::uint8_t> bytes(params.subpixel_rendering ? count * 4 : count, 0);
    for (std::size_t i = 0; i < count; ++i) {
      if (!params.subpixel_rendering) {
        bytes[i] = pixels[i * 4 + 3];
        continue;
      }
      // A strike has no subpixel detail, so its alpha is repeated in all three channels.
      for (std::size_t c = 0; c < 3; ++c) bytes[i * 4 + c] = pixels[i * 4 + 3];
    }
    return loom::text::RasterizedGlyph {bounds.size, std::move(bytes)};
  }
  if (!params.is_emoji) return rasterize_coverage(face, params, bounds);
  if (auto colour = render_colour(face, params, false)) {
    auto bytes = place(*colour, bounds, 4);
    // Compositing and scaling need premultiplied colour, but the result handed out has straight
    // alpha, so this comes last.
    unpremultiply_bgra(bytes);
    return loom::text::RasterizedGlyph {bounds.size, std::move(bytes)};
  }
  // No colour to be had: black, with the outline's coverage as alpha.
  RenderGlyphParams gray = params;
  // Forces one coverage byte per pixel, which the expansion to four bytes below relies on.
  gray.subpixel_rendering = false;
  auto coverage = TRY(rasterize_coverage(face, gray, bounds));
  std::vector<std::uint8_t> bytes(coverage.bytes.size() * 4, 0);
  // The other three bytes stay 0, which makes the colour black.
  for (std::size_t i = 0; i < coverage.bytes.size(); ++i) bytes[i * 4 + 3] = coverage.bytes[i];
  return loom::text::RasterizedGlyph {bounds.size, std::move(bytes)};
}

}  // namespace loom_linux::text
