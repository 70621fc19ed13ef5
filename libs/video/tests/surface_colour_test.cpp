// A solid-colour clip, decoded and drawn through the renderer's surface
// pipeline, reads back as its colour: standard definition in BT.601, high
// definition in BT.709.

#include <gtest/gtest.h>

#include "loom-linux/renderer/gl_renderer.h"
#include "loom-linux/tests/gl_fixture.h"
#include "loom-linux/text/text_rendering_params.h"
#include "loom/scene/scene.h"
#include "testing/temp_dir.h"
#include "video/open_video.h"
#include "video/tests/clips.h"

namespace video {
namespace {

using loom::platform::VideoFrame;
using loom_linux::testing_gl::box;

// `matrix` and `tag` describe how the clip is made, while `type` is the value the player should
// report for its size.
struct ColourCase {
  const char* name;
  int width, height;
  const char* matrix;  // the clip's own, as the scaler and the stream tag name it
  const char* tag;
  std::uint8_t type;
};

class SurfaceColour : public ::testing::TestWithParam<ColourCase> {};

TEST_P(SurfaceColour, AClipReadsBackAsItsColour) {
  tests::use_dummy_audio();
  const auto& c = GetParam();
  testing_support::TempDir dir;
  const auto path = dir / "solid.mp4";
  const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
  // The scaler turns the RGB colour into studio range with the case's matrix, and -qp 0 keeps the
  // encoder from altering it. In BT.601 the luma of 0x3070C0 is about 102 of 255, stored as 104;
  // the converter's table widens that back to 102.
  ASSERT_TRUE(tests::make_clip(path, "-f lavfi -i color=c=0x3070C0:size=" + size +
                                         ":rate=25:duration=0.2 -vf format=rgb24,scale=out_color_matrix=" + c.matrix +
                                         ":out_range=tv,format=yuv420p -colorspace " + c.tag +
                                         " -c:v libx264 -preset ultrafast -qp 0"));
  auto player = open_video(path.string()).value();
  std::optional<VideoFrame> frame;
  // The assignment inside the poll keeps the frame that ended the wait.
  ASSERT_TRUE(tests::eventually([&] { return (frame = player->transfer_frame()).has_value(); }));
  EXPECT_EQ(frame->color_matrix_type, c.type);

  auto renderer = loom_linux::renderer::GlRenderer::create(
                      loom_linux::testing_gl::shared_devices(),
                      loom_linux::text::make_text_rendering_params(1.8f, 1.0f, 0.5f))
                      .value();
  // Far smaller than the clip, which does no harm, as a solid colour survives scaling.
  ASSERT_TRUE(renderer->resize(32, 32).ok());
  loom::scene::Scene scene;
  loom::scene::Surface s;
  s.luma = frame->luma;
  s.chroma = frame->chroma;
  s.bounds = box(0, 0, 32, 32);
  s.content_mask = loom::scene::ContentMask::from_bounds(box(0, 0, 32, 32));
  // Follows the frame's type, as a wrong matrix would show: BT.709 planes read as BT.601 give a
  // red near 54 instead of 48, beyond the tolerance below.
  s.color_matrix = frame->color_matrix_type ? loom::scene::YuvColorMatrix::Bt709 : loom::scene::YuvColorMatrix::Bt601;
  scene.insert_primitive(s);
  scene.finish();
  ASSERT_TRUE(renderer->draw(scene, false).ok());
  // The centre pixel, away from the edges of the surface.
  const auto px = loom_linux::testing_gl::pixel(renderer->frame_target()->read_pixels(), 32, 16, 16);
  // The margin of 3 absorbs 8-bit rounding in the conversions there and back.
  EXPECT_NEAR(px[0], 0x30, 3);
  EXPECT_NEAR(px[1], 0x70, 3);
  EXPECT_NEAR(px[2], 0xC0, 3);
  EXPECT_EQ(px[3], 255);
}

// The two sizes fall on either side of the high definition limit, so both matrices are drawn.
INSTANTIATE_TEST_SUITE_P(Matrices, SurfaceColour,
                         ::testing::Values(ColourCase {"sd_bt601", 640, 480, "bt601", "smpte170m", 0},
                                           ColourCase {"hd_bt709", 1280, 720, "bt709", "bt709", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace video
