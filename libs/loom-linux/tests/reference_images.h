/*
 * Stores frames as PNG files through libpng and turns a pixel comparison into gtest assertions.
 * The check either rewrites the stored image from the frame and returns without comparing, or
 * reads it back and compares the sizes, then every channel byte. Its ASSERT macros leave only the
 * helper, so the calling test runs on after a fatal failure.
 */
#pragma once
// Reference images of the pixel tests: RGBA PNG files in tests/data/
// reference, compared per channel within a tolerance. Regenerated only on
// purpose, with QUORVEL_UPDATE_REFERENCES=1 (and looked at before they are
// committed); a mismatch leaves the frame as /tmp/NAME.actual.png.

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/source_dir.h"

namespace loom_linux::testing_gl {

// Four bytes a pixel, rows unpadded: pixel (x, y) starts at (y * width + x) * 4, so (2, 1) in an
// image 10 wide starts at 48.
struct RgbaImage {
  std::uint32_t width { 0 };
  std::uint32_t height { 0 };
  std::vector<std::uint8_t> pixels;  // rows top first
};

inline bool write_png(const std::filesystem::path& path, const RgbaImage& image) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // The cast comes before the multiplication, so the row offset is computed in size_t and not in
  // 32 bits.
  for (std::uint32_t y = 0; y < image.height; ++y)
    png_write_row(png, image.pixels.data() + std::size_t(y) * image.width * 4);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
  return true;
}

inline std::optional<RgbaImage> read_png(const std::filesystem::path& path) {
  png_image image {};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  // Set after the header is read, because that call fills in the file's own format; the buffer
  // size below and the conversion while reading both follow this value.
  image.format = PNG_FORMAT_RGBA;
  RgbaImage out {image.width, image.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) return std::nullopt;
  return out;
}

// `folder` is the references' folder below the checkout.
inline void expect_matches_reference_in(const std::filesystem::path& folder, const std::string& name,
                                        const RgbaImage& actual, int tolerance = 3) {
  const auto path = testing_support::source_dir() / folder / (name + ".png");
  if (const char* update = std::getenv("QUORVEL_UPDATE_REFERENCES"); update && std::string(update) == "1") {
    std::filesystem::create_directories(path.parent_path());
    ASSERT_TRUE(write_png(path, actual)) << path;
    return;
  }
  auto reference = read_png(path);
  ASSERT_TRUE(reference) << "no reference image " << path;
  // The loop below indexes the reference with the frame's own index, so the sizes have to agree
  // first.
  ASSERT_EQ(reference->width, actual.width) << name;
  ASSERT_EQ(reference->height, actual.height) << name;
  std::size_t differing = 0;
  int worst = 0;
  for (std::size_t i = 0; i < actual.pixels.size(); ++i) {
    // Widened to int so that the difference may be negative: 10 against 14 gives 4, which counts
    // at the default tolerance of 3, while 10 against 13 does not.
    const int d = std::abs(int(actual.pixels[i]) - int(reference->pixels[i]));
    worst = std::max(worst, d);
    if (d > tolerance) ++differing;
  }
  if (differing > 0) write_png("/tmp/" + name + ".actual.png", actual);
  EXPECT_EQ(differing, 0u) << name << ": " << differing << " channels differ, by up to " << worst
                           << "; the frame is /tmp/" << name << ".actual.png";
}

inline void expect_matches_reference(const std::string& name, const RgbaImage& actual, int tolerance = 3) {
  expect_matches_reference_in("libs/loom-linux/tests/data/reference", name, actual, tolerance);
}

}  // namespace loom_linux::testing_gl
