/*
 * Drives the virtualized list through real frames and checks its scroll position, the rows it
 * renders and the scene text it paints. Rows supplies rows of known height and logs which indices
 * the list asked for; ListWindow places them in a 100 by 100 list and wraps redrawing, wheel input
 * and inspection. The list state is shared with the view, so a test can move the anchor directly
 * and see the effect in the next frame. Whenever heights change in Rows, splice_items must tell
 * the state, or its measurements go stale.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "loom/components/list.h"
#include "loom/components/paint_callback.h"
#include "view_fixture.h"

namespace loom::tests {
namespace {

using components::ListAlignment;
using components::ListOffset;
using components::ListState;
using geometry::Bounds;
using geometry::Pixels;
using geometry::px;
using style::StyleRefinement;

// Rows of known heights, 100 wide; a row may ask to be scrolled into view
// (its whole bounds) from its prepaint.
struct Rows {
  std::vector<float> heights;
  // Indices in the order they were requested, repeats included; ListWindow::redraw() clears it
  // first, so there it covers one frame.
  std::vector<std::size_t> rendered;
  std::optional<std::size_t> autoscroll_row;
  std::optional<std::size_t> focus_row;
  std::optional<focus::FocusHandle> focus;

  // Logs the index before building the row; at() throws if the list asks for a row beyond the
  // heights. The empty click handler makes the row interactive, and the hitbox counts below rely
  // on one hitbox per painted row.
  element::AnyElement render(std::size_t ix) {
    rendered.push_back(ix);
    components::Div row = swatch(100, heights.at(ix)).with_id(element::ElementId::integer(ix)).on_click(
        [](const components::ClickEvent&, window::Window&, app::App&) {});
    if (focus_row == ix && focus) row.interactivity.tracked_focus_handle = *focus;
    if (focus_row == ix && focus) row.interactivity.focusable = true;
    if (autoscroll_row == ix) {
      // The canvas fills the row, so the bounds it receives in prepaint are the row's own. It asks
      // again on each frame that renders the row, so a corrected position must also be stable.
      row.children.push_back(components::canvas<int>(
                                 [](Bounds<Pixels> b, window::Window& w, app::App&) {
                                   w.request_autoscroll(b);
                                   return 0;
                                 },
                                 [](Bounds<Pixels>, int&, window::Window&, app::App&) {},
                                 full_size())
                                 .into_element());
    }
    return std::move(row).into_element();
  }
  static StyleRefinement full_size() {
    StyleRefinement s;
    s.size.width = geometry::Length(geometry::DefiniteLength::fraction(1));
    s.size.height = geometry::Length(geometry::DefiniteLength::fraction(1));
    return s;
  }
};

// A 100 × 100 list (padding optional) over `rows`, in a window.
struct ListWindow {
  // Shared with the render closure, so tests can change heights, focus or autoscroll after the
  // window exists.
  std::shared_ptr<Rows> rows;
  ListState state;
  float padding_top;
  float padding_bottom;
  ViewWindow t;

  // Members initialize in declaration order, so rows must stay ahead of state, which reads the row
  // count from it. The first frame is drawn here, and tests therefore begin with a list that has
  // been laid out.
  ListWindow(std::vector<float> heights, ListAlignment alignment, float overdraw = 0, float pt = 0, float pb = 0)
      : rows(std::make_shared<Rows>(Rows {std::move(heights), {}, {}, {}, {}})),
        state(rows->heights.size(), alignment, px(overdraw)),
        padding_top(pt),
        padding_bottom(pb) {
    *t.root = [r = rows, s = state, pt, pb](window::Window&, app::App&) {
      return components::list(s, [r](std::size_t ix, window::Window&, app::App&) { return r->render(ix); })
          .with_style([&](StyleRefinement& st) {
            st.size.width = geometry::Length(px(100));
            st.size.height = geometry::Length(px(100));
            st.padding.top = geometry::DefiniteLength(px(pt));
            st.padding.bottom = geometry::DefiniteLength(px(pb));
          })
          .into_element();
    };
    redraw();
  }
  std::string redraw() {
    rows->rendered.clear();
    t.update([](window::Window& w, app::App&) { w.request_redraw(); });
    return t.frame();
  }
  // The height goes in first, so size() - 1 is the old row count: with 10000 rows the call is
  // splice_items(10000, 10000, 1), an empty range at the end replaced by one row.
  void append(float height) {
    rows->heights.push_back(height);
    state.splice_items(rows->heights.size() - 1, rows->heights.size() - 1, 1);
  }
  Pixels line_height() {
    Pixels line;
    t.update([&](window::Window& w, app::App&) { line = w.line_height(); });
    return line;
  }
  // Sends the event at the middle of the list without drawing a frame. Positive lines scroll up
  // towards the first row, negative ones down.
  window::DispatchEventResult wheel_lines(float lines) {
    return t.input(window::ScrollWheelEvent {{px(50), px(50)}, {window::ScrollDelta::Kind::Lines, 0, lines}, {}});
  }
  // Uses the effective anchor because scroll_anchor() is empty while a bottom-aligned list follows
  // its end.
  Pixels top() { return state.item_top(state.effective_scroll_anchor()); }
  std::size_t hitbox_count() {
    std::size_t n = 0;
    t.update([&](window::Window& w, app::App&) { n = w.rendered_frame().hitboxes.size(); });
    return n;
  }
};

// Ignores trailing newlines. For "a\nb\n" end is 2 and start is 1, giving "b"; without an inner
// newline the text is taken from its beginning.
std::string last_line(const std::string& text) {
  auto end = text.find_last_not_of('\n');
  auto start = text.rfind('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

TEST(ListElementTest, ARowInsertedAboveTheAnchorKeepsTheViewInPlace) {
  ListWindow l(std::vector<float>(20, 30), ListAlignment::Top);
  l.state.borrow_mut()->scroll_anchor = ListOffset {3, px(5)};
  std::string before = l.redraw();
  l.rows->heights.insert(l.rows->heights.begin(), 50);
  l.state.splice_items(0, 0, 1);
  // Checked before the redraw: the splice itself moves the anchor from row 3 to row 4, and the
  // offset within the row stays.
  EXPECT_EQ(l.state.scroll_anchor(), (ListOffset {4, px(5)}));
  EXPECT_EQ(l.redraw(), before);
}

TEST(ListElementTest, ARowGrowingWhileScrolledUpDoesNotMoveWhatIsShown) {
  ListWindow l(std::vector<float>(50, 20), ListAlignment::Bottom, 200);
  l.wheel_lines(10);  // up, away from the end
  std::string before = l.redraw();
  ASSERT_TRUE(l.state.scroll_anchor());
  // The last row (a reply streaming in) and one above the anchor grow.
  l.rows->heights.back() += 300;
  // Replacing a row by one row leaves the count alone and only discards its old measurement.
  l.state.splice_items(49, 50, 1);
  std::size_t above = l.state.scroll_anchor()->item_ix - 2;
  l.rows->heights[above] += 40;
  l.state.splice_items(above, above + 1, 1);
  EXPECT_EQ(l.redraw(), before);
}

TEST(ListElementTest, AnAutoscrollRequestAboveTheTopPutsItJustBelowTheTopPadding) {
  ListWindow l(std::vector<float>(20, 30), ListAlignment::Top, 0, 10, 0);
  // Row 5 starts 15 px above the inner top, at 10 - 15 = -5, so its request reaches outside the
  // view and the list has to correct the anchor within this frame.
  l.state.borrow_mut()->scroll_anchor = ListOffset {5, px(15)};
  l.rows->autoscroll_row = 5;
  l.redraw();
  EXPECT_EQ(l.state.scroll_anchor(), (ListOffset {5, px(0)}));
  const auto corrected_hitboxes = l.hitbox_count();
  // Row 5 now starts at the inner top; a further frame keeps it, and
  // registers as many hitboxes as the corrected one: the undone attempt
  // left nothing behind.
  std::string scene = l.redraw();
  EXPECT_NE(scene.find("quad 0,10 100x30"), std::string::npos) << scene;
  EXPECT_EQ(l.state.scroll_anchor(), (ListOffset {5, px(0)}));
  EXPECT_EQ(l.hitbox_count(), corrected_hitboxes);
  EXPECT_EQ(corrected_hitboxes, 4u);  // the list and rows 5..7
}

TEST(ListElementTest, AnAutoscrollRequestBelowTheBottomPutsItsBottomAtTheInnerBottom) {
  ListWindow l(std::vector<float>(20, 30), ListAlignment::Top);
  l.rows->autoscroll_row = 3;  // 90..120 in a 100 tall list
  l.redraw();
  EXPECT_EQ(l.state.scroll_anchor(), (ListOffset {0, px(20)}));
  std::string scene = l.redraw();
  EXPECT_NE(scene.find("quad 0,70 100x30"), std::string::npos) << scene;

  // The walk back ends inside the first row.
  ListWindow short_rows(std::vector<float> {10, 10, 85}, ListAlignment::Top);
  // Row 2 spans 20..105, 5 px past the bottom, so the view moves down by 5, which is still within
  // the 10 px of row 0.
  short_rows.rows->autoscroll_row = 2;
  short_rows.redraw();
  EXPECT_EQ(short_rows.state.scroll_anchor(), (ListOffset {0, px(5)}));
  // A row taller than the list: its bottom goes to the inner bottom.
  ListWindow tall(std::vector<float> {10, 10, 150}, ListAlignment::Top);
  // Row 2 spans 20..170 and the view moves down by 70; rows 0 and 1 use up 20 of that, leaving an
  // offset of 50 into row 2.
  tall.rows->autoscroll_row = 2;
  tall.redraw();
  EXPECT_EQ(tall.state.scroll_anchor(), (ListOffset {2, px(50)}));
}

TEST(ListElementTest, PaddingAsTallAsTheListPaintsNoRow) {
  // The paddings of 60 and 40 use up all 100 px, leaving the rows no height.
  ListWindow l(std::vector<float>(5, 30), ListAlignment::Top, 0, 60, 40);
  std::string scene = l.redraw();
  EXPECT_EQ(scene, "");
  EXPECT_EQ(l.hitbox_count(), 1u);  // the list's own
}

TEST(ListElementTest, AWidthChangeUnmeasuresEveryRowAndAHeightChangeKeepsThem) {
  auto width = std::make_shared<float>(100);
  auto height = std::make_shared<float>(100);
  auto rows = std::make_shared<Rows>(Rows {std::vector<float>(30, 20), {}, {}, {}, {}});
  ListState state(30, ListAlignment::Top, px(0));
  // Built without ListWindow because the size has to change between frames; the closure reads both
  // floats anew each time.
  ViewWindow t([=](window::Window&, app::App&) {
    return components::list(state, [rows](std::size_t ix, window::Window&, app::App&) { return rows->render(ix); })
        .with_style([&](StyleRefinement& s) {
          s.size.width = geometry::Length(px(*width));
          s.size.height = geometry::Length(px(*height));
        })
        .into_element();
  });
  t.frame();
  auto measured = [&] { return state.borrow_mut()->items.summary().rendered_count; };
  EXPECT_EQ(measured(), 5u);
  state.borrow_mut()->scroll_anchor = ListOffset {20, px(0)};
  *height = 60;
  t.update([](window::Window& w, app::App&) { w.request_redraw(); });
  t.frame();
  // Rows 0..4 kept their sizes; the layout measured 20..24 at the last
  // height, the prepaint 20..22 at the new one.
  EXPECT_EQ(measured(), 10u);
  *width = 80;
  t.update([](window::Window& w, app::App&) { w.request_redraw(); });
  t.frame();
  // The new width discards all ten measurements, since a row's height may depend on its width, and
  // only the 60 / 20 = 3 rows in view are measured again.
  EXPECT_EQ(measured(), 3u);
}

TEST(ListElementTest, WheelEventsBeforeAFrameAddUpUntilTheDirectionTurns) {
  ListWindow l(std::vector<float>(100, 20), ListAlignment::Top, 1000);
  const float line = l.line_height().value;
  // Events dispatched in one update reach the same painted frame.
  auto two_events = [&](float a, float b) {
    l.t.update([&](window::Window& w, app::App& app) {
      for (float lines : {a, b}) {
        (void)w.dispatch_event(
            window::ScrollWheelEvent {{px(50), px(50)}, {window::ScrollDelta::Kind::Lines, 0, lines}, {}}, app);
      }
    });
  };
  two_events(-3, -3);
  // Both deltas count from the painted position, so two turns of three lines make six and neither
  // is lost.
  EXPECT_FLOAT_EQ(l.top().value, 6 * line);
  l.redraw();
  const float painted = l.top().value;
  two_events(-3, 1);  // the opposite sign replaces the sum
  // Only the last event counts, one line up from the painted top; a plain sum would have ended two
  // lines below it.
  EXPECT_FLOAT_EQ(l.top().value, painted - line);
}

// The same list takes all three values in turn, so a bad position left by one would carry into the
// next. The limit of 2000 is the content height, 100 rows of 20.
TEST(ListElementTest, NonFiniteWheelDeltasLeaveAValidPosition) {
  ListWindow l(std::vector<float>(100, 20), ListAlignment::Bottom);
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity()}) {
    l.wheel_lines(bad);
    l.redraw();
    const float top = l.top().value;
    EXPECT_TRUE(std::isfinite(top)) << bad;
    EXPECT_GE(top, 0.0f);
    EXPECT_LE(top, 2000.0f);
  }
}

TEST(ListElementTest, AMeasuredListNeverLaidOutMeasuresForTheOverdrawHeight) {
  auto rows = std::make_shared<Rows>(Rows {std::vector<float>(100, 20), {}, {}, {}, {}});
  ListState state(100, ListAlignment::Top, px(300));
  ViewWindow t([=](window::Window&, app::App&) {
    return components::list(state, [rows](std::size_t ix, window::Window&, app::App&) { return rows->render(ix); })
        .into_element();
  });
  // Unsized: the list measures rows for 300 px plus 300 of overdraw and
  // takes their height.
  std::string scene = t.frame();
  // 600 px hold rows 0 to 29, so the last one starts at 580 and a row at 600 would be one too
  // many.
  EXPECT_NE(scene.find("quad 0,580 100x20"), std::string::npos) << scene;
  EXPECT_EQ(scene.find("quad 0,600 100x20"), std::string::npos) << scene;
}

TEST(ListElementTest, ABottomListOfTenThousandRowsFollowsAStreamAndHoldsWhenScrolledUp) {
  ListWindow l(std::vector<float>(10000, 20), ListAlignment::Bottom, 100);
  EXPECT_TRUE(last_line(l.redraw()).ends_with(" quad 0,80 100x20"));
  // Five rows fill the view and five more the 100 px of overdraw, so the limit leaves room for two
  // extra requests, far from the total count.
  EXPECT_LE(l.rows->rendered.size(), 12u);  // only rows in and near view
  for (int i = 0; i < 5; ++i) {
    l.append(20);
    std::string scene = l.redraw();
    // An empty anchor means the list still follows its end; a stored one would hold the view while
    // new rows arrive below.
    EXPECT_FALSE(l.state.scroll_anchor());
    EXPECT_TRUE(last_line(scene).ends_with(" quad 0,80 100x20"));
    EXPECT_LE(l.rows->rendered.size(), 12u);
    EXPECT_NE(std::find(l.rows->rendered.begin(), l.rows->rendered.end(), 10000u + i), l.rows->rendered.end());
  }

  // Scrolling up stores an anchor, after which appended rows must not change the painted scene at
  // all.
  l.wheel_lines(20);
  std::string held = l.redraw();
  for (int i = 0; i < 5; ++i) {
    l.append(20);
    EXPECT_EQ(l.redraw(), held);
  }
}

TEST(ListElementTest, AFocusedRowScrolledOutOfViewIsStillRendered) {
  ListWindow l(std::vector<float>(100, 20), ListAlignment::Top);
  l.t.cx.update([&](app::App& app) { l.rows->focus = app.focus_handle(); });
  l.rows->focus_row = 2;
  l.t.update([&](window::Window& w, app::App& app) { w.focus(*l.rows->focus, app); });
  l.redraw();
  l.redraw();  // the row is known to hold the focus now
  // With no overdraw only rows 50 to 54 are in view, so row 2 can appear in the log only because
  // it holds the focus.
  l.state.borrow_mut()->scroll_anchor = ListOffset {50, px(0)};
  l.redraw();
  EXPECT_NE(std::find(l.rows->rendered.begin(), l.rows->rendered.end(), 2u), l.rows->rendered.end());
  std::optional<focus::FocusId> rendered_focus;
  l.t.update([&](window::Window& w, app::App&) { rendered_focus = w.rendered_frame().focus; });
  // The frame reports a focus only if the focused element took part in it, which is why the row is
  // kept while out of view.
  EXPECT_EQ(rendered_focus, l.rows->focus->id());
}

}  // namespace
}  // namespace loom::tests
