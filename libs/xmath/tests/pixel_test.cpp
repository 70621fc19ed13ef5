// A page of ten formulas drawn in a real window on a private X display at
// 16 and 32 px, read back from the screen and compared with reference
// frames made on this machine (tests/data/reference; QUORVEL_UPDATE_REFERENCES=1
// writes them anew). Each formula shows ink inside the box it reports.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loom/components/div.h"
#include "loom/text/span.h"
#include "xmath/tests/sdl_formula_window.h"
#include "xmath/tests/shared_manager.h"
#include "xmath/typst_element.h"

namespace xmath::tests {
namespace {

using loom::geometry::AbsoluteLength;
using loom::geometry::DefiniteLength;
using color::Hsla;
using loom::style::StyleRefinement;

// A formula's position is its identity: it becomes the bounds name, such as "formula 3", that the
// test looks up, and kParagraph and kDark are positions in this list too. Inserting or moving an
// entry means adjusting those two, and the page then differs from its reference frames.
const char* const kFormulas[] {
    "x = \\frac{-b \\pm \\sqrt{b^2 - 4ac}}{2a}",
    "\\int_{0}^{\\infty} e^{-x^2}\\,dx = \\frac{\\sqrt{\\pi}}{2}",
    "A = \\begin{bmatrix} 1 & 0 & 2 \\\\ -1 & 3 & 1 \\\\ 0 & 4 & -2 \\end{bmatrix}",
    "|x| = \\begin{cases} x & \\text{if } x \\geq 0 \\\\ -x & \\text{otherwise} \\end{cases}",
    "\\sqrt{1 + \\sqrt{1 + \\sqrt{1 + x}}} = \\sqrt[3]{y}",
    "\\hat{a} + \\tilde{b} + \\vec{v} + \\bar{x} + \\dot{y} + \\overline{AB}",
    "\\frac{\\cancel{(x+1)}(x-1)}{\\cancel{(x+1)}} = x - 1",
    "\\mathbf{u} \\times \\mathbf{v} = \\|\\mathbf{u}\\|\\,\\|\\mathbf{v}\\| \\sin\\theta \\, \\mathbf{n}",
    "e^{i\\theta} = \\cos\\theta + i\\sin\\theta = \\sum_{k=0}^{\\infty} \\frac{(i\\theta)^k}{k!}",
    "\\nabla \\cdot \\mathbf{E} = \\frac{\\rho}{\\varepsilon_0}",
};
// Position 8, the exponential series, is set inside running text by page().
constexpr std::size_t kParagraph = 8;
// Position 9 stands on a dark ground, so its ink is counted against that colour instead of white.
constexpr std::size_t kDark = 9;

const Hsla kDarkBackground {0.6f, 0.1f, 0.12f, 1};

// The name goes on a div around the element, and the test later finds the laid-out box under it.
// The string must stay the same here, in the paragraph branch of page() and in the test's lookup.
loom::element::AnyElement named_formula(std::size_t i) {
  auto d = loom::components::div();
  d.interactivity.bounds_name = "formula " + std::to_string(i);
  d.interactivity.base_style->display = loom::style::Display::Flex;
  d.children.push_back(TypstElement::display(kFormulas[i]).into_element());
  return std::move(d).into_element();
}

loom::element::AnyElement page(float size) {
  auto column = loom::components::div();
  StyleRefinement& s = *column.interactivity.base_style;
  s.display = loom::style::Display::Flex;
  s.flex_direction = loom::style::FlexDirection::Column;
  // The 32 px page runs on in a second column: the private display's
  // screen is 800 pixels high.
  s.flex_wrap = loom::style::FlexWrap::Wrap;
  // Between columns the gap is two text sizes, 64 px on the 32 px page; between formulas in a
  // column it is half a size, set below together with the padding.
  s.gap.width = DefiniteLength(AbsoluteLength::pixels(size * 2));
  s.size.width = loom::geometry::Length(DefiniteLength::fraction(1));
  s.size.height = loom::geometry::Length(DefiniteLength::fraction(1));
  s.background = loom::style::Background::solid(Hsla::white());
  s.text.font_family = xstd::SharedString::from_static("IBM Plex Sans");
  s.text.font_size = AbsoluteLength::pixels(size);
  s.text.color = Hsla::black();
  const auto pad = DefiniteLength(AbsoluteLength::pixels(size / 2));
  s.padding.left = pad;
  s.padding.top = pad;
  s.gap.height = pad;
  for (std::size_t i = 0; i < std::size(kFormulas); ++i) {
    if (i == kParagraph) {
      // The formula stands inline in a paragraph of the UI's text.
      const std::string text = "Euler's formula  joins the exponential to the circle.";
      // Built by hand because named_formula makes a display formula, while this one goes through
      // the plain TypstElement constructor. It carries the same kind of bounds name, so the test
      // treats it like the others.
      auto inline_formula = loom::components::div();
      inline_formula.interactivity.bounds_name = "formula " + std::to_string(i);
      inline_formula.children.push_back(TypstElement(kFormulas[i]).into_element());
      std::vector<loom::text::SpanChild> children;
      // The text holds a double space where the formula belongs. The first of the two is at byte
      // 15, so the child goes in at 16, between them, and keeps a space on either side.
      children.push_back({std::move(inline_formula).into_element(), text.find("  ") + 1});
      auto paragraph = loom::components::div();
      paragraph.interactivity.base_style->size.width = loom::geometry::Length(loom::geometry::px(size * 18));
      paragraph.children.push_back(
          loom::text::Span(xstd::SharedString(text)).children(std::move(children)).into_element());
      column.children.push_back(std::move(paragraph).into_element());
      continue;
    }
    if (i == kDark) {
      auto dark = loom::components::div();
      StyleRefinement& d = *dark.interactivity.base_style;
      d.display = loom::style::Display::Flex;
      d.background = loom::style::Background::solid(kDarkBackground);
      d.text.color = Hsla::white();
      // Room around the formula, as a kit's block gives it: antialiased
      // ink reaches a pixel past the formula's box.
      d.padding.left = pad;
      d.padding.right = pad;
      d.padding.top = pad;
      d.padding.bottom = pad;
      dark.children.push_back(named_formula(i));
      column.children.push_back(std::move(dark).into_element());
      continue;
    }
    column.children.push_back(named_formula(i));
  }
  return std::move(column).into_element();
}

// Pixels lie row by row, four bytes each, and the fourth is ignored. In an image 480 wide, x = 3
// and y = 2 start at byte (2 * 480 + 3) * 4 = 3852. Nothing is checked here, so the caller has to
// keep x and y inside the image.
std::array<int, 3> rgb(const loom_linux::testing_gl::RgbaImage& image, int x, int y) {
  const std::size_t at = (std::size_t(y) * image.width + std::size_t(x)) * 4;
  return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2]};
}

// Pixels of the box that differ from the background.
std::size_t ink_inside(const loom_linux::testing_gl::RgbaImage& image, const loom::geometry::Bounds<loom::geometry::Pixels>& box,
                       std::array<int, 3> background) {
  std::size_t ink = 0;
  // The box is widened to whole pixels: a left edge of 10.4 and a width of 20.2 cover columns 10
  // to 30, as the far edge 30.6 rounds up to an exclusive 31. The loops then clamp to the image,
  // so a box partly outside it is not read out of range.
  const int x0 = static_cast<int>(box.origin.x.value);
  const int y0 = static_cast<int>(box.origin.y.value);
  const int x1 = static_cast<int>(std::ceil(box.origin.x.value + box.size.width.value));
  const int y1 = static_cast<int>(std::ceil(box.origin.y.value + box.size.height.value));
  for (int y = std::max(0, y0); y < std::min<int>(image.height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min<int>(image.width, x1); ++x) {
      auto c = rgb(image, x, y);
      int d = std::abs(c[0] - background[0]) + std::abs(c[1] - background[1]) + std::abs(c[2] - background[2]);
      // The three channel differences are summed, so faint antialiasing does not count. On white,
      // a grey of 223 differs by exactly 96 and is left out, while 222 differs by 99 and is ink.
      ink += d > 96;
    }
  return ink;
}

class FormulaPage : public ::testing::TestWithParam<int> {};

TEST_P(FormulaPage, MatchesItsReferenceAndInksEveryFormulasBox) {
  const int size = GetParam();
  SdlFormulaWindow w(size == 16 ? 480 : 1240, size == 16 ? 640 : 780, shared_manager());
  if (!w.ok()) GTEST_SKIP() << "needs Xvfb";
  const auto shot = w.capture([size](loom::window::Window&, loom::app::App&) { return page(static_cast<float>(size)); });
  ASSERT_FALSE(shot.pixels.empty());
  std::vector<std::optional<loom::geometry::Bounds<loom::geometry::Pixels>>> boxes(std::size(kFormulas));
  // Runs after the capture, because the boxes exist only once the page has been laid out. A name
  // that is not found leaves its optional empty.
  w.update([&](loom::window::Window& window, loom::app::App&) {
    const auto& named = window.rendered_frame().named_bounds;
    for (std::size_t i = 0; i < boxes.size(); ++i)
      if (auto it = named.find("formula " + std::to_string(i)); it != named.end()) boxes[i] = it->second;
  });
  // The screen holds whole bytes, so the background is rounded to bytes as well before ink is
  // measured against it.
  const auto dark = kDarkBackground.to_rgba();
  const std::array<int, 3> dark_rgb {int(std::lround(dark.r * 255)), int(std::lround(dark.g * 255)),
                                     int(std::lround(dark.b * 255))};
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    // Has to be an ASSERT: the lines after it dereference the box.
    ASSERT_TRUE(boxes[i].has_value()) << kFormulas[i];
    // The limits grow with the text size: at 16 px a box must be wider than 32 px and taller than
    // 12.8 px, so an element that collapsed to nothing fails here by name.
    EXPECT_GT(boxes[i]->size.width.value, 2 * size) << kFormulas[i];
    EXPECT_GT(boxes[i]->size.height.value, size * 0.8) << kFormulas[i];
    const auto background = i == kDark ? dark_rgb : std::array<int, 3> {255, 255, 255};
    // At least one pixel in a hundred is a formula's ink.
    const double area = boxes[i]->size.width.value * boxes[i]->size.height.value;
    EXPECT_GT(ink_inside(shot, *boxes[i], background), area / 100) << kFormulas[i];
  }
  loom_linux::testing_gl::expect_matches_reference_in("libs/xmath/tests/data/reference",
                                                      "formula_page_" + std::to_string(size), shot);
}

INSTANTIATE_TEST_SUITE_P(Sizes, FormulaPage, ::testing::Values(16, 32),
                         [](const auto& info) { return std::to_string(info.param) + "px"; });

}  // namespace
}  // namespace xmath::tests
