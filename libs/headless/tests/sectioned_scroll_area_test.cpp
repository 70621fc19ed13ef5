/*
 * Checks two things about the sectioned scroll area: what it does with key contexts given as text,
 * and how it places a fixed header over scrolling sections. The first test needs only the element
 * and a log capture; the second draws a window and reads the painted rectangles from the scene
 * text.
 */
#include "headless/components/sectioned_scroll_area/sectioned_scroll_area.h"

#include <gtest/gtest.h>

#include "loom/tests/view_fixture.h"
#include "xlog/xlog.h"

namespace headless::components::sectioned_scroll_area {
namespace {

using loom::app::App;
using loom::geometry::Length;
using loom::geometry::px;
using loom::style::StyleRefinement;
using loom::tests::ViewWindow;
using loom::window::Window;

TEST(SectionedScrollArea, AKeyContextThatDoesNotParseIsLoggedAndIgnored) {
  // Must exist before the contexts are set, since the error is logged during the call.
  xlog::ScopedCapture capture;
  auto area = SectionedScrollArea().key_context("MenuContent").key_context("Menu Content ==");
  ASSERT_TRUE(area.current_key_context());
  // The failed call keeps the context that was set before it and does not clear it.
  EXPECT_EQ(*area.current_key_context(), loom::keymap::KeyContext::parse("MenuContent").value());
  int errors = 0;
  for (const auto& r : capture.records()) errors += r.level == xlog::scale_level(xlog::Level::Error);
  EXPECT_EQ(errors, 1);
}

TEST(SectionedScrollArea, TheHeaderSitsAboveTheVerticallyScrollingSections) {
  ViewWindow view;
  *view.root = [](Window&, App&) {
    auto area = SectionedScrollArea()
                    .header(loom::tests::swatch(200, 20).into_element())
                    .child(loom::tests::swatch(400, 300))
                    .child(loom::tests::swatch(400, 300));
    auto parent = loom::components::div().style([](StyleRefinement& s) {
      s.size.width = Length(px(200));
      s.size.height = Length(px(120));
    });
    parent.children.push_back(std::move(area).into_element());
    return std::move(parent).into_element();
  };
  view.update([](Window& w, App&) { w.request_redraw(); });
  view.frame();
  // The scene is taken from a second frame, drawn after the first has laid out the sections.
  view.update([](Window& w, App&) { w.request_redraw(); });
  std::string scene = view.frame();
  EXPECT_NE(scene.find("quad 0,0 200x20"), std::string::npos) << scene;    // the header
  EXPECT_NE(scene.find("quad 0,20 400x300"), std::string::npos) << scene;  // first section below it
  // A vertical thumb over the 100 px below the header (600 px of sections), no horizontal one.
  EXPECT_NE(scene.find("quad 188,25 8x"), std::string::npos) << scene;
  // The sections are 400 px wide in a 200 px parent, so a horizontal thumb is absent because of
  // the axis, not because the content fits.
  EXPECT_EQ(scene.find("x8\n"), std::string::npos) << scene;
}

}  // namespace
}  // namespace headless::components::sectioned_scroll_area
