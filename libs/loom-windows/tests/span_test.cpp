/*
 * Draws a text span in a test window and inspects the resulting scene, covering the way from a
 * string to glyph sprites and atlas entries.
 */
#include "loom/text/span.h"

#include <gtest/gtest.h>

#include "loom/components/div.h"
#include "loom/text/span_builder.h"
#include "text_window.h"

namespace loom_windows::text {
namespace {

using loom::element::AnyElement;
using loom::geometry::Pixels;
using loom::text::Span;
using loom::text::SpanLayout;
using loom::window::Window;
using loom::app::App;

// A column of the given width holding `child`.
AnyElement column(float width, AnyElement child) {
  return loom::components::div()
      .style([=](loom::style::StyleRefinement& s) {
        s.size.width = loom::geometry::Length(Pixels(width));
      })
      .child(std::move(child))
      .into_element();
}

class SpanTest : public ::testing::Test {
 protected:
  test_fonts::TextWindow window;
};

TEST_F(SpanTest, APlainStringDrawsItsGlyphs) {
  const auto& scene = window.draw([](Window&, App&) { return loom::text::span("Hello"); });
  // One sprite per glyph drawn, so the repeated "l" counts twice and the five letters give 5.
  EXPECT_EQ(scene.monochrome_sprites().size(), 5u);
  // Glyphs stand left to right on one baseline.
  const auto& sprites = scene.monochrome_sprites();
  // Compares list neighbours, so it relies on sprites keeping text order. The comparison is
  // strict: two glyphs at the same x fail.
  for (std::size_t i = 1; i < sprites.size(); ++i) {
    EXPECT_GT(sprites[i].bounds.origin.x.value, sprites[i - 1].bounds.origin.x.value);
  }
  // Drawing must also have put glyph images into the window's atlas.
  EXPECT_FALSE(window.platform_window().atlas().inserts().empty());
}

}  // namespace
}  // namespace loom_windows::text
