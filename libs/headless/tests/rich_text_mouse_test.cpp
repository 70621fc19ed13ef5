/*
 * Drives rich text with injected mouse events and checks the shared selection state, the link
 * requests, the redraw count and the focus that result. A test first measures caret positions with
 * caret_xs(), then puts the rich text up with show(), then presses, moves or releases at those
 * positions. The order matters because both helpers replace the window's root, so measuring later
 * would take the tested element off the screen. Raw press, move and release calls are followed by
 * a frame() before the results are read, while click() draws its own.
 */
#include <gtest/gtest.h>

#include "headless/actions.h"
#include "headless/components/rich_text/rich_text/rich_text.h"
#include "loom/text/span.h"
#include "rich_text_window.h"

namespace headless::tests {
namespace {

namespace rt = components::rich_text::rich_text;
using loom::element::ElementId;

constexpr float kLine = 26;  // 16 px text on 1.618 lines
using Range = std::pair<std::size_t, std::size_t>;

class RichTextMouseTest : public ::testing::Test {
 protected:
  // The window x of each byte's caret in `text` laid out alone on a line.
  std::vector<float> caret_xs(std::string_view text) {
    // The drawn span fills this cell, so carets can be read only after draw() has run its frame.
    // Only the first line box is read, so the text has to fit on one line of the 400 px column.
    // The result has size() + 1 entries, the last being the text's full width.
    auto cell = loom::text::new_span_layout();
    xstd::SharedString shared {std::string(text)};
    window.draw([=](loom::window::Window&, loom::app::App&) {
      return column(400, loom::text::Span(shared).layout(cell).into_element());
    });
    std::vector<float> xs;
    for (std::size_t i = 0; i <= text.size(); ++i) xs.push_back(cell->line_boxes.at(0).state->line.x_for_utf8_ix(i).value);
    return xs;
  }
  void show(std::string_view source, rt::LinkClick on_click = {}, bool selectable = true) {
    xstd::SharedString text {std::string(source)};
    // The root is kept and run again on later redraws, so everything is captured by value. Copying
    // the selection pointer lets the element and the test work on one state.
    window.draw([=, selection = selection](loom::window::Window&, loom::app::App&) {
      return column(400, rt::RichText(ElementId::name("message"), text)
                             .text_selection(selection)
                             .on_link_click(on_click)
                             .selectable(selectable)
                             .into_element());
    });
  }
  std::pair<std::size_t, std::size_t> selected() const {
    // A pair no test expects: none of the texts here reaches byte 99.
    if (!selection->range) return {99, 99};
    return {selection->range->start.utf8_ix, selection->range->end.utf8_ix};
  }

  RichTextWindow window;
  std::shared_ptr<rt::TextSelectionState> selection = std::make_shared<rt::TextSelectionState>();
};

TEST_F(RichTextMouseTest, ADragSelectsFromItsAnchorAndSwapsEndsWhenItMovesBackOverIt) {
  auto x = caret_xs("Hello world, again");
  show("Hello world, again");
  // One pixel right of a caret lands inside the glyph that starts there, so this press resolves to
  // byte 2.
  window.press(x[2] + 1, 10);
  window.frame();
  EXPECT_EQ(selected(), Range(2, 2));
  EXPECT_TRUE(selection->selecting);
  window.move_to(x[8] + 1, 12);
  window.frame();
  EXPECT_EQ(selected(), Range(2, 8));
  EXPECT_FALSE(selection->reversed);
  EXPECT_EQ(selection->range->end.x, x[8]);
  EXPECT_EQ(selection->range->end.height, kLine);
  // The next frame asks for the strip around the head to be visible.
  window.update([&](loom::window::Window& w, loom::app::App&) {
    // The strip is 2 px wide, centred on the head's caret, and reaches three lines either way from
    // the top of its line: from -78 to 78, 156 px in all.
    auto strip = w.take_autoscroll();
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->origin.x.value, x[8] - 1);
    EXPECT_EQ(strip->origin.y.value, -3 * kLine);
    EXPECT_EQ(strip->size.width.value, 2.0f);
    EXPECT_EQ(strip->size.height.value, 6 * kLine);
  });
  window.move_to(x[1] + 1, 12);  // back over the anchor
  window.frame();
  // The range stays ordered with start before end. The anchor at 2 is now the end, and only the
  // reversed flag tells that the head is at the start.
  EXPECT_EQ(selected(), Range(1, 2));
  EXPECT_TRUE(selection->reversed);
  window.move_to(x[5] + 1, 12);
  window.release(x[5] + 1, 12);
  window.frame();
  EXPECT_EQ(selected(), Range(2, 5));
  EXPECT_FALSE(selection->reversed);
  EXPECT_FALSE(selection->selecting);
  // Moving after the release changes nothing.
  window.move_to(x[10] + 1, 12);
  window.frame();
  EXPECT_EQ(selected(), Range(2, 5));
  // The selection is painted under the text, one row.
  ASSERT_EQ(selection->selection_rows.size(), 1u);
  EXPECT_EQ(selection->selection_rows[0].left, x[2]);
  EXPECT_EQ(selection->selection_rows[0].width, x[5] - x[2]);
}

TEST_F(RichTextMouseTest, DoubleAndTripleClicksSelectWordsAndLines) {
  auto x = caret_xs("Hello world, again");
  show("Hello world, again\n\nnext");
  window.click(x[7] + 1, 10, 2);  // "world," with its comma
  // Ranges are half-open bytes: "world," fills 6 to 11, so the end is 12, where the space stands.
  EXPECT_EQ(selected(), Range(6, 12));
  window.click(x[15] + 1, 10, 2);  // the last word of the text: to its end
  EXPECT_EQ(selected(), Range(13, 18));
  // The paragraphs are one byte apart in the rich text, so "next" starts at 18 + 1 = 19. The x was
  // measured on the first line and need only fall within this shorter word.
  window.click(x[3] + 1, kLine + 10, 2);  // "next", the last text
  EXPECT_EQ(selected(), Range(19, 23));
  window.click(x[3] + 1, 10, 3);  // the source line
  EXPECT_EQ(selected(), Range(0, 18));
  window.click(x[3] + 1, 10, 1);  // a single click: a caret
  EXPECT_EQ(selected(), Range(3, 3));
}

TEST_F(RichTextMouseTest, ATaskMarkerAndAFormulaTakeRoomButNoPositions) {
  // Rich text "Done  now": the task marker stands before it (after the
  // list's 1 rem bullet box), the formula between its two spaces.
  auto x = caret_xs("Done  now");
  // The last caret of a measured string is its width, which gives the room taken by the marker and
  // by the formula.
  const float start = 16 + caret_xs("\u2611 ").back(), formula = caret_xs("x^2").back();
  show("- [x] Done $x^2$ now");
  // Byte 7 lies after the formula, so the formula's width is added to its caret; byte 2 below lies
  // before it and needs only the start offset.
  window.click(start + x[7] + formula + 1, 10, 2);  // "now"
  EXPECT_EQ(selected(), Range(6, 9));
  window.click(start + x[2] + 1, 10, 2);  // "Done", the formula left out
  EXPECT_EQ(selected(), Range(0, 4));
}

TEST_F(RichTextMouseTest, ATripleClickInATableCellSelectsThatCell) {
  // Rich text "NameAgeAda36": no separators inside a table.
  show("| Name | Age |\n|---|---|\n| Ada | 36 |\n");
  // The body row's first cell, then its second.
  window.click(5, kLine + 10, 3);
  // "Name" takes bytes 0 to 4 and "Age" 4 to 7, so "Ada" is 7 to 10.
  EXPECT_EQ(selected(), Range(7, 10));
  // Just past the middle of the 400 px column and in the top row, so this hits "Age".
  window.click(205, 10, 3);
  EXPECT_EQ(selected(), Range(4, 7));
}

TEST_F(RichTextMouseTest, APressOutsideClearsTheSelectionAndTheRightButtonSelectsAsTheLeft) {
  auto x = caret_xs("Hello world");
  show("Hello world");
  window.press(x[6] + 1, 10, 2, loom::window::MouseButton::Right);
  window.release(x[6] + 1, 10, 2);
  window.frame();
  EXPECT_EQ(selected(), Range(6, 11));
  window.click(300, 300);  // below the element, inside the window
  EXPECT_FALSE(selection->range.has_value());
}

TEST_F(RichTextMouseTest, AnUnselectableTextIgnoresPressesButStillOpensLinks) {
  auto x = caret_xs("Go https://example.com");
  // The empty callback leaves links to the platform, where the request can be counted.
  show("Go https://example.com", {}, false);
  window.click(x[1] + 1, 10, 2);
  EXPECT_FALSE(selection->range.has_value());
  window.click(x[8] + 1, 10);
  ASSERT_EQ(window.platform().shell_requests().size(), 1u);
}

TEST_F(RichTextMouseTest, ALinkOpensOnlyWhenPressAndReleaseHitTheSameLink) {
  auto x = caret_xs("See https://example.com/a or https://example.org");
  show("See https://example.com/a or https://example.org");
  using Request = loom_testing::TestPlatform::ShellRequest;
  window.click(x[8] + 1, 10);
  EXPECT_EQ(window.platform().shell_requests(),
            (std::vector<Request> {{Request::Kind::OpenUrl, "https://example.com/a"}}));
  // Pressed on one link, released on plain text or on another link: nothing.
  window.press(x[8] + 1, 10);
  window.release(x[1] + 1, 10);
  window.frame();
  window.press(x[8] + 1, 10);
  // Byte 32 is inside the second link, which starts at byte 29.
  window.release(x[32] + 1, 10);
  window.frame();
  EXPECT_EQ(window.platform().shell_requests().size(), 1u);
}

TEST_F(RichTextMouseTest, ALinkCallbackTakesTheClickInsteadOfThePlatform) {
  auto x = caret_xs("Mail ada@example.com");
  // Shared, because the callback is copied into the root and must write where the test reads.
  auto clicked = std::make_shared<std::vector<std::string>>();
  show("Mail ada@example.com", [clicked](const xstd::SharedString& url, loom::window::Window&, loom::app::App&) {
    clicked->emplace_back(url.view());
  });
  window.click(x[9] + 1, 10);
  // The callback gets the bare address, with no scheme in front.
  EXPECT_EQ(*clicked, (std::vector<std::string> {"ada@example.com"}));
  EXPECT_TRUE(window.platform().shell_requests().empty());
}

TEST_F(RichTextMouseTest, HoverRedrawsOnlyWhenTheLinkUnderThePointerChanges) {
  auto x = caret_xs("Plain text https://example.com");
  show("Plain text https://example.com");
  window.move_to(x[1] + 1, 10);
  window.frame();
  // Counted after the first move has been drawn, so a redraw caused by the pointer's arrival stays
  // out of the comparison.
  const int before = *window.renders;
  window.move_to(x[3] + 1, 10);  // within plain text
  window.frame();
  EXPECT_EQ(*window.renders, before);
  window.move_to(x[14] + 1, 10);  // onto the link
  window.frame();
  EXPECT_EQ(*window.renders, before + 1);
  window.move_to(x[18] + 1, 10);  // within the link
  window.frame();
  EXPECT_EQ(*window.renders, before + 1);
  window.move_to(x[2] + 1, 10);  // off it
  window.frame();
  EXPECT_EQ(*window.renders, before + 2);
}

TEST_F(RichTextMouseTest, APressTakesTheFocusFromAnEnclosingFocusableBox) {
  std::optional<loom::focus::FocusHandle> outer;
  window.cx.update([&](loom::app::App& app) { outer = app.focus_handle(); });
  xstd::SharedString text {"Hello world"};
  window.draw([=, selection = selection](loom::window::Window&, loom::app::App&) {
    return loom::components::div()
        .track_focus(*outer)
        .child(column(400, rt::RichText(ElementId::name("message"), text).text_selection(selection).into_element()))
        .into_element();
  });
  window.click(5, 10);
  // Both start at the opposite of what is expected, so the checks can't pass unless the update
  // sets them.
  bool outer_focused = true, in_context = false;
  window.update([&](loom::window::Window& w, loom::app::App&) {
    outer_focused = w.is_focused(*outer);
    for (const auto& context : w.context_stack_for_focus()) in_context |= context.contains("RichText");
  });
  EXPECT_FALSE(outer_focused);
  EXPECT_TRUE(in_context);
}

}  // namespace
}  // namespace headless::tests
