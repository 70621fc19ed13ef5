/*
 * Draws element trees in a ViewWindow and checks drag-over styles, modifier listeners, bounds
 * lists and scroll anchors. A test builds a tree, draws a frame, sends input or changes state, and
 * draws again where the result depends on it. Results are read from the scene's quads, the
 * rendered frame's lists, or cells shared with the render callback. State that must outlive a
 * frame is kept outside the callback, in shared pointers or handles.
 */
#include <gtest/gtest.h>

#include "view_fixture.h"

namespace loom::tests {

using element::ElementId;
using geometry::px;
using style::StyleRefinement;

namespace {
struct Card {
  std::string label;
  float lightness;
};
// No test drags this type, so the 0.2 style that badge() gives it must not show up.
struct Other {};

void flex_row(StyleRefinement& s) { s.display = style::Display::Flex; }

// Starts a drag of `value` from the source at (5, 5).
void drag_from_source(ViewWindow& t) {
  // The frame comes first so that the source is laid out when the press lands. Moving from x 5 to
  // 10 with the button down turns the press into a drag, still inside the 20 by 20 source.
  t.frame();
  t.move_to(5, 5);
  t.press(5, 5);
  t.move_to(10, 5);
}

std::shared_ptr<bool> accept_cell() { return std::make_shared<bool>(true); }

element::AnyElement div_column(components::Div first, components::Div second) {
  return components::div()
      .style([](StyleRefinement& s) {
        s.display = style::Display::Flex;
        s.flex_direction = style::FlexDirection::Column;
      })
      .child(std::move(first).into_element())
      .child(std::move(second).into_element())
      .into_element();
}

auto ignore_drop() {
  return [](const Card&, window::Window&, app::App&) {};
}

components::Div source_of(Card card) {
  // The dragged view is empty and adds no quad to the scene; the tests rely on that when they read
  // quads by index or compare the list.
  return swatch(20, 20).with_id(ElementId::name("source")).on_drag(card, [](geometry::Point<geometry::Pixels>, window::Window&, app::App&) -> window::ViewBuilder {
    return [](window::Window&, app::App&) { return components::empty(); };
  });
}
}  // namespace

// Takes the zone's style while a Card is dragged over the zone, when its
// can_drop accepts.
element::AnyElement badge(std::shared_ptr<bool> accept) {
  auto b = swatch(20, 20, gray(0.5f))
               .with_id(ElementId::name("badge"))
               .on_drop<Card>(ignore_drop())
               .group_drag_over<Card>("zone", [](StyleRefinement& s) { s.background = style::Background::solid(gray(0.1f)); })
               .group_drag_over<Other>("zone", [](StyleRefinement& s) { s.background = style::Background::solid(gray(0.2f)); });
  // Reads the shared cell at the time of the call, so a test can change the answer between frames.
  b.interactivity.can_drop = [accept](const window::AnyDrag&, window::Window&, app::App&) { return *accept; };
  return std::move(b).into_element();
}

// The source takes y 0 to 20 and the zone y 20 to 60, with the badge at x 0 to 20 and the target
// at x 20 to 40. So (90, 30) hits the zone alone, while (25, 25) hits the target and is still over
// the zone, whose group style must stay on.
TEST(DragOverStyles, AGroupStyleAppliesWhileTheDragIsOverTheGroupAndTheValueStyleIsBuiltFromTheValue) {
  auto accept = accept_cell();
  ViewWindow t([accept](window::Window&, app::App&) {
    auto zone = swatch(100, 40, gray(0.5f))
                    .with_id(ElementId::name("zone"))
                    .group("zone")
                    .style(flex_row)
                    .child(badge(accept))
                    .child(swatch(20, 20, gray(0.5f))
                               .with_id(ElementId::name("target"))
                               .on_drop<Card>(ignore_drop())
                               .drag_over_value<Card>([](const Card& c, window::Window&, app::App&) {
                                 StyleRefinement s;
                                 s.background = style::Background::solid(gray(c.lightness));
                                 return s;
                               })
                               .into_element());
    return div_column(source_of(Card {"c", 0.7f}), std::move(zone));
  });
  auto colors = [&] {
    t.frame();
    const auto& quads = t.platform_window().last_scene().quads();
    std::vector<float> out;
    // Quad 0 is the source; the rest follow in paint order as zone, badge, target.
    for (std::size_t i = 1; i < quads.size(); ++i) out.push_back(quads[i].fill.color.l);
    return out;
  };
  drag_from_source(t);
  EXPECT_EQ(colors(), (std::vector<float> {0.5f, 0.5f, 0.5f})) << "the drag is over the source";
  t.move_to(90, 30);  // over the zone, away from both children
  EXPECT_EQ(colors(), (std::vector<float> {0.5f, 0.1f, 0.5f}));
  t.move_to(25, 25);  // over the target inside the zone
  EXPECT_EQ(colors(), (std::vector<float> {0.5f, 0.1f, 0.7f}));
  *accept = false;  // the badge's can_drop now refuses: its group style goes
  // Flipping a plain bool tells the window nothing, so a redraw is requested. The target keeps 0.7
  // because the refusal is the badge's.
  t.update([](window::Window& w, app::App&) { w.request_redraw(); });
  EXPECT_EQ(colors(), (std::vector<float> {0.5f, 0.5f, 0.7f}));
}

// The target lies below the source, at y 20 to 40, so (10, 25) is over it and it is quad 1.
TEST(DragOverStyles, AValueStyleAppliesOnlyWhileItsCanDropAccepts) {
  auto accept = accept_cell();
  ViewWindow t([accept](window::Window&, app::App&) {
    auto target = swatch(40, 20, gray(0.5f)).with_id(ElementId::name("target")).on_drop<Card>(ignore_drop()).drag_over<Card>([](StyleRefinement& s) {
      s.background = style::Background::solid(gray(0.9f));
    });
    target.interactivity.can_drop = [accept](const window::AnyDrag&, window::Window&, app::App&) { return *accept; };
    return div_column(source_of(Card {"c", 0.3f}), std::move(target));
  });
  drag_from_source(t);
  t.move_to(10, 25);
  t.frame();
  EXPECT_EQ(t.platform_window().last_scene().quads().at(1).fill.color.l, 0.9f);
  *accept = false;
  t.update([](window::Window& w, app::App&) { w.request_redraw(); });
  t.frame();
  EXPECT_EQ(t.platform_window().last_scene().quads().at(1).fill.color.l, 0.5f);
}

TEST(ModifiersListeners, TheFocusedPathReceivesModifierChangesAndOthersDoNot) {
  auto log = std::make_shared<std::vector<std::string>>();
  std::optional<focus::FocusHandle> focus;
  ViewWindow t;
  // The focus handle has to come from the app, so the root that uses it is assigned after this
  // update.
  t.cx.update([&](app::App& app) { focus = app.focus_handle(); });
  *t.root = [log, &focus](window::Window&, app::App&) {
    auto listener = [log](std::string name) {
      return [log, name](const window::ModifiersChangedEvent& e, window::Window&, app::App&) {
        log->push_back(name + (e.modifiers.shift ? " shift" : " none"));
      };
    };
    return swatch(100, 100)
        .on_modifiers_changed(listener("outer"))
        .child(swatch(10, 10).track_focus(*focus).on_modifiers_changed(listener("inner")).into_element())
        .child(swatch(10, 10).on_modifiers_changed(listener("sibling")).into_element())
        .into_element();
  };
  t.frame();
  t.update([&](window::Window& w, app::App& app) { w.focus(*focus, app); });
  t.frame();
  keyboard::Modifiers shift;
  shift.shift = true;
  // Shift goes down, then up. Both changes reach the focused element first and its parent second;
  // the sibling is off that path and logs nothing.
  t.input(window::ModifiersChangedEvent {shift, false});
  t.input(window::ModifiersChangedEvent {{}, false});
  EXPECT_EQ(*log, (std::vector<std::string> {"inner shift", "outer shift", "inner none", "outer none"}));
}

TEST(BoundsLists, PaintAppendsInPaintOrderAndAHiddenElementStillRecords) {
  ViewWindow t([](window::Window&, app::App&) {
    // Rows 10, 20 and 5 high start at y 0, 10 and 30, so the hidden one keeps its space as well as
    // its entry.
    auto row = [](float h) { return swatch(30, h).bounds_list("rows"); };
    return components::div()
        .style([](StyleRefinement& s) {
          s.display = style::Display::Flex;
          s.flex_direction = style::FlexDirection::Column;
        })
        .child(row(10).into_element())
        .child(row(20).style([](StyleRefinement& s) { s.visibility = style::Visibility::Hidden; }).into_element())
        .child(row(5).into_element())
        .into_element();
  });
  t.frame();
  std::vector<std::string> seen;
  t.update([&](window::Window& w, app::App&) {
    for (const auto& b : w.rendered_frame().bounds_lists.at("rows")) {
      seen.push_back(std::to_string(int(b.origin.y.value)) + "+" + std::to_string(int(b.size.height.value)));
    }
  });
  EXPECT_EQ(seen, (std::vector<std::string> {"0+10", "10+20", "30+5"}));
  t.update([](window::Window& w, app::App&) { w.request_redraw(); });
  t.frame();
  // Still three entries and not six: the lists start afresh with a new frame.
  t.update([&](window::Window& w, app::App&) { EXPECT_EQ(w.rendered_frame().bounds_lists.at("rows").size(), 3u); });
}

TEST(ScrollAnchors, TheCellReceivesThePositionInTheScrolledContent) {
  components::ScrollHandle handle;
  auto anchor = std::make_shared<geometry::Point<geometry::Pixels>>();
  // The handle is captured by copy, yet the test reads the scrolled offset from its own copy, so
  // copies share one state.
  ViewWindow t([handle, anchor](window::Window&, app::App&) {
    auto list = components::div()
                    .with_id(ElementId::name("list"))
                    .track_scroll(handle)
                    .style([](StyleRefinement& s) {
                      s.display = style::Display::Flex;
                      s.flex_direction = style::FlexDirection::Column;
                      s.overflow.y = style::Overflow::Scroll;
                      s.size.width = geometry::Length(px(50));
                      s.size.height = geometry::Length(px(40));
                      s.padding.top = geometry::DefiniteLength(px(5));
                    });
    for (int i = 0; i < 5; ++i) {
      // Without this the rows could shrink to fit the 40 high list, leaving nothing to scroll and
      // moving the anchor.
      auto row = swatch(50, 20).style([](StyleRefinement& s) { s.flex_shrink = 0; });
      if (i == 3) row.interactivity.scroll_anchor = components::ScrollAnchor {handle, anchor};
      list.children.push_back(std::move(row).into_element());
    }
    return components::div().style([](StyleRefinement& s) { s.padding.left = geometry::DefiniteLength(px(7)); })
        .child(std::move(list).into_element())
        .into_element();
  });
  t.frame();
  // x is the outer padding of 7; y is the list's padding of 5 plus three rows of 20, which makes
  // 65.
  EXPECT_EQ(*anchor, (geometry::Point<geometry::Pixels> {px(7), px(65)}));
  // The content is 5 + 5 * 20 = 105 high in a 40 high list, so the full 30 fits in the scroll
  // range of 65.
  t.wheel(10, 10, 0, -30);
  t.frame();
  // Scrolling moves what is shown, not the anchor's place in the content.
  EXPECT_EQ(handle.state().offset->y.value, -30.0f);
  EXPECT_EQ(*anchor, (geometry::Point<geometry::Pixels> {px(7), px(65)}));
}

}  // namespace loom::tests
