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
    auto c = counts;
    return swatch(100, 20, gray(0.1f * float(index + 1)))
        .with_id(ElementId::name("row"))
        .on_click([c](const components::ClickEvent&, window::Window&, App&) { ++c->clicks; })
        .into_element();
  }
};

struct List {
  std::vector<AnyView> rows;
  float padding = 0;
  std::shared_ptr<Counts> counts;
  element::AnyElement render(window::Window&, App&) {
    ++counts->list;
    auto d = div().style([p = padding](StyleRefinement& s) {
      s.display = style::Display::Flex;
      s.flex_direction = style::FlexDirection::Column;
      s.padding.top = geometry::DefiniteLength(px(p));
    });
    for (const auto& row : rows) d.children.push_back(row.into_element());
    return std::move(d).into_element();
  }
};

StyleRefinement row_style() {
  StyleRefinement s;
  s.size.width = geometry::Length(px(100));
  s.size.height = geometry::Length(px(20));
  return s;
}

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

  CachedList() {
    t.cx.update([&](App& app) {
      std::vector<AnyView> views;
      for (int i = 0; i < 3; ++i) {
        rows.push_back(app.new_entity<Row>([&](Context<Row>&) { return Row {i, counts}; }));
        views.push_back(AnyView::from(rows.back()).cached(row_style()));
      }
      list = app.new_entity<List>([&](Context<List>&) { return List {views, 0, counts}; });
    });
    auto view = AnyView::from(list);
    *t.root = [view](window::Window&, App&) { return view.into_element(); };
    t.update([](window::Window& w, App&) { w.request_redraw(); });
  }
  void notify(entity::EntityId id) {
    t.cx.update([&](App& app) { app.notify(id); });
  }
};
}  // namespace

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
  f.t.release(5, 25);
  EXPECT_EQ(f.counts->clicks, 1);
  f.notify(f.list.entity_id());
  f.t.frame();
  f.t.press(5, 45);
  f.t.release(5, 45);
  EXPECT_EQ(f.counts->clicks, 2);
}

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

TEST(ElementState, StateLivesOnOnlyWhileAFrameTouchesIt) {
  auto seen = std::make_shared<std::vector<std::string>>();
  auto show = std::make_shared<bool>(true);
  struct Counter {
    int value = 0;
  };
  ViewWindow t([seen, show](window::Window& w, App&) {
    if (*show) {
      element::GlobalElementId id({ElementId::name("counter")});
      w.with_element_state<Counter>(id, [&](std::optional<Counter> state, window::Window&) {
        Counter c = state.value_or(Counter {});
        seen->push_back(state ? std::to_string(c.value) : "none");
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
  int depth;
  std::optional<element::ElementId> id() const { return std::nullopt; }
  std::pair<element::LayoutId, RequestLayoutState> request_layout(const std::optional<element::GlobalElementId>&,
                                                                  window::Window& w, App& app) {
    return {w.request_layout(style::Style {}, {}, app), {}};
  }
  PrepaintState prepaint(const std::optional<element::GlobalElementId>&, element::Bounds<element::Pixels>,
                         RequestLayoutState&, window::Window& w, App& app) {
    if (depth > 0) {
      auto next = element::make_element(Deferrer {depth - 1});
      (void)next.request_layout(w, app);
      w.defer_draw(std::move(next), {}, 0);
    }
    return {};
  }
  void paint(const std::optional<element::GlobalElementId>&, element::Bounds<element::Pixels> bounds,
             RequestLayoutState&, PrepaintState&, window::Window& w, App&) {
    w.paint_quad(window::fill({bounds.origin, {px(1), px(1)}}, gray(0)));
  }
};

struct DeferringView {
  int depth;
  element::AnyElement render(window::Window&, App&) { return element::make_element(Deferrer {depth}); }
};
}  // namespace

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
