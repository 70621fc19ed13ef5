/*
 * Checks what a window carries from one frame to the next: the output of cached views, the state
 * elements keep under their ids, and draws deferred to later passes. The fixtures create entities
 * inside an app update, install a root closure that draws them, and ask for a redraw. A test then
 * notifies an entity, or requests a redraw of the whole window, and calls frame() to draw and get
 * the scene as text. Notifying marks a view and its parents, so unchanged cached views can be
 * reused, while a requested redraw renders them all. Counters and logs held by shared pointers
 * show afterwards which views really ran.
 */
#include <cmath>
#include <optional>

#include <gtest/gtest.h>

#include "loom/components/any_view_render.h"
#include "loom/components/empty.h"
#include "view_fixture.h"

namespace loom::tests {

using app::App;
using app::Context;
using components::AnyView;
using components::div;
using element::ElementId;
using geometry::px;
using style::StyleRefinement;

namespace {
// Shared by the list, its rows and their click listeners, so a test can read the counts without
// going through the entities. The vector has three slots, one for each row CachedList makes, and a
// row's index must stay below that.
struct Counts {
  int list = 0;
  std::vector<int> rows = std::vector<int>(3, 0);
  int clicks = 0;
};

struct Row {
  int index;
  std::shared_ptr<Counts> counts;
  element::AnyElement render(window::Window&, App&) {
    ++counts->rows[static_cast<std::size_t>(index)];
    // The listener takes its own hold on the counts and not the row's this pointer, because it is
    // used long after render has returned, also in frames where the row is reused.
    auto c = counts;
    return swatch(100, 20, gray(0.1f * float(index + 1)))
        .with_id(ElementId::name("row"))
        .on_click([c](const components::ClickEvent&, window::Window&, App&) { ++c->clicks; })
        .into_element();
  }
};

// The list is the uncached parent of the cached rows. Changing its padding moves the rows and
// changing its text color alters the style they inherit, which are the two ways the tests upset
// reuse from outside a row.
struct List {
  std::vector<AnyView> rows;
  float padding = 0;
  std::shared_ptr<Counts> counts;
  // The text color the list sets for its rows, if any.
  std::optional<color::Hsla> text_color {};
  element::AnyElement render(window::Window&, App&) {
    ++counts->list;
    // The padding and the color are captured by value, so the style callback does not depend on
    // the list itself.
    auto d = div().style([p = padding, color = text_color](StyleRefinement& s) {
      s.display = style::Display::Flex;
      s.flex_direction = style::FlexDirection::Column;
      s.padding.top = geometry::DefiniteLength(px(p));
      s.text.color = color;
    });
    for (const auto& row : rows) d.children.push_back(row.into_element());
    return std::move(d).into_element();
  }
};

// A cached view is laid out from this style without rendering its content, so the size has to
// match the 100 by 20 swatch that a row draws.
StyleRefinement row_style() {
  StyleRefinement s;
  s.size.width = geometry::Length(px(100));
  s.size.height = geometry::Length(px(20));
  return s;
}

// Three cached rows under one list. The root closure holds a view of the list, and the list holds
// views of the rows, so the destructor clears the closure first; otherwise it would keep the
// entities alive after the handles here are gone.
struct CachedList {
  ViewWindow t;
  std::shared_ptr<Counts> counts = std::make_shared<Counts>();
  std::vector<entity::Entity<Row>> rows;
  entity::Entity<List> list;

  // Handles go before the application does.
  ~CachedList() {
    *t.root = nullptr;
    rows.clear();
    list = {};
  }

  // style_of gives the cache style for a row's index, so a test can spoil one row and leave the
  // others as they are. The constructor draws nothing of the list: the first call to frame() does,
  // and leaves each row's count at 1.
  explicit CachedList(StyleRefinement (*style_of)(int) = [](int) { return row_style(); }) {
    t.cx.update([&](App& app) {
      std::vector<AnyView> views;
      for (int i = 0; i < 3; ++i) {
        rows.push_back(app.new_entity<Row>([&](Context<Row>&) { return Row {i, counts}; }));
        // This view, and not the entity, carries the cached style. The list keeps it and turns it
        // into an element again at each of its renders.
        views.push_back(AnyView::from(rows.back()).cached(style_of(i)));
      }
      list = app.new_entity<List>([&](Context<List>&) { return List {views, 0, counts}; });
    });
    auto view = AnyView::from(list);
    *t.root = [view](window::Window&, App&) { return view.into_element(); };
    // The window was opened before this root was set, so it has to be told to draw again.
    t.update([](window::Window& w, App&) { w.request_redraw(); });
  }
  // Marks one view as changed. The caller still has to call frame() for anything to be drawn.
  void notify(entity::EntityId id) {
    t.cx.update([&](App& app) { app.notify(id); });
  }
};
}  // namespace

// The count of the list shows that a new frame was really built, while the equal scene and the row
// counts show that the rows' output came from the previous one.
TEST(ViewCache, AnUnchangedCachedViewIsNotRenderedAgainAndItsOutputMovesToTheNewFrame) {
  CachedList f;
  const std::string scene = f.t.frame();
  EXPECT_EQ(scene,
            "1 quad 0,0 100x20\n"
            "2 quad 0,20 100x20\n"
            "3 quad 0,40 100x20\n");
  EXPECT_EQ(f.counts->rows, (std::vector<int> {1, 1, 1}));
  f.notify(f.list.entity_id());  // the parent renders again, the rows are reused
  EXPECT_EQ(f.t.frame(), scene);
  EXPECT_EQ(f.counts->list, 2);
  EXPECT_EQ(f.counts->rows, (std::vector<int> {1, 1, 1}));
  // The reused row's listeners came along.
  f.t.press(5, 25);
  // A press and a release at the same point make a click. At y = 25 that point lies in the second
  // row, which covers 20 to 40.
  f.t.release(5, 25);
  EXPECT_EQ(f.counts->clicks, 1);
  f.notify(f.list.entity_id());
  f.t.frame();
  // After one more notification of the list, the third row, from 40 to 60, is clicked, so the
  // check does not rest on a single row or a single reuse.
  f.t.press(5, 45);
  f.t.release(5, 45);
  EXPECT_EQ(f.counts->clicks, 2);
}

// Contrasts the two ways to ask for a frame. Notifying row 1 leaves its neighbours cached and
// gives 1, 2, 1; the window's redraw request passes over the caches and adds one to each, giving
// 2, 3, 2.
TEST(ViewCache, ANotifiedRowRendersAloneAndARefreshRendersEveryRow) {
  CachedList f;
  f.t.frame();
  f.notify(f.rows[1].entity_id());
  f.t.frame();
  EXPECT_EQ(f.counts->rows, (std::vector<int> {1, 2, 1}));
  EXPECT_EQ(f.counts->list, 2) << "the row's parent view is marked with it";
  f.t.update([](window::Window& w, App&) { w.request_redraw(); });
  f.t.frame();
  EXPECT_EQ(f.counts->rows, (std::vector<int> {2, 3, 2}));
}

// The rows keep their size and content and move down by one pixel, from 0, 20 and 40 to 1, 21 and
// 41. Their stored output holds the old positions, so it cannot be copied and each row renders a
// second time.
TEST(ViewCache, MovedBoundsRenderTheRowsAgain) {
  CachedList f;
  f.t.frame();
  f.t.cx.update([&](App& app) { f.list.update(app, [](List& l, Context<List>& cx) { l.padding = 1; cx.notify(); }); });
  EXPECT_EQ(f.t.frame(),
            "1 quad 0,1 100x20\n"
            "2 quad 0,21 100x20\n"
            "3 quad 0,41 100x20\n");
  EXPECT_EQ(f.counts->rows, (std::vector<int> {2, 2, 2}));
}

// A row is reused while the text style in effect equals the one it was
// drawn under, whether that style comes from refinements or is the default
// one with none in effect.
TEST(ViewCache, AChangedTextStyleRendersTheRowsAgainAndAnEqualOneReusesThem) {
  const color::Hsla red {0, 1, 0.5f, 1};
  const color::Hsla blue {0.66f, 1, 0.5f, 1};
  struct Step {
    std::optional<color::Hsla> color;
    // A total and not a difference: the first frame has already made it 1, so red as the first
    // step brings it to 2.
    int renders;  // of each row, so far
  };
  // Black is the default text color here. Going from black to no color and back therefore leaves
  // the count at 4, which shows that the resulting style is compared and not whether a refinement
  // is present.
  const Step steps[] = {
      {red, 2},                    // a refinement: drawn anew
      {red, 2},                    // the same style: reused
      {blue, 3},                   // another color: drawn anew
      {color::Hsla::black(), 4},   // a refinement giving the default style
      {std::nullopt, 4},           // no refinement, the same default style
      {color::Hsla::black(), 4},   // and back
      {red, 5},
      {std::nullopt, 6},
  };
  CachedList f;
  f.t.frame();
  for (const Step& step : steps) {
    f.t.cx.update([&](App& app) {
      f.list.update(app, [&](List& l, Context<List>& cx) {
        l.text_color = step.color;
        // The list must be notified even when the color is the same as before. Without it no new
        // frame would be built, and an unchanged count would prove nothing about reuse.
        cx.notify();
      });
    });
    f.t.frame();
    EXPECT_EQ(f.counts->rows, std::vector<int>(3, step.renders)) << "after the step to " << step.renders;
  }
}

// NaN is unequal to itself, so a cache that compared these styles directly would miss in every
// frame. The row counts at the end stay at 1, so the row with the refused style is reused like the
// others.
TEST(ViewCache, ACachedRootStyleWithANaNLengthIsLaidOutAsTheDefaultBoxEveryFrame) {
  CachedList f([](int i) {
    StyleRefinement s = row_style();
    if (i == 1) s.size.height = geometry::Length(px(std::nanf("")));
    return s;
  });
  // The refused row takes no height; its content still paints at its origin.
  const std::string scene = f.t.frame();
  // The second row starts at 20 and takes no height, so the third one starts at 20 as well.
  EXPECT_EQ(scene,
            "1 quad 0,0 100x20\n"
            "2 quad 0,20 100x20\n"
            "3 quad 0,20 100x20\n");
  for (int i = 0; i < 2; ++i) {
    f.notify(f.list.entity_id());
    EXPECT_EQ(f.t.frame(), scene);
  }
  EXPECT_EQ(f.counts->rows, (std::vector<int> {1, 1, 1}));
}

LOOM_ACTION(Poke, "view_cache_test::Poke");

namespace {
// Counts its prepaints in an element state under its own id.
struct Tally {
  // The element carries nothing from layout to prepaint or paint; what it remembers between frames
  // is in Count.
  struct RequestLayoutState {};
  struct PrepaintState {};
  struct Count {
    int value = 0;
  };
  std::shared_ptr<std::vector<std::string>> seen;
  // The id is needed: prepaint dereferences the global id made from it, and the state is stored
  // under that id.
  std::optional<element::ElementId> id() const { return ElementId::name("tally"); }
  std::pair<element::LayoutId, RequestLayoutState> request_layout(const std::optional<element::GlobalElementId>&,
                                                                  window::Window& w, App& app) {
    return {w.request_layout(style::Style {}, {}, app), {}};
  }
  PrepaintState prepaint(const std::optional<element::GlobalElementId>& id, element::Bounds<element::Pixels>,
                         RequestLayoutState&, window::Window& w, App&) {
    w.with_element_state<Count>(*id, [&](std::optional<Count> state, window::Window&) {
      // Logs the value found, before it is raised. A first prepaint logs none and stores 1, the
      // next logs 1 and stores 2, so a second none means that the state was lost in between.
      seen->push_back(state ? std::to_string(state->value) : "none");
      Count next = state.value_or(Count {});
      ++next.value;
      // The second member becomes the stored state. The first is the result handed back by the
      // access, which is of no use here.
      return std::pair(0, next);
    });
    return {};
  }
  void paint(const std::optional<element::GlobalElementId>&, element::Bounds<element::Pixels>, RequestLayoutState&,
             PrepaintState&, window::Window&, App&) {}
};

struct Badge {
  // Points into CachedFocusList::badge_renders. That vector gets its two slots when it is made and
  // must not be resized while badges exist, or the pointer would dangle.
  int* renders;
  element::AnyElement render(window::Window&, App&) {
    ++*renders;
    return swatch(10, 10).into_element();
  }
};

// A focusable row with a key context, an action listener, a nested view
// and an element state.
struct FocusRow {
  int index;
  focus::FocusHandle handle;
  AnyView badge;
  std::shared_ptr<std::vector<std::string>> log;
  std::shared_ptr<std::vector<std::string>> tallies;
  // Counted in the entity itself, so a test has to read it through the app, as row_renders does.
  int renders = 0;
  element::AnyElement render(window::Window&, App&) {
    ++renders;
    // The action listener gets copies of the log and the index, since it can run in frames where
    // this render was skipped.
    auto log_to = log;
    const int i = index;
    auto row = swatch(100, 20);
    // Focusing through the handle and moving with focus_next are separate matters: this flag puts
    // the row among the stops that focus_next walks.
    row.interactivity.tab_stop = true;
    return std::move(row)
        .with_id(ElementId::name("row"))
        .key_context(keymap::KeyContext::parse("Row").value())
        .track_focus(handle)
        .on_action<Poke>([log_to, i](const Poke&, window::Window&, App&) { log_to->push_back("poke " + std::to_string(i)); })
        .child(badge.into_element())
        .child(element::make_element(Tally {tallies}))
        .into_element();
  }
};

struct FocusList {
  std::vector<AnyView> rows;
  element::AnyElement render(window::Window&, App&) {
    auto d = div().style([](StyleRefinement& s) {
      s.display = style::Display::Flex;
      s.flex_direction = style::FlexDirection::Column;
    });
    for (const auto& row : rows) d.children.push_back(row.into_element());
    return std::move(d).into_element();
  }
};

// Two cached focusable rows, each holding a badge view that is not cached itself. Unlike
// CachedList, the constructor draws the first frame, so each row and badge starts a test with one
// render and each row's tally with one entry.
struct CachedFocusList {
  ViewWindow t;
  std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>();
  std::shared_ptr<std::vector<std::string>> tallies = std::make_shared<std::vector<std::string>>();
  // Declared before the badges, which keep pointers to its elements.
  std::vector<int> badge_renders = std::vector<int>(2, 0);
  std::vector<entity::Entity<Badge>> badges;
  std::vector<entity::Entity<FocusRow>> rows;
  entity::Entity<FocusList> list;

  ~CachedFocusList() {
    *t.root = nullptr;
    rows.clear();
    badges.clear();
    list = {};
  }
  CachedFocusList() {
    t.cx.update([&](App& app) {
      std::vector<AnyView> views;
      for (int i = 0; i < 2; ++i) {
        badges.push_back(app.new_entity<Badge>([&](Context<Badge>&) { return Badge {&badge_renders[std::size_t(i)]}; }));
        auto handle = app.focus_handle();
        AnyView badge = AnyView::from(badges.back());
        rows.push_back(app.new_entity<FocusRow>(
            [&](Context<FocusRow>&) { return FocusRow {i, handle, badge, log, tallies}; }));
        // The cache is put on the row and not on the badge: while a row is reused its badge is not
        // reached at all, and when the row renders the badge does too.
        views.push_back(AnyView::from(rows.back()).cached(row_style()));
      }
      list = app.new_entity<FocusList>([&](Context<FocusList>&) { return FocusList {views}; });
    });
    auto view = AnyView::from(list);
    *t.root = [view](window::Window&, App&) { return view.into_element(); };
    t.update([](window::Window& w, App&) { w.request_redraw(); });
    t.frame();
  }
  // The usual way to get a frame in which the rows are reused: the list renders again while they
  // stay unmarked.
  void redraw_list() {
    t.cx.update([&](App& app) { app.notify(list.entity_id()); });
    t.frame();
  }
  int row_renders(std::size_t i) {
    int n = 0;
    t.cx.update([&](App& app) { n = rows[i].read(app).renders; });
    return n;
  }
  focus::FocusHandle row_handle(std::size_t i) {
    std::optional<focus::FocusHandle> h;
    t.cx.update([&](App& app) { h = rows[i].read(app).handle; });
    return *h;
  }
};
}  // namespace

// Focus, key contexts, action listeners and tab stops are recorded while a row is drawn, so a
// reused row has to bring them into the new frame without its render running. The test leaves
// three reused frames between drawing the rows and asking for them.
TEST(ViewCache, AReusedRowKeepsItsFocusContextActionsAndTabStops) {
  CachedFocusList f;
  const auto first = f.row_handle(0);
  const auto second = f.row_handle(1);
  f.t.update([&](window::Window& w, App& app) { w.focus(first, app); });
  f.t.frame();  // a focus change draws every row again
  // The base counts are taken after the focus frame, because that one rendered the rows and would
  // otherwise look like a failed reuse.
  const int renders[] = {f.row_renders(0), f.row_renders(1)};
  for (int i = 0; i < 3; ++i) f.redraw_list();
  EXPECT_EQ(f.row_renders(0), renders[0]);
  EXPECT_EQ(f.row_renders(1), renders[1]);
  f.t.update([&](window::Window& w, App& app) {
    EXPECT_TRUE(w.is_focused(first));
    auto contexts = w.context_stack_for_focus();
    ASSERT_FALSE(contexts.empty());
    // The last context on the stack is checked, which is the focused row's own.
    EXPECT_TRUE(contexts.back().contains("Row"));
    EXPECT_TRUE(w.dispatch_action(Poke {}, app));
  });
  EXPECT_EQ(*f.log, (std::vector<std::string> {"poke 0"}));
  // Tab moves along the replayed tab stops, and the focus stays on the
  // second row through later reuses.
  f.t.update([](window::Window& w, App& app) { w.focus_next(app); });
  f.t.frame();
  // Moving the focus rendered rows again, so a new base is needed before the next reuses.
  const int moved[] = {f.row_renders(0), f.row_renders(1)};
  for (int i = 0; i < 2; ++i) f.redraw_list();
  f.t.update([&](window::Window& w, App& app) {
    EXPECT_TRUE(w.is_focused(second));
    EXPECT_TRUE(w.dispatch_action(Poke {}, app));
  });
  EXPECT_EQ(*f.log, (std::vector<std::string> {"poke 0", "poke 1"}));
  EXPECT_EQ(f.row_renders(0), moved[0]);
  EXPECT_EQ(f.row_renders(1), moved[1]);
}

// The badge's link to its row was made when the row last rendered, and two reused frames have
// passed since. If that link were lost, the notification would stop at the badge, the row would be
// copied with its old content, and the badge count would stay at 1.
TEST(ViewCache, ANestedViewOfAReusedRowStillMarksTheRowDirty) {
  CachedFocusList f;
  for (int i = 0; i < 2; ++i) f.redraw_list();
  EXPECT_EQ(f.badge_renders, (std::vector<int> {1, 1}));
  f.t.cx.update([&](App& app) { app.notify(f.badges[1].entity_id()); });
  f.t.frame();
  EXPECT_EQ(f.badge_renders, (std::vector<int> {1, 2}));
  EXPECT_EQ(f.row_renders(0), 1);
  EXPECT_EQ(f.row_renders(1), 2);
}

namespace {
// A column of `count` swatches.
struct Header {
  // Raising this adds primitives to the scene ahead of whatever is drawn after the header.
  int count = 1;
  element::AnyElement render(window::Window&, App&) {
    auto d = div();
    for (int i = 0; i < count; ++i) d.children.push_back(swatch(100, 10, gray(0.2f)).into_element());
    return std::move(d).into_element();
  }
};
// Its own swatch, then a cached nested view.
struct Outer {
  // Cached in its own right by the test, so that one cached view sits inside another.
  AnyView inner;
  int renders = 0;
  element::AnyElement render(window::Window&, App&) {
    ++renders;
    return div().child(swatch(100, 5, gray(0.4f)).into_element()).child(inner.into_element()).into_element();
  }
};
// Its 30 by 7 swatch differs in size from the outer view's 100 by 5, so drawing the wrong
// primitive shows up in the scene text.
struct Inner {
  element::AnyElement render(window::Window&, App&) { return swatch(30, 7, gray(0.6f)).into_element(); }
};
StyleRefinement box(float w, float h) {
  StyleRefinement s;
  s.size.width = geometry::Length(px(w));
  s.size.height = geometry::Length(px(h));
  return s;
}
}  // namespace

// Follows a cached range through a move. At first the header's quad is at place 0, the outer
// swatch at 1 and the inner one at 2. With a second header quad the outer view is copied whole to
// places 2 and 3, without its nested view being visited. If the inner view still pointed at place
// 2, a later reuse would draw the 100 by 5 swatch in place of its own.
TEST(ViewCache, ANestedCachedViewCopiedWithItsParentIsNotReplayedFromAStaleRange) {
  ViewWindow t;
  entity::Entity<Header> header;
  entity::Entity<Inner> inner;
  entity::Entity<Outer> outer;
  t.cx.update([&](App& app) {
    header = app.new_entity<Header>([](Context<Header>&) { return Header {}; });
    inner = app.new_entity<Inner>([](Context<Inner>&) { return Inner {}; });
    AnyView inner_view = AnyView::from(inner).cached(box(30, 7));
    outer = app.new_entity<Outer>([&](Context<Outer>&) { return Outer {inner_view}; });
  });
  // The box is 30 high from the start, so a second 10 pixel swatch fits in it. The outer view
  // stays at y = 30 and can be reused; in a header that grew with its content it would move and
  // render again.
  AnyView header_view = AnyView::from(header).cached(box(100, 30));
  AnyView outer_view = AnyView::from(outer).cached(box(100, 20));
  *t.root = [=](window::Window&, App&) {
    return div().child(header_view.into_element()).child(outer_view.into_element()).into_element();
  };
  t.update([](window::Window& w, App&) { w.request_redraw(); });
  t.frame();
  // The header grows: the root renders again and the outer view, reused
  // whole, lands one primitive later in the new frame.
  t.cx.update([&](App& app) { header.update(app, [](Header& h, Context<Header>& cx) { h.count = 2; cx.notify(); }); });
  const std::string grown = t.frame();
  EXPECT_EQ(grown,
            "1 quad 0,0 100x10\n"
            "2 quad 0,10 100x10\n"
            "3 quad 0,30 100x5\n"
            "4 quad 0,35 30x7\n");
  // The outer view renders again; its nested view, unchanged, must draw what
  // it drew, not what now sits where it last drew.
  t.cx.update([&](App& app) { app.notify(outer.entity_id()); });
  EXPECT_EQ(t.frame(), grown);
  // Repeated because the inner view has now been replayed by itself once, and the range noted by
  // that replay has to be right as well.
  t.cx.update([&](App& app) { app.notify(outer.entity_id()); });
  EXPECT_EQ(t.frame(), grown);
  *t.root = nullptr;
}

// State lives on when a frame touches it, but a reused row runs no element code that could do so.
// The reuse therefore has to carry the states along. After three such frames the first row finds
// the 1 it stored at the start; a dropped state would log none.
TEST(ViewCache, AnElementStateOfAReusedRowSurvivesUntilTheRowRendersAgain) {
  CachedFocusList f;
  EXPECT_EQ(*f.tallies, (std::vector<std::string> {"none", "none"}));
  for (int i = 0; i < 3; ++i) f.redraw_list();
  EXPECT_EQ(f.tallies->size(), 2u) << "reused rows are not prepainted";
  f.t.cx.update([&](App& app) { app.notify(f.rows[0].entity_id()); });
  f.t.frame();
  EXPECT_EQ(*f.tallies, (std::vector<std::string> {"none", "none", "1"}));
}

TEST(ElementState, StateLivesOnOnlyWhileAFrameTouchesIt) {
  auto seen = std::make_shared<std::vector<std::string>>();
  auto show = std::make_shared<bool>(true);
  struct Counter {
    int value = 0;
  };
  // Here the root is given to the constructor, so opening the window already draws it and the
  // first entry is logged before redraw is called.
  ViewWindow t([seen, show](window::Window& w, App&) {
    if (*show) {
      element::GlobalElementId id({ElementId::name("counter")});
      w.with_element_state<Counter>(id, [&](std::optional<Counter> state, window::Window&) {
        Counter c = state.value_or(Counter {});
        seen->push_back(state ? std::to_string(c.value) : "none");
        // Raised after logging, so the log runs none, 1, 2. The frame without an access then drops
        // the 3 that was stored, and the count starts again at none.
        ++c.value;
        return std::pair(0, c);
      });
    }
    return components::empty();
  });
  auto redraw = [&] {
    t.update([](window::Window& w, App&) { w.request_redraw(); });
    t.frame();
  };
  redraw();
  redraw();
  *show = false;
  redraw();
  *show = true;
  redraw();
  // Opening the window drew the first frame.
  EXPECT_EQ(*seen, (std::vector<std::string> {"none", "1", "2", "none"}));
}

// Nesting an access to the same key is allowed as long as no state exists under it. The opening
// draw logs -1, stores 1 from within and then 2 from the outer callback. The next draw finds 2 and
// stores 12, and the third finds 12. Had the inner value won, the second entry would be 1.
TEST(ElementState, AStateStoredDuringItsOwnFirstAccessGivesWayToTheOuterOne) {
  auto seen = std::make_shared<std::vector<int>>();
  struct Value {
    int value = 0;
  };
  ViewWindow t([seen](window::Window& w, App&) {
    element::GlobalElementId id({ElementId::name("value")});
    w.with_element_state<Value>(id, [&](std::optional<Value> state, window::Window& inner) {
      seen->push_back(state ? state->value : -1);
      // The first time, the callback stores a state under its own key.
      if (!state) inner.with_element_state<Value>(id, [](std::optional<Value>, window::Window&) { return std::pair(0, Value {1}); });
      // This value is stored once the callback has returned, and so after the nested access has
      // stored its own.
      return std::pair(0, Value {state ? state->value + 10 : 2});
    });
    return components::empty();
  });
  for (int i = 0; i < 2; ++i) {
    t.update([](window::Window& w, App&) { w.request_redraw(); });
    t.frame();
  }
  EXPECT_EQ(*seen, (std::vector<int> {-1, 2, 12}));
}

TEST(ElementState, AStateTouchedByAFocusListenerLivesThroughTheNextDraw) {
  // Focus listeners run after the frame is finished: what they touch belongs
  // to the frame that the next draw builds.
  struct Counter {
    int value = 0;
  };
  const element::GlobalElementId id({ElementId::name("counter")});
  // The root closure holds a reference to this, so it is declared before the window and outlives
  // it.
  std::optional<focus::FocusHandle> focus;
  ViewWindow t;
  t.cx.update([&](App& app) { focus = app.focus_handle(); });
  *t.root = [&focus](window::Window&, App&) { return swatch(30, 10).track_focus(*focus).into_element(); };
  // Holds the listener's subscription until the end of the test. It is declared after the window
  // and so released before it.
  subscription::Subscription changed;
  t.update([&](window::Window& w, App& app) {
    w.focus(*focus, app);
    changed = w.on_focus_change(
        [id](const window::FocusChangeEvent&, window::Window& win, App&) {
          win.with_element_state<Counter>(id, [](std::optional<Counter>, window::Window&) { return std::pair(0, Counter {7}); });
          return false;
        },
        app);
  });
  t.frame();  // the focus moves, and the listener stores the state
  t.update([](window::Window& w, App&) { w.request_redraw(); });
  t.frame();  // no element touches it
  // Tells the failures apart: -1 means that the callback did not run, 0 that the state was gone,
  // and 7 that it lasted through the frame in which no element used it.
  int seen = -1;
  t.update([&](window::Window& w, App&) {
    w.with_element_state<Counter>(id, [&](std::optional<Counter> state, window::Window&) {
      seen = state ? state->value : 0;
      return std::pair(0, state.value_or(Counter {}));
    });
  });
  EXPECT_EQ(seen, 7);
}

namespace {
// Prepaints its child and, when `undo` is set, takes that prepaint back, as a
// list does with a first attempt at its layout.
struct Attempt {
  // Its two flags of behaviour, the child and undo, are fixed when the element is made, so nothing
  // has to pass through these states.
  struct RequestLayoutState {};
  struct PrepaintState {};
  element::AnyElement child;
  bool undo;
  std::optional<element::ElementId> id() const { return std::nullopt; }
  std::pair<element::LayoutId, RequestLayoutState> request_layout(const std::optional<element::GlobalElementId>&,
                                                                  window::Window& w, App& app) {
    // The child's layout is requested first because its id is needed as the child of this
    // element's own layout node.
    const element::LayoutId child_id = child.request_layout(w, app);
    const element::LayoutId children[] = {child_id};
    return {w.request_layout(style::Style {}, children, app), {}};
  }
  PrepaintState prepaint(const std::optional<element::GlobalElementId>&, element::Bounds<element::Pixels>,
                         RequestLayoutState&, window::Window& w, App& app) {
    // Marks how far the frame's prepaint records reach before the child adds its own. Truncating
    // to this mark takes away what the child added and leaves earlier elements alone.
    const window::PrepaintIndex start = w.prepaint_index();
    (void)child.prepaint(w, app);
    if (undo) w.truncate_prepaint(start);
    return {};
  }
  void paint(const std::optional<element::GlobalElementId>&, element::Bounds<element::Pixels>, RequestLayoutState&,
             PrepaintState&, window::Window& w, App& app) {
    // After an undo the frame no longer holds the child's prepaint records, so the child must not
    // be painted.
    if (!undo) child.paint(w, app);
  }
};

// Makes the tally a view of its own, so that it can be cached and so skipped or replayed as a
// whole.
struct TallyView {
  std::shared_ptr<std::vector<std::string>> seen;
  element::AnyElement render(window::Window&, App&) { return element::make_element(Tally {seen}); }
};

// undo is read when the holder renders and is then fixed in the Attempt. Changing the shared flag
// has no effect until the holder is drawn again.
struct AttemptHolder {
  AnyView child;
  std::shared_ptr<bool> undo;
  element::AnyElement render(window::Window&, App&) { return element::make_element(Attempt {child.into_element(), *undo}); }
};
}  // namespace

namespace {
// A cached tally view drawn through an Attempt, whose prepaint the test can
// have taken back.
struct TakenBack {
  ViewWindow t;
  std::shared_ptr<std::vector<std::string>> seen = std::make_shared<std::vector<std::string>>();
  std::shared_ptr<bool> undo = std::make_shared<bool>(false);
  entity::Entity<TallyView> tally;
  entity::Entity<AttemptHolder> holder;

  TakenBack() {
    t.cx.update([&](App& app) {
      tally = app.new_entity<TallyView>([&](Context<TallyView>&) { return TallyView {seen}; });
      AnyView child = AnyView::from(tally).cached(row_style());
      holder = app.new_entity<AttemptHolder>([&](Context<AttemptHolder>&) { return AttemptHolder {child, undo}; });
    });
    *t.root = [view = AnyView::from(holder)](window::Window&, App&) { return view.into_element(); };
    t.update([](window::Window& w, App&) { w.request_redraw(); });
    // Draws the tally for real: it logs its first none and stores a state of 1, which the tests
    // later expect to be gone.
    t.frame();
    // The cached view is reused, and that prepaint is taken back: the frame
    // keeps nothing of it, and it is not painted.
    *undo = true;
    redraw_holder();
  }
  ~TakenBack() {
    *t.root = nullptr;
    holder = {};
    tally = {};
  }
  // Marks the holder alone, so the cached tally view below it may be reused. Both tests depend on
  // this differing from a redraw of the whole window.
  void redraw_holder() {
    t.cx.update([&](App& app) { app.notify(holder.entity_id()); });
    t.frame();
  }
};
}  // namespace

// A reuse carries over the states of the range it copies, and taking the prepaint back has to
// cancel that too. The frame after the undo then drops the tally's state, so the forced render
// logs none a second time. A state that was wrongly kept would log 1.
TEST(ElementState, AReusedRangeTakenBackDoesNotKeepTheStatesItTouched) {
  TakenBack f;
  // Every view renders again.
  *f.undo = false;
  f.t.update([](window::Window& w, App&) { w.request_redraw(); });
  f.t.frame();
  EXPECT_EQ(*f.seen, (std::vector<std::string> {"none", "none"}));
}

// The holder alone is notified here, so the tally view itself is unchanged and would qualify for
// reuse. The second none shows that it was rendered, and that its state went with the frame that
// took it back.
TEST(ViewCache, ACachedViewWhosePrepaintWasTakenBackRendersAgainInsteadOfReplayingIt) {
  TakenBack f;
  // Shown again, it has no output of the last frame to copy.
  *f.undo = false;
  f.redraw_holder();
  EXPECT_EQ(*f.seen, (std::vector<std::string> {"none", "none"}));
  f.redraw_holder();
  EXPECT_EQ(*f.seen, (std::vector<std::string> {"none", "none"})) << "reused again once drawn";
}

// The truncation happens while the access to A is still running, so the list is cut back at a
// moment when that access has yet to store its result. What remains from the start mark on must be
// the entry for B, made after the cut.
TEST(ElementState, AFirstAccessWhoseCallbackTakesItsPrepaintBackIsNotListed) {
  struct A {};
  struct B {};
  // Held outside the draw callback, so that the place of B can be compared with the frame's list
  // once drawing is over.
  auto places = std::make_shared<std::pair<window::ElementStatePlace, window::ElementStatePlace>>();
  auto start = std::make_shared<std::size_t>(0);
  ViewWindow t([places, start](window::Window& w, App&) {
    const window::PrepaintIndex index = w.prepaint_index();
    *start = index.accessed_element_states;
    // index was taken before this access, so the callback's truncation reaches back past the
    // access it runs in.
    w.with_element_state<A>(element::GlobalElementId({ElementId::name("a")}), places->first,
                            [&](std::optional<A>, window::Window& inner) {
                              // Takes back everything since before this access, then
                              // touches another state.
                              inner.truncate_prepaint(index);
                              inner.with_element_state<B>(element::GlobalElementId({ElementId::name("b")}),
                                                          places->second, [](std::optional<B>, window::Window&) {
                                                            return std::pair(0, B {});
                                                          });
                              return std::pair(0, A {});
                            });
    return components::empty();
  });
  t.frame();  // the first draw, where both states are new
  t.update([&](window::Window& w, App&) {
    const auto& accessed = w.rendered_frame().accessed_element_states;
    // Entries before start belong to whatever the window accessed ahead of this root, so they are
    // left out of the comparison.
    EXPECT_EQ(std::vector<window::ElementStateRef>(accessed.begin() + std::ptrdiff_t(*start), accessed.end()),
              std::vector<window::ElementStateRef> {places->second.ref});
  });
}

// The first round stores a state and is allowed to finish. In the second that state exists and is
// in use by the outer callback, so a nested access to the same type and id ends the process. The
// window is made inside the statement because the draw on opening can already be the one that
// stops.
TEST(ElementStateDeathTest, AReentrantAccessStops) {
  struct A {};
  EXPECT_DEATH(
      {
        ViewWindow t([](window::Window& w, App&) {
          element::GlobalElementId id({ElementId::integer(1)});
          for (int i = 0; i < 2; ++i) {
            w.with_element_state<A>(id, [&](std::optional<A>, window::Window& inner) {
              if (i == 1) {
                inner.with_element_state<A>(id, [](std::optional<A>, window::Window&) { return std::pair(0, A {}); });
              }
              return std::pair(0, A {});
            });
          }
          return components::empty();
        });
        t.frame();
      },
      "reentrant call to with_element_state for the same state type and element id");
}

namespace {
// Defers a copy of itself `depth` more times.
struct Deferrer {
  struct RequestLayoutState {};
  struct PrepaintState {};
  // How many further elements follow this one. At 0 nothing more is deferred, which ends the
  // chain.
  int depth;
  std::optional<element::ElementId> id() const { return std::nullopt; }
  std::pair<element::LayoutId, RequestLayoutState> request_layout(const std::optional<element::GlobalElementId>&,
                                                                  window::Window& w, App& app) {
    return {w.request_layout(style::Style {}, {}, app), {}};
  }
  PrepaintState prepaint(const std::optional<element::GlobalElementId>&, element::Bounds<element::Pixels>,
                         RequestLayoutState&, window::Window& w, App& app) {
    if (depth > 0) {
      // The copy gets its layout requested here, before it is handed over. Its own prepaint runs
      // in a later pass and may defer the next copy, so a depth of n needs n passes after the
      // root.
      auto next = element::make_element(Deferrer {depth - 1});
      (void)next.request_layout(w, app);
      w.defer_draw(std::move(next), {}, 0);
    }
    return {};
  }
  void paint(const std::optional<element::GlobalElementId>&, element::Bounds<element::Pixels> bounds,
             RequestLayoutState&, PrepaintState&, window::Window& w, App&) {
    // One quad for each element in the chain, so the number of quads in the scene tells how many
    // were painted.
    w.paint_quad(window::fill({bounds.origin, {px(1), px(1)}}, gray(0)));
  }
};

struct DeferringView {
  int depth;
  element::AnyElement render(window::Window&, App&) { return element::make_element(Deferrer {depth}); }
};
}  // namespace

// Sits exactly on the limit: the root's element and ten deferred copies paint 1 + 10 = 11 quads. A
// limit that was off by one would stop here.
TEST(DeferredDraws, TenPassesAreAllowedAndEachPassPaintsAfterTheRoot) {
  ViewWindow t;
  t.cx.update([&](App& app) {
    auto view = AnyView::from(app.new_entity<DeferringView>([](Context<DeferringView>&) { return DeferringView {10}; }));
    *t.root = [view](window::Window&, App&) { return view.into_element(); };
  });
  t.update([](window::Window& w, App&) { w.request_redraw(); });
  t.frame();
  EXPECT_EQ(t.platform_window().last_scene().quads().size(), 11u);
}

TEST(DeferredDrawsDeathTest, AnEleventhPassStops) {
  // One step past the limit, with a depth of 11. The whole set-up is inside the statement, so it
  // runs in the child process that is expected to die.
  EXPECT_DEATH(
      {
        ViewWindow t;
        t.cx.update([&](App& app) {
          auto view =
              AnyView::from(app.new_entity<DeferringView>([](Context<DeferringView>&) { return DeferringView {11}; }));
          *t.root = [view](window::Window&, App&) { return view.into_element(); };
        });
        t.update([](window::Window& w, App&) { w.request_redraw(); });
        t.frame();
      },
      "Exceeded maximum \\(10\\) deferred depth");
}

}  // namespace loom::tests
