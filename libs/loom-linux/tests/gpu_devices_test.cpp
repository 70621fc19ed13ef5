/*
 * Checks the feature and size rules on made-up numbers first, then real objects on the shared
 * headless GL context. A test that touches GL calls testing_gl::devices() before anything else, as
 * GL calls and FrameTarget::create need a context to work on. The frame target tests then draw
 * with raw GL calls into the target's framebuffers and judge the bytes read back, binding
 * framebuffer 0 again when they are done.
 */
#include "loom-linux/gpu/gpu_devices.h"

#include <gtest/gtest.h>

#include "loom-linux/renderer/frame_target.h"
#include "loom-linux/tests/gl_fixture.h"

#include <epoxy/gl.h>

namespace loom_linux::gpu {
namespace {

TEST(GpuDevices, RequiredFeaturesNameTheFirstMissingOne) {
  // Each limit sits exactly on its threshold, so this also holds the comparisons to "at least"
  // rather than "more than".
  const GlLimits good {kRequiredTextureBufferTexels, 4, 1};
  EXPECT_TRUE(check_required_features(good).ok());
  // The first three cases miss one limit each; the last misses all three and must still name
  // TextureBuffer, which pins the order of the checks.
  const struct {
    GlLimits limits;
    const char* message;
  } cases[] = {
      {{kRequiredTextureBufferTexels - 1, 8, 1}, "Required feature TextureBuffer is not supported by GPU/driver"},
      {{kRequiredTextureBufferTexels, 2, 1}, "Required feature Multisample4x is not supported by GPU/driver"},
      {{kRequiredTextureBufferTexels, 4, 0}, "Required feature DualSourceBlending is not supported by GPU/driver"},
      {{0, 0, 0}, "Required feature TextureBuffer is not supported by GPU/driver"},
  };
  for (const auto& c : cases) {
    auto result = check_required_features(c.limits);
    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(result.error().display(), c.message);
  }
}

TEST(GpuDevices, HeadlessContextIsCoreWithTheRequiredFeatures) {
  auto& devices = testing_gl::devices();
  EXPECT_GE(devices.limits().max_texture_buffer_size, kRequiredTextureBufferTexels);
  EXPECT_GE(devices.limits().max_samples, 4);
  EXPECT_GE(devices.limits().max_dual_source_draw_buffers, 1);
  EXPECT_FALSE(devices.renderer_text().empty());
  GLint major = 0, minor = 0, profile = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
  // Folds the version into one number, so 3.3 gives 33 and 4.5 gives 45, and a later major version
  // with a small minor still passes.
  EXPECT_GE(major * 10 + minor, 33);
  EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);
  EXPECT_FALSE(devices.reset_reported());
}

}  // namespace
}  // namespace loom_linux::gpu

namespace loom_linux::renderer {
namespace {

TEST(FrameTarget, SizesAreAtLeastOneAndTheBlurIsQuarterSize) {
  EXPECT_EQ(clamp_device_size(0, 0), (DeviceSize {1, 1}));
  EXPECT_EQ(clamp_device_size(5, 0), (DeviceSize {5, 1}));
  // A quarter of 3 or of 2 is less than one pixel, so both sides are held at 1.
  EXPECT_EQ(blur_size({3, 2}), (DeviceSize {1, 1}));
  EXPECT_EQ(blur_size({400, 300}), (DeviceSize {100, 75}));
}

TEST(FrameTarget, ReadBackGivesTheTopRowFirst) {
  testing_gl::devices();
  auto target = FrameTarget::create({4, 3});
  ASSERT_TRUE(target.ok()) << target.error().display_chain();
  EXPECT_EQ(target->size(), (DeviceSize {4, 3}));
  glBindFramebuffer(GL_FRAMEBUFFER, target->frame().framebuffer);
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // The top device row is the frame buffer's last row.
  glEnable(GL_SCISSOR_TEST);
  // The scissor box counts rows from the bottom and also limits glClear: y = 2 of three rows turns
  // only the highest row red and leaves the other two blue.
  glScissor(0, 2, 4, 1);
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  const auto pixels = target->read_pixels();
  ASSERT_EQ(pixels.size(), 4u * 3 * 4);
  EXPECT_EQ(pixels[0], 255);
  EXPECT_EQ(pixels[2], 0);
  // Four bytes by four pixels by two rows is byte 32, the start of the bottom row, where red is 0
  // and blue, two bytes on, is 255.
  EXPECT_EQ(pixels[4 * 4 * 2 + 0], 0);
  EXPECT_EQ(pixels[4 * 4 * 2 + 2], 255);
}

TEST(FrameTarget, ZeroSizeBecomesOneByOne) {
  testing_gl::devices();
  auto target = FrameTarget::create({0, 0});
  ASSERT_TRUE(target.ok());
  EXPECT_EQ(target->size(), (DeviceSize {1, 1}));
  EXPECT_EQ(target->read_pixels().size(), 4u);
}

// A window that draws no path never holds the 4-sample buffer.
TEST(FrameTarget, ThePathTargetsAreMadeOnceWhenAsked) {
  testing_gl::devices();
  auto target = FrameTarget::create({8, 6});
  ASSERT_TRUE(target.ok());
  EXPECT_EQ(target->path_msaa_framebuffer(), 0u);
  EXPECT_EQ(target->path_resolved().framebuffer, 0u);
  ASSERT_TRUE(target->make_path_targets().ok());
  const std::uint32_t msaa = target->path_msaa_framebuffer();
  const GlColorTarget resolved = target->path_resolved();
  EXPECT_NE(msaa, 0u);
  EXPECT_NE(resolved.framebuffer, 0u);
  // A second call must keep the existing objects; new names here would mean that the targets are
  // made again on each request.
  ASSERT_TRUE(target->make_path_targets().ok());
  EXPECT_EQ(target->path_msaa_framebuffer(), msaa);
  EXPECT_EQ(target->path_resolved().texture, resolved.texture);
  // Cleared in four samples and resolved, the colour arrives whole.
  glBindFramebuffer(GL_FRAMEBUFFER, msaa);
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, msaa);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved.framebuffer);
  // glReadPixels can't read a multisampled framebuffer, so the samples are first resolved by a
  // blit, which needs source and destination rectangles of the same size.
  glBlitFramebuffer(0, 0, 8, 6, 0, 0, 8, 6, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, resolved.framebuffer);
  std::uint8_t pixel[4] = {};
  glReadPixels(3, 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  EXPECT_EQ(pixel[0], 0);
  EXPECT_EQ(pixel[1], 255);
}

}  // namespace
}  // namespace loom_linux::renderer
