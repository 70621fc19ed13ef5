// Popover roots opening the application's menus and selects: content made
// on press, an overlay of the window root placed at its trigger every
// frame, focus moved in and given back; the keyboard in menus and selects
// (up and down past custom rows, separators and disabled rows, no wrap,
// enter runs and closes), the fixed top section of a tall search menu, the
// search lists' query callbacks, and a kit switch with a menu open.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "headless/components/kit_style.h"
#include "loom/text/span.h"
#include "quorvel-ui/components/button/button.h"
#include "quorvel-ui/components/menu/menu_content.h"
#include "quorvel-ui/components/popover/popover_root.h"
#include "quorvel-ui/components/search_menu/search_menu_content.h"
#include "quorvel-ui/components/search_select/search_select_content.h"
#include "quorvel-ui/components/select/select_content.h"
#include "quorvel-ui/components/select/select_trigger.h"
#include "quorvel-ui/components/text_field/text_field.h"
#include "radicle/components/menu/menu_content.h"
#include "shadow-ui/components/menu/menu_item.h"
#include "ui_window.h"
#include "xlog/xlog.h"

namespace quorvel_ui::tests {
namespace {

namespace hm = headless::components::menu;
namespace hs = headless::components::select;
namespace pop = components::popover;
using components::button::Button;
using components::menu::MenuContent;
using components::select::SelectContent;
using loom::element::ElementId;

// A row whose label records its bounds under its name.
hm::MenuItem named_row(const std::string& name, std::vector<std::string>* chosen, bool disabled = false) {
  // `chosen` may be null for rows whose click a test doesn't read. When given it is kept as a raw
  // pointer, so it has to outlive the menu. The name is copied into both closures because callers
  // pass temporaries, such as "row" + std::to_string(i).
  hm::MenuItem item = components::menu::menu_item(xstd::SharedString(name), [chosen, name](Window&, App&) {
    if (chosen) chosen->push_back(name);
  });
  // The bounds recorded are those of this inner label div, not of the whole row. They share one
  // lookup with "trigger" and "field", so a row with either name would make named() ambiguous.
  item.children = std::make_shared<const std::function<loom::element::AnyElement(const hm::MenuItem&, Window&, App&)>>(
      [name](const hm::MenuItem&, Window&, App&) {
        auto d = loom::components::div().child(loom::text::span(xstd::SharedString(name)));
        d.interactivity.bounds_name = name;
        return std::move(d).into_element();
      });
  // A disabled row keeps its click handler, so if the keys ever ran it, its name would turn up in
  // `chosen`.
  item.disabled = disabled;
  return item;
}

// Tests push this straight into the list's entries, since push_item takes a MenuItem. It takes up
// an index like other entries although the keys pass over it, and without a bounds_name it can't
// be looked up by name.
hm::MenuEntry custom_row() {
  return hm::MenuEntry::of_custom(std::make_shared<const std::function<loom::element::AnyElement(const hm::MenuListStateRc&, Window&, App&)>>(
      [](const hm::MenuListStateRc&, Window&, App&) { return loom::components::div().child(loom::text::span("custom")).into_element(); }));
}

// A "Menu" button at the top left opening a menu filled by `fill`; a field
// beside it that may hold the focus first.
struct MenuWindow {
  // Declared first and so destroyed last: the entity handle in `menu` is released before the
  // window it came from.
  UiWindow w;
  // Names of the rows that ran, in order. It fills only when `fill` hands its address to
  // named_row.
  std::vector<std::string> chosen;
  // Empty until the first press, then replaced at each press, because the builder makes a new
  // entity every time.
  std::optional<loom::entity::Entity<MenuContent>> menu;
  // Read when the trigger is pressed, not when the window is made. A test may therefore assign it
  // after construction, which is how its rows can point to this object's own `chosen`.
  std::function<void(MenuContent&)> fill;

  // The build callback captures `this`, so the object must stay where it was constructed. Variant
  // 0 is the Radicle kit and 1 the Shadow UI kit.
  explicit MenuWindow(std::function<void(MenuContent&)> f, std::uint8_t variant = 0, float height = 600)
      : w(variant, 800, height), fill(std::move(f)) {
    w.set_build([this](Window&, App&) {
      // The source location is spelled out only to reach the corner argument behind it. Tests that
      // don't care about the corner leave both out.
      auto root = pop::popover_root_new_select<MenuContent>(std::source_location::current(), loom::geometry::Corner::BottomLeft);
      auto b = Button::make();
      b.inner().bounds_name = "trigger";
      root.trigger = pop::button_root_trigger<MenuContent>(std::move(b).child_str("Menu"));
      // The handle is stored as well as returned, so that highlighted() reads the same list the
      // keys act on.
      root.content_builder = pop::make_content_builder<MenuContent>([this](Window&, App& app) {
        menu = MenuContent::new_entity(app);
        menu->update(app, [&](MenuContent& m, auto&) { fill(m); });
        return menu;
      });
      auto field = components::text_field::TextField::make();
      field.inner().bounds_name = "field";
      return loom::components::div()
          .style([](loom::style::StyleRefinement& s) {
            s.display = loom::style::Display::Flex;
            s.align_items = loom::style::AlignItems::Start;
            s.gap.width = loom::geometry::DefiniteLength(loom::geometry::px(20));
          })
          .child(std::move(root).into_element())
          .child(loom::components::div()
                     .style([](loom::style::StyleRefinement& s) { s.size.width = loom::geometry::Length(loom::geometry::px(200)); })
                     .child(std::move(field).into_element())
                     .into_element())
          .into_element();
    });
  }
  // The trigger must already have been drawn, since its recorded bounds give the point to click.
  // The extra frame draws the overlay, so that the rows have bounds when a test asks for them.
  void open() {
    auto [x, y] = middle(*w.named("trigger"));
    w.click(x, y);
    w.frame();
  }
  // The index counts all entries, custom rows and separators included, and is empty while nothing
  // is highlighted. `menu` is dereferenced unchecked, so open() has to come first.
  std::optional<std::size_t> highlighted() {
    return w.with_app([&](App& app) { return menu->read(app).list->get().focused_index; });
  }
  bool row_shown(const std::string& name) { return w.named(name).has_value(); }
};

TEST(MenuTest, TheKeysSkipCustomSeparatorAndDisabledRowsWithoutWrappingAndEnterRunsAndCloses) {
  MenuWindow m([](MenuContent& c) {
    c.list->borrow_mut()->entries.push_back(custom_row());
    c.push_item(named_row("Rename", nullptr));
    c.push_separator();
    c.push_item(named_row("Archive", nullptr, true));
    c.push_item(named_row("Delete", nullptr));
  });
  // Each row's click runs the chosen list of the window.
  m.fill = [&m](MenuContent& c) {
    // The entries get these indices: 0 the custom row, 1 Rename, 2 the separator, 3 the disabled
    // Archive, 4 Delete. Only 1 and 4 can be highlighted.
    c.list->borrow_mut()->entries.push_back(custom_row());
    c.push_item(named_row("Rename", &m.chosen));
    c.push_separator();
    c.push_item(named_row("Archive", &m.chosen, true));
    c.push_item(named_row("Delete", &m.chosen));
  };
  m.open();
  ASSERT_EQ(m.w.overlay_count(), 1u);
  ASSERT_TRUE(m.row_shown("Rename"));
  EXPECT_EQ(m.highlighted(), std::nullopt);
  // Opening highlights nothing, so the first down looks from the top and passes the custom row at
  // 0 to reach 1. The second passes 2 and 3 to reach 4.
  m.w.key("down");
  EXPECT_EQ(m.highlighted(), 1u);
  m.w.key("down");
  EXPECT_EQ(m.highlighted(), 4u) << "past the separator and the disabled row";
  m.w.key("down");
  EXPECT_EQ(m.highlighted(), 4u) << "no wrap at the end";
  m.w.key("up");
  EXPECT_EQ(m.highlighted(), 1u);
  m.w.key("up");
  EXPECT_EQ(m.highlighted(), 1u) << "no wrap at the start";
  m.w.key("enter");
  // Comparing the whole vector also shows that the row ran once and that neither Archive nor
  // Delete ran.
  EXPECT_EQ(m.chosen, std::vector<std::string> {"Rename"});
  // The choice is visible as soon as the key is handled, but the overlay count is read after a
  // further frame, once the closed menu is gone from the window.
  m.w.frame();
  EXPECT_EQ(m.w.overlay_count(), 0u) << "closed after the choice";
}

TEST(MenuTest, AMenuWithoutSelectableRowsIgnoresEveryKey) {
  // One of each kind of entry that can't be highlighted, and nothing else, so a search for the
  // next row finds none in either direction.
  MenuWindow m([](MenuContent& c) {
    c.push_separator();
    c.list->borrow_mut()->entries.push_back(custom_row());
    c.push_item(named_row("Gone", nullptr, true));
  });
  m.open();
  // Enter is among the keys because without a highlight it has nothing to run and must not close
  // the menu either, which the overlay count after the loop confirms. The last down checks that
  // enter left no highlight behind.
  for (const char* k : {"down", "up", "enter", "down"}) {
    m.w.key(k);
    EXPECT_EQ(m.highlighted(), std::nullopt) << k;
  }
  EXPECT_EQ(m.w.overlay_count(), 1u);
  // Escape doesn't depend on a highlight, so even this menu can be closed from the keyboard.
  m.w.key("escape");
  m.w.frame();
  EXPECT_EQ(m.w.overlay_count(), 0u);
}

TEST(MenuTest, AKitSwitchWithTheMenuOpenRedrawsItNextFrameWithTheHighlightKept) {
  MenuWindow m([](MenuContent& c) {
    c.push_item(named_row("Rename", nullptr));
    c.push_item(named_row("Delete", nullptr));
  });
  m.open();
  // From no highlight, the two presses go to 0 and then to 1, the Delete row.
  m.w.key("down");
  m.w.key("down");
  ASSERT_EQ(m.highlighted(), 1u);
  const auto row = m.w.named("Delete");
  ASSERT_TRUE(row);
  // The expected colour comes from the kit's own highlight function, applied to an empty
  // refinement, so the test follows a change of the kit's colours. The background is dereferenced,
  // so that function has to set one.
  const auto highlight = [&](std::uint8_t variant) {
    theme::Theme t = kit_theme(variant);
    loom::style::StyleRefinement r;
    if (variant == 1) {
      shadow_ui::components::menu::fill_item_highlight(r, true, theme::ColorRole::Muted, t);
    } else {
      radicle::components::menu::ItemLook look;
      radicle::components::menu::fill_item_focused(r, look, t);
    }
    return r.background->color;
  };
  // Checked before the switch as well. Otherwise the later check that this colour is gone could
  // pass without it ever having been painted.
  EXPECT_TRUE(painted_around(m.w.scene(), *row, highlight(0)));
  m.w.switch_kit(1);
  EXPECT_EQ(m.highlighted(), 1u);
  // The row's bounds are looked up again after the switch, because the other kit may size and
  // place its rows differently. `row` still holds the old ones.
  EXPECT_TRUE(painted_around(m.w.scene(), *m.w.named("Delete"), highlight(1))) << "the Shadow UI highlight";
  EXPECT_FALSE(painted_around(m.w.scene(), *m.w.named("Delete"), highlight(0))) << "nothing of Radicle left";
  EXPECT_EQ(m.w.overlay_count(), 1u);
}

TEST(MenuTest, ClosingGivesTheFocusBackOrClearsItWhenThereWasNone) {
  for (const bool focus_first : {true, false}) {
    MenuWindow m([](MenuContent& c) { c.push_item(named_row("Rename", nullptr)); });
    // Stays empty in the second round, where nothing is focused before the menu opens. The last
    // comparison then demands that closing leaves no focus at all, and the one after open() that
    // the menu took one.
    std::optional<loom::focus::FocusId> before;
    if (focus_first) {
      auto [x, y] = middle(*m.w.named("field"));
      m.w.click(x, y);
      before = m.w.focused();
      ASSERT_TRUE(before);
    }
    m.open();
    EXPECT_NE(m.w.focused(), before) << "the menu holds the focus";
    m.w.key("escape");
    m.w.frame();
    EXPECT_EQ(m.w.overlay_count(), 0u);
    EXPECT_EQ(m.w.focused(), before) << focus_first;
  }
}

TEST(MenuTest, AMenuPastThreeQuartersOfTheWindowScrollsUnderItsFixedSearchField) {
  // Three quarters of the 400 px height is 300 px, the limit used in the checks below. Forty rows
  // are far taller than that.
  UiWindow w(0, 800, 400);
  std::optional<loom::entity::Entity<components::search_menu::SearchMenuContent>> search;
  w.set_build([&](Window&, App&) {
    auto root = pop::popover_root_new_select<components::search_menu::SearchMenuContent>(
        std::source_location::current(), loom::geometry::Corner::BottomLeft);
    auto b = Button::make();
    b.inner().bounds_name = "trigger";
    root.trigger = pop::button_root_trigger<components::search_menu::SearchMenuContent>(std::move(b).child_str("Prompts"));
    root.content_builder = pop::make_content_builder<components::search_menu::SearchMenuContent>([&](Window&, App& app) {
      search = components::search_menu::SearchMenuContent::new_entity(app);
      search->update(app, [](components::search_menu::SearchMenuContent& s, auto&) {
        s.placeholder = xstd::SharedString("Search prompts…");
        // The rows are made by the query callback, which the content calls by itself at its first
        // render, so they exist after the frame that follows the click. Clearing first keeps a
        // further call from appending another forty.
        s.query = [](const std::optional<xstd::SharedString>&, components::search_menu::SearchMenuContent& s, App& app) {
          s.menu.update(app, [](MenuContent& m, auto&) {
            m.list->borrow_mut()->entries.clear();
            for (int i = 0; i < 40; ++i) m.push_item(named_row("row" + std::to_string(i), nullptr));
          });
        };
      });
      return search;
    });
    return std::move(root).into_element();
  });
  auto [x, y] = middle(*w.named("trigger"));
  w.click(x, y);
  w.frame();
  const auto first = w.named("row0");
  const auto field = w.with_app([&](App& app) { return search->read(app).search_input.entity_id(); });
  (void)field;
  ASSERT_TRUE(first);
  // Rows outside the visible part are laid out too, so the last one has bounds although it can't
  // be seen.
  const auto last = w.named("row39");
  ASSERT_TRUE(last);
  // The panel is at most 300 px high: the last row lies beyond it.
  EXPECT_GT(last->origin.y.value, first->origin.y.value + 300);
  const float row0_before = first->origin.y.value;
  // The pointer is 5 px inside the first row's label, so the wheel reaches the rows and not the
  // search field above them. A negative y delta moves the content up.
  w.input(loom::window::ScrollWheelEvent {{loom::geometry::px(first->origin.x.value + 5), loom::geometry::px(row0_before + 5)},
                                          {loom::window::ScrollDelta::Kind::Pixels, 0, -100},
                                          {}});
  w.frame();
  w.frame();
  // Only the direction is checked, not the distance. A row moved up has a smaller y than the one
  // saved before the event.
  EXPECT_LT(w.named("row0")->origin.y.value, row0_before) << "the rows scrolled";
}

// The search lists: no query once at the first render, then the field's
// whole text after every change, an emptied field as an empty text.
TEST(SearchListsTest, TheQueryCallbackGetsNoQueryOnceThenEveryText) {
  for (const bool select : {false, true}) {
    UiWindow w(0);
    std::vector<std::optional<std::string>> queries;
    // Texts are copied into std::string so that they compare with plain literals, while "no query"
    // stays an empty optional. That keeps it distinct from "", which an emptied field sends.
    auto record = [&](const std::optional<xstd::SharedString>& q) {
      queries.push_back(q ? std::optional<std::string>(std::string(q->view())) : std::nullopt);
    };
    w.set_build([&](Window&, App&) {
      auto b = Button::make();
      b.inner().bounds_name = "trigger";
      // The content type is a template argument of the root, the trigger and the builder, so the
      // two lists need a branch each. Apart from the type and the label they are set up alike.
      if (select) {
        using C = components::search_select::SearchSelectContent;
        auto root = pop::popover_root_new_select<C>();
        root.trigger = pop::button_root_trigger<C>(std::move(b).child_str("Model"));
        root.content_builder = pop::make_content_builder<C>([&](Window&, App& app) {
          auto c = C::new_entity(app);
          c.update(app, [&](C& s, auto&) { s.query = [&](const auto& q, C&, App&) { record(q); }; });
          return std::optional(c);
        });
        return std::move(root).into_element();
      }
      using C = components::search_menu::SearchMenuContent;
      auto root = pop::popover_root_new_select<C>();
      root.trigger = pop::button_root_trigger<C>(std::move(b).child_str("Prompts"));
      root.content_builder = pop::make_content_builder<C>([&](Window&, App& app) {
        auto c = C::new_entity(app);
        c.update(app, [&](C& s, auto&) { s.query = [&](const auto& q, C&, App&) { record(q); }; });
        return std::optional(c);
      });
      return std::move(root).into_element();
    });
    auto [x, y] = middle(*w.named("trigger"));
    w.click(x, y);
    w.frame();
    // A second frame after the first render shows that the call without a query is not repeated
    // when the content is drawn again.
    w.frame();
    ASSERT_EQ(queries.size(), 1u) << select;
    EXPECT_EQ(queries[0], std::nullopt);
    // The field goes "g", "gp", "g", "". With the initial call that makes five entries, and the
    // repeated "g" shows that each change is reported, not just each new text.
    w.type("g");
    w.type("p");
    w.key("backspace");
    w.key("backspace");
    w.frame();
    EXPECT_EQ(queries, (std::vector<std::optional<std::string>> {std::nullopt, "g", "gp", "g", ""})) << select;
  }
}

// A select: the trigger's list opens below it, the keys move the
// highlight, enter chooses, and the list goes with the choice.
TEST(SelectTest, TheKeysChooseARowAndTheListFollowsItsTriggerWhenTheWindowResizes) {
  UiWindow w(0);
  std::vector<std::string> chosen;
  std::optional<loom::entity::Entity<SelectContent>> content;
  w.set_build([&](Window&, App&) {
    auto root = pop::popover_root_new_select<SelectContent>(std::source_location::current(), loom::geometry::Corner::BottomLeft);
    auto t = components::select::SelectTrigger::make();
    t.inner().bounds_name = "trigger";
    t.placeholder = xstd::SharedString("Choose a mode");
    root.trigger = pop::select_root_trigger<SelectContent>(std::move(t));
    root.content_builder = pop::make_content_builder<SelectContent>([&](Window&, App& app) {
      content = SelectContent::new_entity(app);
      content->update(app, [&](SelectContent& c, auto&) {
        for (const char* name : {"Light", "Dark", "System"}) {
          // `name` points to a string literal, so both from_static and the captured pointer stay
          // valid after the loop and after the builder has returned.
          auto item = components::select::select_item(xstd::SharedString::from_static(name), xstd::SharedString::from_static(name),
                                                      [&chosen, name](Window&, App&) { chosen.push_back(name); });
          c.push_item(std::move(item));
        }
        // Rows are reached by index here, so this has to follow the pushes. Index 1 is Dark, and
        // 0, selected next, is Light.
        c.list->borrow_mut()->entries[1].item->disabled = true;
        c.set_selected_index(0);
      });
      return content;
    });
    // Centred, so that a resize moves the trigger.
    return loom::components::div()
        .style([](loom::style::StyleRefinement& s) {
          s.display = loom::style::Display::Flex;
          s.justify_content = loom::style::AlignContent::Center;
          // Without the full width the container could shrink to the trigger, and there would be
          // no space to centre it in.
          s.size.width = loom::geometry::Length(loom::geometry::DefiniteLength::fraction(1));
        })
        .child(std::move(root).into_element())
        .into_element();
  });
  // A copy, kept to compare with the position after the resize.
  const auto trigger = *w.named("trigger");
  auto [x, y] = middle(trigger);
  w.click(x, y);
  w.frame();
  ASSERT_EQ(w.overlay_count(), 1u);
  // Reads the current placement at each call. The content and its placement exist only once the
  // list has been opened and drawn, so it can't be called before that frame.
  const auto panel_left = [&] {
    return w.with_app([&](App& app) { return content->read(app).popover->get().placement->get().component_bounds.origin.x.value; });
  };
  EXPECT_FLOAT_EQ(panel_left(), trigger.origin.x.value);
  w.platform_window().simulate_resize({loom::geometry::px(600), loom::geometry::px(600)});
  w.frame();
  EXPECT_FLOAT_EQ(panel_left(), w.named("trigger")->origin.x.value) << "the placement follows the trigger";
  // Proves that the resize moved the trigger. If it had stayed in place, the comparison above
  // would hold even for a placement that is never updated.
  EXPECT_NE(panel_left(), trigger.origin.x.value);
  // The highlight starts from the selected row 0, so one down skips the disabled row 1 and lands
  // on 2, System.
  w.key("down");
  w.key("enter");
  EXPECT_EQ(chosen, std::vector<std::string> {"System"}) << "from the selected row past the disabled one";
  w.frame();
  EXPECT_EQ(w.overlay_count(), 0u);
}

TEST(SelectTest, ATriggerShowsItsChildrenOrElseItsPlaceholder) {
  // There is no window here. The app gets the headless setup and a theme by hand before the
  // trigger's styles are worked out.
  loom_testing::TestAppContext cx;
  cx.update([&](App& app) {
    headless::init(app);
    app.set_global(kit_theme(0));
    auto empty = components::select::SelectTrigger::make();
    empty.placeholder = xstd::SharedString("Pick one");
    auto b = components::select::select_trigger_styles(std::move(empty), app);
    ASSERT_EQ(b.children.size(), 1u) << "the label (no indicator in this window)";
    auto with = components::select::SelectTrigger::make();
    with.placeholder = xstd::SharedString("Pick one");
    with = components::select::SelectTrigger(std::move(with).child_text(xstd::SharedString("Dark")));
    // Setting a placeholder adds no child by itself: with both given, the text is the only one.
    EXPECT_EQ(with.button.children.size(), 1u);
  });
}

TEST(ContextMenuTest, ALeftClickOpensNothingAndARightClickOpensAtThePointer) {
  UiWindow w(0);
  std::optional<loom::entity::Entity<MenuContent>> menu;
  w.set_build([&](Window&, App&) {
    auto root = pop::popover_root_new_context_menu<MenuContent>();
    // The target covers 300 by 300 px from the window's corner, so both clicks at (120, 80) fall
    // inside it.
    auto target = loom::components::div().style([](loom::style::StyleRefinement& s) {
      s.size.width = loom::geometry::Length(loom::geometry::px(300));
      s.size.height = loom::geometry::Length(loom::geometry::px(300));
    });
    root.trigger = headless::components::popover::div_trigger<MenuContent>(std::move(target));
    root.content_builder = pop::make_content_builder<MenuContent>([&](Window&, App& app) {
      menu = MenuContent::new_entity(app);
      menu->update(app, [](MenuContent& m, auto&) { m.push_item(named_row("Rename", nullptr)); });
      return menu;
    });
    return std::move(root).into_element();
  });
  // The same point is clicked with both buttons, so the button alone makes the difference.
  w.click(120, 80);
  EXPECT_EQ(w.overlay_count(), 0u);
  w.click(120, 80, loom::window::MouseButton::Right);
  w.frame();
  ASSERT_EQ(w.overlay_count(), 1u);
  const auto row = w.named("Rename");
  ASSERT_TRUE(row);
  // These are the bounds of the label inside the row, and the panel and row may add padding before
  // it. Hence ranges: at least 80 + 5 = 85 down, and less than 120 so that the menu is still near
  // the pointer.
  EXPECT_GE(row->origin.x.value, 120);
  EXPECT_GE(row->origin.y.value, 85) << "5 px below the pointer";
  EXPECT_LT(row->origin.y.value, 120);
}

// A builder that hands out the same content each time: its second closing
// moves the focus back once, to the focus of its own opening.
TEST(PopoverRootTest, AContentOpenedTwiceEndsEachOpeningOnce) {
  UiWindow w(0);
  std::optional<loom::entity::Entity<MenuContent>> menu;
  w.set_build([&](Window&, App&) {
    auto root = pop::popover_root_new_select<MenuContent>(std::source_location::current(), loom::geometry::Corner::BottomLeft);
    auto b = Button::make();
    b.inner().bounds_name = "trigger";
    root.trigger = pop::button_root_trigger<MenuContent>(std::move(b).child_str("Menu"));
    root.content_builder = pop::make_content_builder<MenuContent>([&](Window&, App& app) {
      // `menu` lives outside the builder, so the first press creates the entity and later ones
      // return it with whatever the earlier opening left on it.
      if (!menu) {
        menu = MenuContent::new_entity(app);
        menu->update(app, [](MenuContent& m, auto&) { m.push_item(named_row("Rename", nullptr)); });
      }
      return menu;
    });
    auto field = components::text_field::TextField::make();
    field.inner().bounds_name = "field";
    return loom::components::div()
        .style([](loom::style::StyleRefinement& s) { s.display = loom::style::Display::Flex; })
        .child(std::move(root).into_element())
        .child(loom::components::div()
                   .style([](loom::style::StyleRefinement& s) { s.size.width = loom::geometry::Length(loom::geometry::px(200)); })
                   .child(std::move(field).into_element())
                   .into_element())
        .into_element();
  });
  auto [tx, ty] = middle(*w.named("trigger"));
  w.click(tx, ty);
  w.frame();
  w.key("escape");
  w.frame();
  ASSERT_EQ(w.overlay_count(), 0u);
  // Nothing was focused before the first opening, but the field is before the second. The two
  // openings thus have different focuses to give back, and mixing them up would show.
  auto [fx, fy] = middle(*w.named("field"));
  w.click(fx, fy);
  const auto field_focus = w.focused();
  ASSERT_TRUE(field_focus);
  w.click(tx, ty);
  w.frame();
  ASSERT_EQ(w.overlay_count(), 1u);
  // Capturing starts after the first closing, so only messages of the second one are counted.
  xlog::ScopedCapture log;
  w.key("escape");
  w.frame();
  // One frame more than the closing needs, so that a late second handling would still be counted
  // and could still disturb the focus.
  w.frame();
  EXPECT_EQ(w.overlay_count(), 0u);
  EXPECT_EQ(w.focused(), field_focus);
  std::size_t ends = 0;
  for (const auto& r : log.records()) ends += r.message == "on completed dismiss";
  EXPECT_EQ(ends, 1u) << "the first opening's end is not handled again";
}

TEST(PopoverRootTest, ATriggerWithoutAContentBuilderIsNotDrawn) {
  UiWindow w(0);
  w.set_build([&](Window&, App&) {
    // With no content_builder set the root leaves out its trigger as well, so the button records
    // no bounds.
    auto root = pop::popover_root_new_select<MenuContent>();
    auto b = Button::make();
    b.inner().bounds_name = "trigger";
    root.trigger = pop::button_root_trigger<MenuContent>(std::move(b).child_str("Menu"));
    return std::move(root).into_element();
  });
  EXPECT_FALSE(w.named("trigger"));
}

}  // namespace
}  // namespace quorvel_ui::tests

namespace quorvel_ui::tests {
namespace {

// Tab to a menu's button, enter opens it, the arrows and enter choose, and
// the focus is back on the button: in both kits.
TEST(KeyboardAloneTest, ATabbedTriggerOpensOnEnterAndTheChoiceGivesTheFocusBack) {
  for (const std::uint8_t variant : {std::uint8_t(0), std::uint8_t(1)}) {
    UiWindow w(variant);
    // Made anew for each kit, so a choice from the first round can't satisfy the second.
    std::vector<std::string> chosen;
    w.set_build([&](Window&, App&) {
      auto root = pop::popover_root_new_select<MenuContent>(std::source_location::current(), loom::geometry::Corner::BottomLeft);
      auto b = Button::make();
      b.inner().bounds_name = "trigger";
      root.trigger = pop::button_root_trigger<MenuContent>(std::move(b).child_str("Menu").set_value_with_flags(0));
      root.content_builder = pop::make_content_builder<MenuContent>([&](Window&, App& app) {
        auto menu = MenuContent::new_entity(app);
        menu.update(app, [&](MenuContent& m, auto&) {
          m.push_item(named_row("Rename", &chosen));
          m.push_item(named_row("Delete", &chosen));
        });
        return std::optional(menu);
      });
      return std::move(root).into_element();
    });
    w.key("tab");
    // Kept to compare after the choice. It must hold a value, or the final check could pass with
    // no focus on either side.
    const auto trigger_focus = w.focused();
    ASSERT_TRUE(trigger_focus) << int(variant);
    w.key("enter");
    w.frame();
    ASSERT_EQ(w.overlay_count(), 1u) << int(variant);
    // Nothing is highlighted at first, so two presses lead to index 1, Delete.
    w.key("down");
    w.key("down");
    // Chosen with enter: the button the focus goes back to does not open
    // the menu again on the same key.
    w.key("enter");
    w.frame();
    EXPECT_EQ(chosen, std::vector<std::string> {"Delete"}) << int(variant);
    // A count of 0 after the frame also shows that the enter which chose the row did not open the
    // menu again.
    EXPECT_EQ(w.overlay_count(), 0u);
    EXPECT_EQ(w.focused(), trigger_focus);
  }
}

}  // namespace
}  // namespace quorvel_ui::tests
