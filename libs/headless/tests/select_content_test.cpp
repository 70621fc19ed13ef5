/*
 * Drives a select list through a simulated window and checks its highlight, choice, dismissal,
 * painting and layout. The fixture's build callback lays out a trigger and a popover root. A click
 * on the trigger runs the content builder, which turns the rows into list entries and keeps the
 * list state and content entity for the test. Tests then send keys and pointer events, and read
 * back the list state, the recorded choices, the focus or the painted quads. Nothing may read the
 * list state before open(), because the content builder is what assigns it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "headless/components/bounds_probe.h"
#include "headless/components/popover/popover_root.h"
#include "headless/components/select/select_content.h"
#include "overlay_fixture.h"
#include "xlog/xlog.h"

namespace headless::components::select {
namespace {

using loom::app::App;
using loom::element::ElementId;
using loom::geometry::px;
using loom::window::Window;
using popover::PopoverAnchor;
using popover::PopoverAnchorType;
using popover::PopoverRoot;
using tests::OverlayWindow;

// Log target under which the tests look for messages about moving the highlight and cancelling.
constexpr const char* kLike = "headless::components::select::select_content::select_content_like";

// Rows 20 px high; the trigger 100 × 20 at (10, 10), so the list starts at y = 35.
struct Row {
  // Item is the default kind, so a plain Row {} is a selectable row with a callback.
  enum { Item, Disabled, Separator } kind { Item };
  bool with_callback { true };
};

// One window with a select in it. The build callback and the row callbacks capture this, so the
// object must stay where it was constructed.
struct SelectWindow {
  OverlayWindow w;
  std::vector<Row> rows;
  std::optional<std::size_t> selected;
  std::vector<std::size_t> chosen;
  std::optional<loom::entity::Entity<SelectContent>> content;
  SelectListStateRc list;
  loom::focus::FocusHandle outside;

  explicit SelectWindow(std::vector<Row> r, float height = 600) : w(800, height), rows(std::move(r)) {
    // The handle has to exist before the first build, because scene() attaches it to the "outside"
    // swatch.
    outside = w.with_app([](App& app) { return app.focus_handle(); });
    *w.build = [this](Window&, App&) { return scene(); };
    w.redraw();
    // Focus starts outside the select, which gives the closing tests a known place for it to
    // return to.
    w.t.update([&](Window& win, App& app) { win.focus(outside, app); });
    w.frame();
  }

  // The trigger covers y 10 to 30 and the content hangs from its bottom-left corner. The list's
  // start at y = 35 therefore leaves 5 px below the trigger.
  loom::element::AnyElement scene() {
    PopoverRoot<SelectContent> root(ElementId::name("select"));
    root.style.position = loom::style::Position::Absolute;
    root.style.inset.left = loom::geometry::Length(px(10));
    root.style.inset.top = loom::geometry::Length(px(10));
    PopoverAnchor a;
    a.popover_anchor_type = PopoverAnchorType::Component;
    a.component_corner = loom::geometry::Corner::BottomLeft;
    root.anchor = a;
    root.trigger = popover::div_trigger<SelectContent>(loom::tests::swatch(100, 20).with_id(ElementId::name("trigger")));
    root.content_builder = popover::make_content_builder<SelectContent>(
        [this](Window&, App& app) -> std::optional<loom::entity::Entity<SelectContent>> {
          list = select_content::new_list_state();
          {
            // The inner block ends this mutable borrow before the list is passed on to new_entity.
            auto l = list->borrow_mut();
            l->selected_index = selected;
            for (std::size_t k = 0; k < rows.size(); ++k) {
              if (rows[k].kind == Row::Separator) {
                l->entries.push_back(SelectEntry::separator());
                continue;
              }
              SelectItem item;
              // The index is the position in rows, with separators and disabled rows counted. In
              // {Separator, Disabled, Item, Item} the first selectable item has index 2.
              item.index = k;
              item.disabled = rows[k].kind == Row::Disabled;
              item.base_style.size.width = loom::geometry::Length(px(100));
              item.base_style.size.height = loom::geometry::Length(px(20));
              // The selected style (0.9) and the focused style (0.2) use different greys, so
              // row_fill can tell from the painted colour which one won.
              item.selected_style.emplace().push_back(loom::style::modifier([](loom::style::StyleRefinement r) {
                r.background = loom::style::Background::solid(loom::tests::gray(0.9f));
                return r;
              }));
              item.focused_style.emplace().push_back(loom::style::modifier([](loom::style::StyleRefinement r) {
                r.background = loom::style::Background::solid(loom::tests::gray(0.2f));
                return r;
              }));
              // Without a callback on_click stays unset, which lets a test check that such a row
              // still closes the list.
              if (rows[k].with_callback) {
                item.on_click = std::make_shared<const std::function<void(const loom::components::ClickEvent&, Window&, App&)>>(
                    [this, k](const loom::components::ClickEvent&, Window&, App&) { chosen.push_back(k); });
              }
              l->entries.push_back(SelectEntry::of_item(std::move(item)));
            }
          }
          // Kept so that tests can call the select_content_like functions on the entity directly.
          content = SelectContent::new_entity(list, popover::new_popover_content(app), app);
          return content;
        });
    return loom::components::div()
        .child(loom::tests::swatch(5, 5).with_id(ElementId::name("outside")).track_focus(outside).into_element())
        .child(std::move(root).into_element())
        .into_element();
  }

  // The point (50, 20) lies inside the trigger, which spans x 10 to 110 and y 10 to 30. The extra
  // frame draws the opened list before the test goes on.
  void open() {
    w.click(50, 20);
    w.frame();
  }
  std::optional<std::size_t> focused_index() { return list->get().focused_index; }
  // Writes the state directly, with no key or pointer event and no check that the index names an
  // entry.
  void set_focused(std::optional<std::size_t> i) {
    list->borrow_mut()->focused_index = i;
  }
  // The centre of row k of the open list (a separator row is 0 px high).
  float row_y(std::size_t k) {
    // For {Item, Disabled, Item}, row 2 gives 35 + 20 + 20 + 10 = 85.
    float y = 35;
    for (std::size_t i = 0; i < k; ++i) y += rows[i].kind == Row::Separator ? 0 : 20;
    return y + 10;
  }
};

TEST(SelectContentTest, TheDefaultBindingsMoveTheHighlightWithoutWrapping) {
  SelectWindow s({{Row::Separator}, {Row::Disabled}, {Row::Item}, {Row::Item}});
  s.open();
  ASSERT_EQ(s.w.overlay_count(), 1u);
  // With nothing highlighted, down searches from the top: separator 0 and disabled row 1 are
  // passed over and item 2 is taken.
  s.w.key("down");
  EXPECT_EQ(s.focused_index(), 2u);
  s.w.key("up");  // the disabled row and the separator are skipped; no wrap
  EXPECT_EQ(s.focused_index(), 2u);
  s.w.key("down");
  EXPECT_EQ(s.focused_index(), 3u);
  // The capture starts after the earlier moves, so the messages found below come from the last
  // press alone, made on the final row.
  xlog::ScopedCapture capture;
  s.w.key("down");
  EXPECT_EQ(s.focused_index(), 3u);
  EXPECT_TRUE(capture.contains(kLike, "focused_ix=Some(3)"));
  EXPECT_TRUE(capture.contains(kLike, "next_focused_ix=None"));
}

// The last entry, 2, is disabled, so searching from the end must settle on 1.
TEST(SelectContentTest, UpWithNothingHighlightedGoesToTheLastSelectableRow) {
  SelectWindow s({{Row::Item}, {Row::Item}, {Row::Disabled}});
  s.open();
  s.w.key("up");
  EXPECT_EQ(s.focused_index(), 1u);
}

TEST(SelectContentTest, AListOfSeparatorsClearsOnFirstAndKeepsOnLast) {
  // Two one-element braces could also be taken for the constructor's own pair of rows and height,
  // so the vector type is spelled out.
  SelectWindow s(std::vector<Row> {{Row::Separator}, {Row::Separator}});
  s.open();
  // The list has two entries, so 7 cannot be the result of a search. Seeing it afterwards proves
  // that select_last left the state alone.
  s.set_focused(7);
  auto weak = s.content->downgrade();
  s.w.with_app([&](App& app) { select_content_like::select_last(weak, app); });
  EXPECT_EQ(s.focused_index(), 7u);
  s.w.with_app([&](App& app) { select_content_like::select_first(weak, app); });
  EXPECT_EQ(s.focused_index(), std::nullopt);
}

// Row 2 is highlighted before the pointer crosses disabled row 1, so the test can tell "keeps the
// old highlight" from "clears it".
TEST(SelectContentTest, TheHighlightFollowsThePointerButNotOntoDisabledRows) {
  SelectWindow s({{Row::Item}, {Row::Disabled}, {Row::Item}});
  s.open();
  s.w.t.move_to(50, s.row_y(2));
  EXPECT_EQ(s.focused_index(), 2u);
  s.w.t.move_to(50, s.row_y(1));
  EXPECT_EQ(s.focused_index(), 2u);
  s.w.t.move_to(50, s.row_y(0));
  EXPECT_EQ(s.focused_index(), 0u);
}

TEST(SelectContentTest, AChoiceRunsTheCallbackClosesAndGivesTheFocusBack) {
  SelectWindow s({{Row::Item}, {Row::Item, false}});
  s.open();
  // Opening must have moved the focus away, otherwise the check that it returns would prove
  // nothing.
  EXPECT_NE(s.w.focused(), s.outside.id());
  s.w.click(50, s.row_y(0));
  s.w.frame();
  EXPECT_EQ(s.chosen, std::vector<std::size_t> {0});
  EXPECT_EQ(s.w.overlay_count(), 0u);
  EXPECT_EQ(s.w.focused(), s.outside.id());
  // A row without a callback closes as well.
  s.open();
  s.w.click(50, s.row_y(1));
  s.w.frame();
  EXPECT_EQ(s.w.overlay_count(), 0u);
  // The count is still 1 from the first choice: the second click closed the list without recording
  // anything.
  EXPECT_EQ(s.chosen.size(), 1u);
}

TEST(SelectContentTest, EscapeCancelsAndAClickOnADisabledRowDoesNothing) {
  SelectWindow s(std::vector<Row> {{Row::Disabled}, {Row::Item}});
  s.open();
  s.w.click(50, s.row_y(0));
  EXPECT_TRUE(s.chosen.empty());
  // The overlay is still there, so a click on a disabled row neither chooses nor dismisses.
  EXPECT_EQ(s.w.overlay_count(), 1u);
  xlog::ScopedCapture capture;
  s.w.key("escape");
  s.w.frame();
  EXPECT_EQ(s.w.overlay_count(), 0u);
  EXPECT_TRUE(capture.contains(kLike, "cancel"));
  EXPECT_TRUE(capture.contains("headless::components::select::select_content::select_content",
                               "notify dismiss completed event"));
  EXPECT_EQ(s.w.focused(), s.outside.id());
}

// The grey of the quad painted at the row's top-left corner, if any.
std::optional<float> row_fill(SelectWindow& s, std::size_t k) {
  // A row's top is its centre less 10, and its left edge is the trigger's x of 10. The coordinates
  // are whole numbers, so exact comparison works. A row without a background matches no quad, and
  // the result is nullopt.
  for (const auto& q : s.w.t.platform_window().last_scene().quads()) {
    if (q.bounds.origin.x.value == 10 && q.bounds.origin.y.value == s.row_y(k) - 10 && q.bounds.size.height.value == 20) {
      return q.fill.color.l;
    }
  }
  return std::nullopt;
}

TEST(SelectContentTest, TheSelectedAndTheHighlightedRowTakeTheirStyles) {
  SelectWindow s({{Row::Item}, {Row::Item}, {Row::Item}});
  // Has to be set before open(), because the content builder copies it into the list state.
  s.selected = 1;
  s.open();
  EXPECT_EQ(row_fill(s, 0), std::nullopt);
  EXPECT_EQ(row_fill(s, 1), 0.9f);
  s.w.key("down");
  // Row 0 is highlighted but not selected, so only the focused grey applies.
  EXPECT_EQ(row_fill(s, 0), 0.2f);
  s.w.key("down");
  // Highlighted and selected: the selected style is applied last.
  EXPECT_EQ(row_fill(s, 1), 0.9f);
  EXPECT_EQ(row_fill(s, 0), std::nullopt);
}

TEST(SelectContentTest, SectionsComeFirstAndCustomRowsAreBuiltFromTheListState) {
  SelectWindow s(std::vector<Row> {{Row::Item}, {Row::Item}});
  s.open();
  std::optional<loom::geometry::Bounds<loom::geometry::Pixels>> section, custom;
  const SelectListState* seen_state = nullptr;
  {
    auto l = s.list->borrow_mut();
    // The section is 30 px high and carries a probe that reports its painted bounds to the test.
    l->sections = std::make_shared<const std::function<std::vector<loom::components::Div>(const SelectListStateRc&, Window&, App&)>>(
        [&](const SelectListStateRc&, Window&, App&) {
          std::vector<loom::components::Div> out;
          out.push_back(loom::tests::swatch(100, 30).child(
              BoundsProbe::over_parent([&](const auto& b, Window&, App&) { section = b; }).into_element()));
          return out;
        });
    l->entries.push_back(SelectEntry::of_custom(
        std::make_shared<const std::function<loom::element::AnyElement(const SelectListStateRc&, Window&, App&)>>(
            [&](const SelectListStateRc& list, Window&, App&) {
              // The custom row borrows the state mutably while it is being built, so it relies on
              // its caller holding no borrow at that moment.
              seen_state = &*list->borrow_mut();
              return loom::tests::swatch(100, 10)
                  .child(BoundsProbe::over_parent([&](const auto& b, Window&, App&) { custom = b; }).into_element())
                  .into_element();
            })));
  }
  // The entries were changed behind the window's back, so a redraw is requested before the probes
  // are read.
  s.w.redraw();
  s.w.frame();
  ASSERT_TRUE(section && custom);
  EXPECT_FLOAT_EQ(section->origin.y.value, 35);
  // The list starts at 35, the section takes 30 and the two 20 px items take 40, which puts the
  // custom row at 105.
  EXPECT_FLOAT_EQ(custom->origin.y.value, 35 + 30 + 40);
  EXPECT_NE(seen_state, nullptr);
  // A custom row is not selectable: down stops on the last item.
  s.w.key("up");
  EXPECT_EQ(s.focused_index(), 1u);
}

TEST(SelectContentTest, InAWindow400PxHighTheListIsAtMost300PxHighAndScrolls) {
  // Forty rows of 20 px need 800 px, far more than the 300 px cap, so there must be a positive
  // scroll range.
  SelectWindow s(std::vector<Row>(40, Row {}), 400);
  s.open();
  const auto handle = s.list->get().scroll_handle;
  EXPECT_LE(handle.bounds().size.height.value, 300.0f);
  EXPECT_GT(handle.bounds().size.height.value, 0.0f);
  EXPECT_GT(handle.max_offset().height.value, 0.0f);
}

}  // namespace
}  // namespace headless::components::select
