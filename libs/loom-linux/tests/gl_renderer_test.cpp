/*
 * Draws small scenes with the renderer and checks single pixels whose colours can be worked out by
 * hand, then checks the errors of the shader program builder. A test fills a scene, finishes it,
 * draws it and reads the frame back as RGBA rows, top row first. The renderers share the one
 * headless context of the fixture, but each has its own target and buffers. Other tests look past
 * the pixels, at buffer growth in the log or at the text of a compile or link error.
 */
#include "loom-linux/renderer/gl_renderer.h"

#include <array>
#include <cmath>

#include <gtest/gtest.h>

#include "loom-linux/renderer/gl_program.h"
#include "loom-linux/tests/gl_fixture.h"
#include "xlog/xlog.h"

namespace loom_linux::renderer {
namespace {

using testing_gl::pixel;
using testing_gl::box;

using loom::scene::Quad;
using loom::scene::Scene;

// Reports problems with ADD_FAILURE and EXPECT because the ASSERT macros return without a value
// and do not compile in a function that returns one.
std::unique_ptr<GlRenderer> make_renderer(std::uint32_t w, std::uint32_t h) {
  auto r = GlRenderer::create(testing_gl::shared_devices(), text::make_text_rendering_params(1.8f, 1.0f, 0.5f));
  if (!r) ADD_FAILURE() << r.error().display_chain();
  EXPECT_TRUE(r.value()->resize(w, h).ok());
  return std::move(r).value();
}

Quad solid_quad(loom::scene::ScaledBounds b, color::Hsla color) {
  Quad q;
  q.bounds = b;
  // Larger than any target in these tests, so the mask does not clip unless a test replaces it.
  q.content_mask = loom::scene::ContentMask::from_bounds(box(0, 0, 1000, 1000));
  q.fill = loom::style::Background::solid(color);
  return q;
}

TEST(GlRenderer, EmptySceneClearsWhiteWhenOpaqueAndClearWhenTransparent) {
  auto renderer = make_renderer(8, 8);
  Scene scene;
  ASSERT_TRUE(renderer->draw(scene, false).ok());
  EXPECT_EQ(pixel(renderer->frame_target()->read_pixels(), 8, 3, 3), (std::array<int, 4> {255, 255, 255, 255}));
  // The same target still holds the white frame, so zeros here show that the clear replaces old
  // pixels and does not blend over them.
  ASSERT_TRUE(renderer->draw(scene, true).ok());
  EXPECT_EQ(pixel(renderer->frame_target()->read_pixels(), 8, 3, 3), (std::array<int, 4> {0, 0, 0, 0}));
}

// Worked by hand: hsla(0, 1, 0.5, 1) is pure red; at half alpha over white
// the standard blend gives (255, 128, 128) with destination alpha 1 + 0.5
// saturated to 255.
TEST(GlRenderer, SolidQuadCoversExactlyItsBounds) {
  auto renderer = make_renderer(16, 16);
  Scene scene;
  scene.insert_primitive(solid_quad(box(4, 2, 6, 5), {0, 1, 0.5f, 1}));
  scene.insert_primitive(solid_quad(box(12, 12, 2, 2), {0, 1, 0.5f, 0.5f}));
  scene.finish();
  ASSERT_TRUE(renderer->draw(scene, false).ok());
  const auto px = renderer->frame_target()->read_pixels();
  // The quad covers columns 4 to 9 and rows 2 to 6. The first and last covered pixels are checked,
  // then the neighbours to the left, to the right and below, so a shift of one pixel in any
  // direction fails.
  EXPECT_EQ(pixel(px, 16, 4, 2), (std::array<int, 4> {255, 0, 0, 255}));
  EXPECT_EQ(pixel(px, 16, 9, 6), (std::array<int, 4> {255, 0, 0, 255}));
  EXPECT_EQ(pixel(px, 16, 3, 2), (std::array<int, 4> {255, 255, 255, 255}));
  EXPECT_EQ(pixel(px, 16, 10, 6), (std::array<int, 4> {255, 255, 255, 255}));
  EXPECT_EQ(pixel(px, 16, 4, 7), (std::array<int, 4> {255, 255, 255, 255}));
  const auto half = pixel(px, 16, 12, 12);
  EXPECT_EQ(half[0], 255);
  // Half of 255 is 127.5, which may round either way.
  EXPECT_NEAR(half[1], 128, 1);
  EXPECT_NEAR(half[2], 128, 1);
}

// A rounded content mask: the corner pixel's centre lies well outside the
// rounded corner, so its mask alpha is below the cut and it stays exactly
// as cleared, while the mask's centre is covered.
TEST(GlRenderer, RoundedMaskCutLeavesCornersUntouched) {
  auto renderer = make_renderer(32, 32);
  Scene scene;
  Quad q = solid_quad(box(0, 0, 32, 32), {0.6667f, 1, 0.5f, 1});
  q.content_mask.bounds = box(0, 0, 32, 32);
  q.content_mask.sdf_bounds = box(0, 0, 32, 32);
  // A radius of half the side turns the mask into a circle. The centre of pixel (0, 0) is 15.5 *
  // √2 = 21.9 from the middle, almost 6 beyond the radius of 16.
  q.content_mask.corner_radii = {loom::geometry::Pixels {16}, loom::geometry::Pixels {16},
                                 loom::geometry::Pixels {16}, loom::geometry::Pixels {16}};
  scene.insert_primitive(q);
  scene.finish();
  // Drawn transparent, so an untouched pixel reads as four zeros and even a faint trace of blue
  // would show.
  ASSERT_TRUE(renderer->draw(scene, true).ok());
  const auto px = renderer->frame_target()->read_pixels();
  EXPECT_EQ(pixel(px, 32, 0, 0), (std::array<int, 4> {0, 0, 0, 0}));
  EXPECT_EQ(pixel(px, 32, 31, 31), (std::array<int, 4> {0, 0, 0, 0}));
  EXPECT_EQ(pixel(px, 32, 16, 16)[2], 255);
  EXPECT_EQ(pixel(px, 32, 16, 16)[0], 0);
}

TEST(GlRenderer, SquareContentMaskClipsThroughClipDistances) {
  auto renderer = make_renderer(16, 16);
  Scene scene;
  Quad q = solid_quad(box(0, 0, 16, 16), {0.3333f, 1, 0.5f, 1});
  // Keeps pixels 4 to 7 both ways. The checks take the first and last of them and the neighbours
  // at 3 and 8, where the much larger quad would otherwise show.
  q.content_mask = loom::scene::ContentMask::from_bounds(box(4, 4, 4, 4));
  scene.insert_primitive(q);
  scene.finish();
  ASSERT_TRUE(renderer->draw(scene, false).ok());
  const auto px = renderer->frame_target()->read_pixels();
  EXPECT_EQ(pixel(px, 16, 4, 4), (std::array<int, 4> {0, 255, 0, 255}));
  EXPECT_EQ(pixel(px, 16, 7, 7), (std::array<int, 4> {0, 255, 0, 255}));
  EXPECT_EQ(pixel(px, 16, 3, 4), (std::array<int, 4> {255, 255, 255, 255}));
  EXPECT_EQ(pixel(px, 16, 8, 7), (std::array<int, 4> {255, 255, 255, 255}));
}

TEST(GlRenderer, GrowthToAPowerOfTwoIsLogged) {
  auto renderer = make_renderer(8, 8);
  Scene scene;
  // Each quad overlaps the last, so the list keeps all 65 in paint order.
  for (int i = 0; i < 65; ++i) scene.insert_primitive(solid_quad(box(0, 0, 8, 8), {0, 0, float(i) / 65, 1}));
  scene.finish();
  // The capture has to exist before the draw, since the buffer grows and logs inside it.
  xlog::ScopedCapture capture;
  ASSERT_TRUE(renderer->draw(scene, false).ok());
  EXPECT_TRUE(capture.contains("loom_linux::gl_renderer", "Updating quad_pipeline buffer size from 64 to 128"));
  // 65 records do not fit in 64, and the capacity goes to the next power of two rather than to 65.
  EXPECT_EQ(renderer->pipeline(loom::scene::PrimitiveKind::Quad).capacity(), 128u);
}

// A run longer than one indexed draw (and than the records between two
// flushes) goes out in pieces, each from its own first record: the last
// quads drawn on each pixel are the run's last.
TEST(GlRenderer, ARunLongerThanOneIndexedDrawIsDrawnWhole) {
  auto renderer = make_renderer(16, 16);
  Scene scene;
  // One record more than a single indexed draw takes, so the last one can only come from a second
  // draw.
  const std::size_t count = kQuadsPerDraw + 1;
  // The last record is green, the one before it blue and all others red. A second piece that
  // started again from record 0 would leave red where green belongs.
  for (std::size_t i = 0; i < count; ++i) {
    const color::Hsla color = i == count - 1   ? color::Hsla {0.3333f, 1, 0.5f, 1}
                                    : i == count - 2 ? color::Hsla {0.6667f, 1, 0.5f, 1}
                                                     : color::Hsla {0, 1, 0.5f, 1};
    // Positions go along the rows and repeat every 256 records. 16384 is 64 * 256, so that record
    // lands on (0, 0) again, on top of 64 earlier ones.
    scene.insert_primitive(solid_quad(box(float(i % 16), float(i / 16 % 16), 1, 1), color));
  }
  scene.finish();
  // Covered quads must stay in the list; if any were dropped, the run would no longer cross the
  // limit.
  ASSERT_EQ(scene.quads().size(), count);
  ASSERT_TRUE(renderer->draw(scene, false).ok());
  const auto px = renderer->frame_target()->read_pixels();
  // Record 16384, past the first indexed draw's worth, is pixel (0, 0);
  // 16383 is (15, 15).
  EXPECT_EQ(pixel(px, 16, 0, 0), (std::array<int, 4> {0, 255, 0, 255}));
  EXPECT_EQ(pixel(px, 16, 15, 15), (std::array<int, 4> {0, 0, 255, 255}));
  // Last painted by record 63 * 256 + 1 = 16129, one of the red ones.
  EXPECT_EQ(pixel(px, 16, 1, 0), (std::array<int, 4> {255, 0, 0, 255}));
}

// Once a frame is done its instance buffers are written in place: the next
// frame shows only its own records, not the last frame's.
TEST(GlRenderer, EachFrameShowsOnlyItsOwnRecords) {
  auto renderer = make_renderer(16, 16);
  Scene first;
  first.insert_primitive(solid_quad(box(2, 2, 4, 4), {0, 1, 0.5f, 1}));
  first.insert_primitive(solid_quad(box(10, 10, 4, 4), {0, 1, 0.5f, 1}));
  first.finish();
  ASSERT_TRUE(renderer->draw(first, false).ok());
  EXPECT_EQ(pixel(renderer->frame_target()->read_pixels(), 16, 11, 11), (std::array<int, 4> {255, 0, 0, 255}));
  // One record where the first frame had two. If the old second record were still drawn, (11, 11)
  // would stay red.
  Scene second;
  second.insert_primitive(solid_quad(box(2, 2, 4, 4), {0.6667f, 1, 0.5f, 1}));
  second.finish();
  ASSERT_TRUE(renderer->draw(second, false).ok());
  const auto px = renderer->frame_target()->read_pixels();
  EXPECT_EQ(pixel(px, 16, 3, 3), (std::array<int, 4> {0, 0, 255, 255}));
  EXPECT_EQ(pixel(px, 16, 11, 11), (std::array<int, 4> {255, 255, 255, 255}));
}

TEST(GlRenderer, NanBoundsAreSkippedCleanly) {
  auto renderer = make_renderer(8, 8);
  Scene scene;
  // If the NaN were taken as 0, this quad would cover pixel (1, 1) and turn it red.
  scene.insert_primitive(solid_quad(box(std::nanf(""), 0, 4, 4), {0, 1, 0.5f, 1}));
  // A negative width counts as empty. Neither quad may make the draw fail.
  scene.insert_primitive(solid_quad(box(0, 0, -4, 4), {0, 1, 0.5f, 1}));
  scene.finish();
  ASSERT_TRUE(renderer->draw(scene, false).ok());
  EXPECT_EQ(pixel(renderer->frame_target()->read_pixels(), 8, 1, 1), (std::array<int, 4> {255, 255, 255, 255}));
}

TEST(GlProgram, CompileFailureCarriesTheDriverLog) {
  // No renderer is made in this test, so the context has to be made current here before the
  // builder calls GL.
  testing_gl::devices();
  // The fragment shader is valid, so the error must name the vertex stage.
  auto program = GlProgram::build("broken_pipeline", "#version 330 core\nvoid main() { undefined_call(); }\n",
                                  "#version 330 core\nout vec4 c; void main() { c = vec4(1); }\n");
  ASSERT_TRUE(program.is_error());
  const std::string text = program.error().display();
  EXPECT_NE(text.find("Compiling the vertex shader of broken_pipeline failed: "), std::string::npos) << text;
  // The function's name appears only in the source, so finding it in the message shows that the
  // driver's own log was added.
  EXPECT_NE(text.find("undefined_call"), std::string::npos) << text;
}

TEST(GlProgram, LinkFailureCarriesTheDriverLog) {
  testing_gl::devices();
  // The two stages declare one uniform with different types.
  auto program = GlProgram::build("unlinked",
                                  "#version 330 core\nuniform float u; void main() { gl_Position = vec4(u); }\n",
                                  "#version 330 core\nuniform int u; out vec4 c; void main() { c = vec4(u); }\n");
  // Each stage compiles by itself; the clash of `float u` with `int u` comes to light only when
  // they are linked.
  ASSERT_TRUE(program.is_error());
  // rfind with position 0 can match only at the start, so this asks whether the message begins
  // with that text.
  EXPECT_EQ(program.error().display().rfind("Linking unlinked failed: ", 0), 0u) << program.error().display();
}

}  // namespace
}  // namespace loom_linux::renderer

namespace loom_linux::renderer {
namespace {

TEST(GlRenderer, PlainUnderlineFillsItsBoundsAndOuterShadowStaysOutsideTheElement) {
  auto renderer = make_renderer(64, 64);
  Scene scene;
  loom::scene::Underline u;
  // Rows 60 and 61, as thick as the box is high, so row 60 is solid black and row 59 stays white.
  u.bounds = box(2, 60, 20, 2);
  u.content_mask = loom::scene::ContentMask::from_bounds(box(0, 0, 64, 64));
  u.color = {0, 0, 0, 1};
  u.thickness = 2;
  scene.insert_primitive(u);
  loom::scene::Shadow s;
  s.element_bounds = box(20, 20, 20, 20);
  // The same box as the element, so the shadow is not shifted and its edge lies at x = 40.
  s.bounds = box(20, 20, 20, 20);
  s.blur_radius = 4;
  s.content_mask = loom::scene::ContentMask::from_bounds(box(0, 0, 64, 64));
  s.color = {0, 0, 0, 1};
  scene.insert_primitive(s);
  scene.finish();
  ASSERT_TRUE(renderer->draw(scene, false).ok());
  const auto px = renderer->frame_target()->read_pixels();
  EXPECT_EQ(pixel(px, 64, 10, 60), (std::array<int, 4> {0, 0, 0, 255}));
  EXPECT_EQ(pixel(px, 64, 10, 59), (std::array<int, 4> {255, 255, 255, 255}));
  // Inside the element the outer shadow leaves the background alone.
  EXPECT_EQ(pixel(px, 64, 30, 30), (std::array<int, 4> {255, 255, 255, 255}));
  // Just outside its edge the shadow is about half strength, fading outwards.
  const int near_edge = pixel(px, 64, 41, 30)[0];
  // Black over white: a lower red value means a stronger shadow. Columns 41 and 46 lie just
  // outside the edge and five pixels further out, so the second must be lighter.
  const int farther = pixel(px, 64, 46, 30)[0];
  // The wide range asks for roughly half strength without tying the test to one exact blur curve.
  EXPECT_GT(near_edge, 60);
  EXPECT_LT(near_edge, 200);
  EXPECT_GT(farther, near_edge);
  // Twenty pixels from the edge with a blur radius of 4, the shadow must have faded out
  // completely.
  EXPECT_EQ(pixel(px, 64, 60, 30)[0], 255);
}

}  // namespace
}  // namespace loom_linux::renderer
