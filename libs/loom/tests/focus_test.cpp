/*
 * Tests tab navigation through simulated keystrokes, the counted slots behind focus handles, and
 * the conversion of menus to their platform form. TabFixture opens a window whose renderer
 * registers a list of stops in order, binds tab and shift-tab, and reports the focused stop by
 * name, so a test reads as a list of stops and the names visited. The slot tests work on a
 * FocusMap directly, without a window. The menu tests follow actions by address and by copy count
 * to tell a move from a clone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loom/app/app.h"
#include "loom-testing/test_app_context.h"

namespace loom::tests {

using app::App;
using focus::FocusHandle;
using window::Window;

// Focus handles painted in order, each with a tab index, optional group.
struct TabFixture {
  loom_testing::TestAppContext cx;
  // Runs parallel to names and to the stops the renderer captured: index i is the same stop in all
  // three.
  std::vector<FocusHandle> handles;
  std::vector<std::string> names;
  window::AnyWindowHandle handle;

  // With tab_stop false the element can take focus but Tab passes over it. A group number places
  // the whole group among the other tab indices, and tab_index then counts only inside the group.
  struct Stop {
    std::string name;
    std::int64_t tab_index;
    bool tab_stop = true;
    std::optional<std::int64_t> group = std::nullopt;
    // Stops in a row with the same number share one trap.
    std::optional<int> trap = std::nullopt;
  };

  explicit TabFixture(std::vector<Stop> stops) {
    cx.update([&](App& app) {
      for (auto& stop : stops) {
        auto h = app.focus_handle();
        h.set_tab_index(stop.tab_index).set_tab_stop(stop.tab_stop);
        handles.push_back(std::move(h));
        names.push_back(stop.name);
      }
      app.bind_keys({keymap::KeyBinding::create("tab", std::make_unique<action::focus_tab::Tab>()).value(),
                     keymap::KeyBinding::create("shift-tab", std::make_unique<action::focus_tab::ShiftTab>()).value()});
    });
    window::WindowBuilder builder;
    // Both lambdas keep the fixture's address, so a TabFixture must stay where it was built for as
    // long as its window can draw.
    builder.build_root_view = [this, stops](Window&, App&) -> Window::Renderer {
      return [this, stops](Window& w, App&) {
        // The second bound matters once a test has cleared handles: the window still draws, and
        // stops alone would index past the end.
        for (std::size_t i = 0; i < stops.size() && i < handles.size(); ++i) {
          auto& log = w.next_frame().tab_stops;
          // A trap opens at the first stop of a run with one number and closes after the last.
          // With traps none, 1, 1, 1, none it opens before index 1 and closes after index 3.
          if (stops[i].trap && (i == 0 || stops[i - 1].trap != stops[i].trap)) log.begin_trap();
          w.with_node([&] {
            if (stops[i].group) {
              w.with_tab_group(*stops[i].group, [&] { w.register_focus(handles[i]); });
            } else {
              w.register_focus(handles[i]);
            }
          });
          if (stops[i].trap && (i + 1 == stops.size() || stops[i + 1].trap != stops[i].trap)) log.end_trap();
        }
      };
    };
    handle = cx.update([&](App& app) { return app.open_window(std::move(builder)).value(); });
  }
  ~TabFixture() { handles.clear(); }

  // Gives "none" when nothing is focused and also when the focus is on a handle that is not in the
  // list.
  std::string focused() {
    return cx.update([&](App& app) {
      std::string name = "none";
      (void)app.update_window(handle, [&](Window& w, App&) {
        for (std::size_t i = 0; i < handles.size(); ++i)
          if (w.focused() == handles[i].id()) name = names[i];
      });
      return name;
    });
  }
  // Notes the focused name after each keystroke, so the result has one entry per press. Focus
  // carries over from one call to the next.
  std::vector<std::string> press(const char* keys, int times) {
    std::vector<std::string> seen;
    for (int i = 0; i < times; ++i) {
      cx.platform().window(handle)->simulate_keystrokes(keys);
      seen.push_back(focused());
    }
    return seen;
  }
};

TEST(Focus, TabOrderIsByTabIndexThenPaintOrderWithWrapAround) {
  TabFixture f({{"A", 0}, {"B", 1}, {"C", 0}});
  // A and C share index 0 and keep their paint order, then comes B. The fourth press wraps to A,
  // from where shift-tab wraps back to B and then reaches C.
  EXPECT_EQ(f.press("tab", 4), (std::vector<std::string> {"A", "C", "B", "A"}));
  EXPECT_EQ(f.press("shift-tab", 2), (std::vector<std::string> {"B", "C"}));
}

TEST(Focus, AGroupSortsBetweenTheIndicesAroundIt) {
  TabFixture f({{"zero", 0}, {"two", 2}, {"grouped", 5, true, 1}});
  // The group's number 1 puts it between 0 and 2. Sorted by its own index 5, "grouped" would come
  // last.
  EXPECT_EQ(f.press("tab", 3), (std::vector<std::string> {"zero", "grouped", "two"}));
}

TEST(Focus, FocusableNonTabStopsAreSkippedButTabMovesOnFromThem) {
  TabFixture f({{"A", 0}, {"plain", 1, false}, {"C", 2}});
  EXPECT_EQ(f.press("tab", 3), (std::vector<std::string> {"A", "C", "A"}));
  f.cx.update([&](App& app) {
    (void)app.update_window(f.handle, [&](Window& w, App& app) { w.focus(f.handles[1], app); });
  });
  // "plain" still has a place in the order, so Tab from index 1 goes on to C at 2 instead of
  // starting again at A. Shift-tab from C then skips it on the way back to A.
  EXPECT_EQ(f.press("tab", 1), (std::vector<std::string> {"C"}));
  EXPECT_EQ(f.press("shift-tab", 1), (std::vector<std::string> {"A"}));
}

TEST(Focus, ATrapKeepsTabAndShiftTabAmongItsStopsAndTakesThemInFromOutside) {
  TabFixture f({{"behind", 0},
                {"cancel", 0, true, std::nullopt, 1},
                {"title", 0, false, std::nullopt, 1},
                {"delete", 0, true, std::nullopt, 1},
                {"after", 0}});
  // Nothing is focused yet, and still the first Tab enters the trap instead of taking "behind",
  // which was painted earlier. "title" is passed over and "delete" wraps to "cancel".
  EXPECT_EQ(f.press("tab", 3), (std::vector<std::string> {"cancel", "delete", "cancel"}));
  EXPECT_EQ(f.press("shift-tab", 2), (std::vector<std::string> {"delete", "cancel"}));
  // From outside the trap (a stop behind, or a focusable non-stop inside)
  // Tab goes in and stays.
  f.cx.update([&](App& app) {
    (void)app.update_window(f.handle, [&](Window& w, App& app) { w.focus(f.handles[0], app); });
  });
  EXPECT_EQ(f.press("tab", 2), (std::vector<std::string> {"cancel", "delete"}));
  f.cx.update([&](App& app) {
    (void)app.update_window(f.handle, [&](Window& w, App& app) { w.focus(f.handles[2], app); });
  });
  // The focus sits on "title", between the two stops of the trap, so Tab takes the next one and
  // not the first.
  EXPECT_EQ(f.press("tab", 1), (std::vector<std::string> {"delete"}));
  f.cx.update([&](App& app) {
    (void)app.update_window(f.handle, [&](Window& w, App& app) { w.focus(f.handles[4], app); });
  });
  // Going backwards from outside enters at the trap's last stop.
  EXPECT_EQ(f.press("shift-tab", 1), (std::vector<std::string> {"delete"}));
}

TEST(Focus, OfTwoTrapsTheLastPaintedHoldsTheKeys) {
  TabFixture f({{"first a", 0, true, std::nullopt, 1}, {"first b", 0, true, std::nullopt, 1},
                {"second a", 0, true, std::nullopt, 2}, {"second b", 0, true, std::nullopt, 2}});
  // With no focus inside either trap, the one painted later wins.
  EXPECT_EQ(f.press("tab", 3), (std::vector<std::string> {"second a", "second b", "second a"}));
  // Inside the first it keeps to the first.
  f.cx.update([&](App& app) {
    (void)app.update_window(f.handle, [&](Window& w, App& app) { w.focus(f.handles[1], app); });
  });
  // From "first b", the last stop of the first trap, Tab wraps within that trap although the
  // second was painted on top of it.
  EXPECT_EQ(f.press("tab", 1), (std::vector<std::string> {"first a"}));
}

TEST(Focus, WithoutTabStopsTabChangesNothing) {
  TabFixture f({{"plain", 0, false}});
  EXPECT_EQ(f.press("tab", 1), (std::vector<std::string> {"none"}));
}

TEST(Focus, DroppingTheFocusedElementsLastHandleBlursTheWindowAtTheNextFlush) {
  TabFixture f({{"A", 0}});
  f.press("tab", 1);
  EXPECT_EQ(f.focused(), "A");
  // An id holds no reference, so it can be kept past the handle to ask the map about the slot.
  const auto id = f.handles[0].id();
  f.cx.update([&](App& app) {
    f.handles.clear();  // the element is gone; its frame copy goes with the next draw
    (void)app.update_window(f.handle, [](Window& w, App&) { w.request_redraw(); });
  });
  f.cx.update([&](App& app) {
    EXPECT_FALSE(FocusHandle::for_id(id, app.focus_map()).has_value());  // count 0, slot not yet freed
  });
  // By this update the unreferenced slot has been freed: the window has no focus and the map holds
  // nothing.
  f.cx.update([&](App& app) {
    (void)app.update_window(f.handle, [](Window& w, App&) { EXPECT_FALSE(w.focused().has_value()); });
    EXPECT_EQ(app.focus_map()->occupied(), 0u);
  });
}

TEST(Focus, FocusingTheFocusedElementQueuesNothing) {
  TabFixture f({{"A", 0}});
  f.press("tab", 1);
  f.cx.update([&](App& app) {
    (void)app.update_window(f.handle, [&](Window& w, App& app) {
      // Both counts are read inside one update, so the difference shows just what focus() itself
      // queued.
      const auto before = app.pending_effect_count();
      w.focus(f.handles[0], app);
      EXPECT_EQ(app.pending_effect_count(), before);
    });
  });
}

TEST(Focus, HandlesCountAcrossCopiesAndSlotsAreReusedWithANewVersion) {
  auto map = std::make_shared<focus::FocusMap>();
  std::optional<FocusHandle> a(FocusHandle {map});
  const auto id = a->id();
  {
    FocusHandle copy = *a;
    // One for a and one for the copy. Leaving the block gives the copy's reference back, so the
    // reset below drops the last one.
    EXPECT_EQ(map->count(id), 2u);
  }
  a.reset();
  // A count of zero does not free the slot by itself. This call does, and it reports the one slot
  // it freed.
  EXPECT_EQ(map->free_unreferenced().size(), 1u);
  FocusHandle b(map);
  // The index is reused but the version differs, which is what keeps the old id from resolving to
  // the new handle.
  EXPECT_EQ(b.id().index, id.index);
  EXPECT_NE(b.id().version, id.version);
  EXPECT_FALSE(FocusHandle::for_id(id, map).has_value());
}

TEST(Focus, ATabIndexForAReusedSlotsOldVersionLeavesTheNewHandlesSlotAlone) {
  auto map = std::make_shared<focus::FocusMap>();
  std::optional<FocusHandle> old(FocusHandle {map});
  const auto old_id = old->id();
  old.reset();
  map->free_unreferenced();
  FocusHandle reused = FocusHandle(map).with_tab_index(3);
  ASSERT_EQ(reused.id().index, old_id.index);
  // The old id has the same index as the new handle. Without a version check this write would turn
  // its 3 into 9 and make it a tab stop.
  map->set_tab(old_id, 9, true);
  std::int64_t tab_index = 0;
  bool tab_stop = false;
  // Reads the slot's tab values out and also takes a reference, hence the release that follows.
  ASSERT_TRUE(map->try_retain(reused.id(), &tab_index, &tab_stop));
  map->release(reused.id());
  EXPECT_EQ(tab_index, 3);
  EXPECT_FALSE(tab_stop);
}

// ---- Menus

LOOM_ACTION(About, "action::About");
LOOM_ACTION(Quit, "action::Quit");

// Counts copies in a static shared by all instances, so a test has to zero it just before the step
// it measures.
struct CountingAction final : action::ActionBase<CountingAction> {
  static constexpr std::string_view kName = "test::Counting";
  static inline int clones = 0;
  CountingAction() = default;
  CountingAction(const CountingAction&) { ++clones; }
};

TEST(Menus, ConvertKeepingShapeAndMovingActions) {
  menu::Menu inner("Inner");
  auto action = std::make_unique<Quit>();
  // The address is noted before ownership moves into the menu. Finding it again after the
  // conversion shows that the action was moved through every level and not cloned.
  const action::Action* original = action.get();
  inner = std::move(inner).with_items(menu::items_of(menu::MenuItem::action("Quit", std::move(action))));
  menu::Menu middle = menu::Menu("Middle").with_items(menu::items_of(menu::MenuItem::submenu(std::move(inner))));
  // The second with_items adds to the first: three items and then the submenu, which therefore
  // sits at index 3 of the four.
  menu::Menu top = menu::Menu("Quorvel AI Chat")
                       .with_items(menu::items_of(menu::MenuItem::action("About Quorvel AI Chat…", std::make_unique<About>()),
                                                  menu::MenuItem::separator(), menu::MenuItem::system_menu("Services")))
                       .with_items(menu::items_of(menu::MenuItem::submenu(std::move(middle))));
  auto converted = menu::into_platform_menu(std::move(top));
  EXPECT_EQ(converted.name.view(), "Quorvel AI Chat");
  EXPECT_EQ(converted.name.form(), xstd::SharedString::Form::Shared);
  ASSERT_EQ(converted.items.size(), 4u);
  // Walks down from the top menu to "Middle", to "Inner" and to its "Quit" item. std::get throws
  // if an item came out as another kind.
  auto& sub = std::get<menu::PlatformMenuItem::Submenu>(converted.items[3].kind);
  auto& subsub = std::get<menu::PlatformMenuItem::Submenu>(sub.menu->items[0].kind);
  auto& quit = std::get<menu::PlatformMenuItem::Action>(subsub.menu->items[0].kind);
  EXPECT_EQ(quit.name, "Quit");
  EXPECT_EQ(quit.action.get(), original);
  EXPECT_EQ(quit.flags, (menu::ActionFlags {0, 6}));
  EXPECT_TRUE(menu::into_platform_menu(menu::Menu("Window")).items.empty());
}

TEST(Menus, ASharedTitleIsTakenOverAndClonesAreIndependent) {
  xstd::SharedString title(std::string("File"));
  menu::Menu file(title);
  file = std::move(file).with_items(menu::items_of(menu::MenuItem::action("One", std::make_unique<CountingAction>()),
                                                   menu::MenuItem::action("Two", std::make_unique<CountingAction>())));
  auto converted = menu::into_platform_menu(std::move(file));
  EXPECT_EQ(converted.name.data(), title.data());  // the same counted text, not a copy
  // Zeroed after the conversion so that only the copy below counts: two actions, two clones.
  CountingAction::clones = 0;
  std::optional<menu::PlatformMenu> copy = converted;
  EXPECT_EQ(CountingAction::clones, 2);
  // Destroying the copy must leave the original's items readable.
  copy.reset();
  EXPECT_EQ(std::get<menu::PlatformMenuItem::Action>(converted.items[1].kind).name, "Two");
}

TEST(Menus, SetMenusHandsThemToThePlatform) {
  loom_testing::TestAppContext cx;
  cx.update([](App& app) {
    std::vector<menu::Menu> menus;
    menus.push_back(menu::Menu("File").with_items(
        menu::items_of(menu::MenuItem::action("Close Window", std::make_unique<Quit>()))));
    app.set_menus(std::move(menus));
  });
  auto menus = cx.platform().menus();
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].name.view(), "File");
}

}  // namespace loom::tests
