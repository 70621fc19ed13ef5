/*
 * Takes elements held as AnyElement through layout, prepaint and paint, and checks the order of
 * those phases, the reuse of layout results and how long elements and layout ids may be used. The
 * tests open an ElementWindow and do their work in the callback given to frame, which supplies the
 * window and the app. An element is laid out first, by request_layout or by measure, then
 * prepainted, then painted; the death tests break that order or carry a handle or id into a later
 * frame. Probes are the leaves of a known size, and they can write their phases to a shared log.
 */
#include <functional>
#include <span>
#include <vector>

#include <gtest/gtest.h>

#include "element_fixture.h"
#include "loom/components/empty.h"

namespace loom::tests {

using element::AnyElement;
using element::ElementId;
using element::make_element;
using geometry::px;

namespace {
// The log is shared by pointer, so several probes can append to one vector and a test can compare
// the order of phases across elements.
Probe probe(float w, float h, std::shared_ptr<std::vector<std::string>> log = nullptr,
            std::optional<ElementId> id = std::nullopt) {
  return Probe {std::move(id), {px(w), px(h)}, std::move(log)};
}
}  // namespace

TEST(ElementLifecycle, MeasureRequestsTheLayoutAndComputesOnlyWhenTheSpaceChanges) {
  ElementWindow t;
  t.frame([](window::Window& w, app::App& app) {
    AnyElement e = make_element(probe(30, 20));
    // Taken as a baseline, so the checks below count only the computations caused by this element,
    // whatever the window has computed before.
    auto before = w.layout_engine().computations();
    auto size = e.measure({def(100), def(100)}, w, app);
    EXPECT_EQ(size, (geometry::Size<geometry::Pixels> {px(30), px(20)}));
    EXPECT_EQ(w.layout_engine().computations(), before + 1);
    (void)e.measure({def(100), def(100)}, w, app);
    // The same space was asked for again, so the earlier result is reused and the count stays at
    // before + 1.
    EXPECT_EQ(w.layout_engine().computations(), before + 1);
    (void)e.measure({def(50), def(100)}, w, app);
    // A change on one axis is enough: the width went from 100 to 50 while the height stayed, which
    // gives before + 2.
    EXPECT_EQ(w.layout_engine().computations(), before + 2);
    // NaN never equals itself: measured again each time, and no crash.
    (void)e.measure({def(NAN), def(100)}, w, app);
    (void)e.measure({def(NAN), def(100)}, w, app);
    // Both NaN measures compute, the second one too, so the count goes from 2 to 4 above the
    // baseline.
    EXPECT_EQ(w.layout_engine().computations(), before + 4);
    (void)e.measure({xtaffy::AvailableSpace::min_content(), def(100)}, w, app);
    (void)e.measure({xtaffy::AvailableSpace {xtaffy::AvailableSpace::Kind::MinContent, 5}, def(100)}, w, app);
    // Two measures add one computation. The second min-content value carries the number 5, yet it
    // still matches the first, so the number plays no part in comparing spaces of this kind.
    EXPECT_EQ(w.layout_engine().computations(), before + 5);
    (void)e.prepaint(w, app);
    // Repeated measuring leaves the element ready for prepaint, and prepaint has to come before
    // this call.
    e.paint(w, app);
  });
}

TEST(ElementLifecycle, AnElementWithAnIdPushesItForEveryPhase) {
  ElementWindow t;
  auto log = std::make_shared<std::vector<std::string>>();
  t.frame([&](window::Window& w, app::App& app) {
    // Pushed by the test itself, so the stack has depth 1 outside the elements and depth 2 while a
    // phase of the element with an id is running.
    w.push_element_id(ElementId::name("outer"));
    AnyElement e = make_element(probe(10, 10, log, ElementId::integer(3)));
    AnyElement plain = make_element(probe(10, 10, log));
    (void)e.request_layout(w, app);
    (void)plain.request_layout(w, app);
    // The id is on the stack only during the phase. If request_layout left it there, the depth
    // would be 2 here and the plain element would be logged under the wrong parent.
    EXPECT_EQ(w.element_id_depth(), 1u);
    (void)e.measure({def(100), def(100)}, w, app);
    (void)plain.measure({def(100), def(100)}, w, app);
    (void)e.prepaint(w, app);
    (void)plain.prepaint(w, app);
    e.paint(w, app);
    plain.paint(w, app);
    EXPECT_EQ(w.element_id_depth(), 1u);
    // Balances the push at the top of the callback; the elements have already removed their own
    // ids.
    w.pop_element_id();
  });
  // The global id is the path of ids from the outermost inwards, here the pushed name followed by
  // the element's own integer.
  const std::string gid = "UniqueElementId([Name(\"outer\"), Integer(3)])";
  // Three phases for two elements give six entries. The measure calls add none, because the layout
  // had already been requested and is not requested again. The plain probe stays at depth 1 and
  // logs no global id.
  std::vector<std::string> expected = {
      "request_layout depth=2 " + gid, "request_layout depth=1", "prepaint depth=2 " + gid, "prepaint depth=1",
      "paint 7 8 depth=2 " + gid,      "paint 7 8 depth=1",
  };
  EXPECT_EQ(*log, expected);
}

TEST(ElementLifecycle, AnEmptyBetweenTwoChildrenOfARowWithAGapTakesNoSpace) {
  ElementWindow t;
  t.frame([](window::Window& w, app::App& app) {
    Box row;
    row.style.display = style::Display::Flex;
    row.style.gap.width = geometry::DefiniteLength(px(10));
    row.children.push_back(make_element(probe(20, 10)));
    row.children.push_back(components::empty());
    row.children.push_back(make_element(probe(30, 10)));
    AnyElement root = make_element(std::move(row));
    // Max-content on both axes lets the row take its natural width, so the result is the sum of
    // its children and gaps and not a width imposed from outside.
    auto size = root.measure({xtaffy::AvailableSpace::max_content(), xtaffy::AvailableSpace::max_content()}, w, app);
    // 20 + 10 + 30 = 60, with a single gap. If the empty child took part in the layout there would
    // be two gaps and the width would be 70.
    EXPECT_EQ(size.width, px(60));
    // The empty element is still in the list of children; it is passed over by the layout, not
    // removed from the row.
    EXPECT_EQ(root.downcast<Box>()->children.size(), 3u);
    // Asking for a type the element does not hold gives a null pointer, so a caller can test the
    // type this way.
    EXPECT_EQ(root.downcast<Probe>(), nullptr);
    (void)root.prepaint(w, app);
    root.paint(w, app);
  });
}

TEST(ElementLifecycle, PrepaintReturnsTheFocusOnlyForTheFirstElementThatRecordsIt) {
  ElementWindow t;
  auto focus = t.cx.update([](app::App& app) { return app.focus_handle(); });
  // The focus is set before the frame starts, so that the id registered during prepaint is the one
  // the window has focused.
  t.cx.update([&](app::App& app) {
    app.update_window(t.handle, [&](window::Window& w, app::App& a) { w.focus(focus, a); }).value();
  });
  t.frame([&](window::Window& w, app::App& app) {
    Box focused;
    // Recording happens inside this box's prepaint, which is how the result can be tied to this
    // element and not to the frame as a whole.
    focused.on_prepaint = [&](window::Window& win) { win.register_focus_id(focus.id()); };
    AnyElement first = make_element(std::move(focused));
    AnyElement second = make_element(Box {});
    (void)first.measure({def(10), def(10)}, w, app);
    (void)second.measure({def(10), def(10)}, w, app);
    auto got = first.prepaint(w, app);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->id(), focus.id());
    // The focus id is already recorded in this frame, but not by this element, so its prepaint
    // returns nothing.
    EXPECT_FALSE(second.prepaint(w, app).has_value());
  });
}

TEST(ElementLifecycle, DeepTreesDoNotRunOffTheStack) {
  ElementWindow t;
  t.frame([](window::Window& w, app::App& app) {
    AnyElement inner = make_element(probe(5, 5));
    // Each pass moves the current element into a new box, so the probe ends up 3000 levels down
    // and measure, prepaint and paint each have to get through the whole chain.
    for (int i = 0; i < 3000; ++i) {
      Box b;
      b.children.push_back(std::move(inner));
      inner = make_element(std::move(b));
    }
    auto size = inner.measure({def(100), def(100)}, w, app);
    // The probe's height of 5 comes up through all the boxes unchanged, which shows that the
    // layout reached the innermost element.
    EXPECT_EQ(size.height, px(5));
    (void)inner.prepaint(w, app);
    inner.paint(w, app);
  });
}

// A table of call sequences, each run on a new element. Painting twice gives the same message as
// painting without prepaint, since one prepaint allows one paint.
TEST(ElementLifecycleDeathTest, WrongOrdersStopWithTheirMessages) {
  // The message is a pattern looked for in the error output of the dying process; the name is
  // printed when a case fails, to tell which row it was.
  struct Case {
    const char* name;
    std::function<void(AnyElement&, window::Window&, app::App&)> steps;
    const char* message;
  };
  const Case cases[] = {
      {"request_layout twice",
       [](AnyElement& e, window::Window& w, app::App& a) {
         (void)e.request_layout(w, a);
         (void)e.request_layout(w, a);
       },
       "must call request_layout only once"},
      {"prepaint first", [](AnyElement& e, window::Window& w, app::App& a) { (void)e.prepaint(w, a); },
       "must call request_layout before prepaint"},
      {"paint after request_layout",
       [](AnyElement& e, window::Window& w, app::App& a) {
         (void)e.request_layout(w, a);
         e.paint(w, a);
       },
       "must call prepaint before paint"},
      {"paint twice",
       [](AnyElement& e, window::Window& w, app::App& a) {
         (void)e.measure({def(10), def(10)}, w, a);
         (void)e.prepaint(w, a);
         e.paint(w, a);
         e.paint(w, a);
       },
       "must call prepaint before paint"},
      {"measure after prepaint",
       [](AnyElement& e, window::Window& w, app::App& a) {
         (void)e.measure({def(10), def(10)}, w, a);
         (void)e.prepaint(w, a);
         (void)e.measure({def(10), def(10)}, w, a);
       },
       "cannot measure after painting"},
  };
  for (const auto& c : cases) {
    // The statement runs in a child process, so the window and element are built inside it and the
    // stop of one case does not touch the next.
    EXPECT_DEATH(
        {
          ElementWindow t;
          t.frame([&](window::Window& w, app::App& app) {
            AnyElement e = make_element(probe(1, 1));
            c.steps(e, w, app);
          });
        },
        c.message)
        << c.name;
  }
}

// The element lives in an arena that has been cleared by the time the second frame uses the
// handle. Assigning to kept is allowed; the stop comes at the first use, so an element must be
// made anew for each frame.
TEST(ElementLifecycleDeathTest, AHandleKeptPastTheFrameStops) {
  EXPECT_DEATH(
      {
        ElementWindow t;
        AnyElement kept;
        t.frame([&](window::Window&, app::App&) { kept = make_element(probe(1, 1)); });
        t.frame([&](window::Window& w, app::App& app) { (void)kept.request_layout(w, app); });
      },
      "attempted to dereference an ArenaRef after its Arena was cleared");
}

// A layout id is a key into the nodes of its own frame. In the next frame the lookup stops instead
// of returning the bounds of some other node.
TEST(ElementLifecycleDeathTest, AStaleLayoutIdStops) {
  EXPECT_DEATH(
      {
        ElementWindow t;
        element::LayoutId stale;
        t.frame([&](window::Window& w, app::App& app) { stale = w.request_layout(style::Style {}, {}, app); });
        t.frame([&](window::Window& w, app::App&) { (void)w.layout_bounds(stale); });
      },
      "invalid SlotMap key used");
}

// Extends the check above to the overload that takes several ids and to ids passed as children of
// a new node.
TEST(ElementLifecycleDeathTest, AStaleLayoutIdStopsEveryUse) {
  using Use = std::function<void(window::Window&, app::App&, element::LayoutId)>;
  const std::vector<Use> uses {
      [](window::Window& w, app::App&, element::LayoutId id) {
        std::vector<geometry::Bounds<geometry::Pixels>> out;
        // The span views the by-value parameter, which lives until the call returns.
        w.layout_bounds(std::span(&id, 1), out);
      },
      [](window::Window& w, app::App& app, element::LayoutId id) {
        element::LayoutId fresh = w.request_layout(style::Style {}, {}, app);
        // One id is valid and one is stale: a fresh first child does not let the second one
        // through.
        const element::LayoutId children[] {fresh, id};
        (void)w.request_layout(style::Style {}, children, app);
      },
  };
  for (const Use& use : uses) {
    EXPECT_DEATH(
        {
          ElementWindow t;
          element::LayoutId stale;
          t.frame([&](window::Window& w, app::App& app) { stale = w.request_layout(style::Style {}, {}, app); });
          t.frame([&](window::Window& w, app::App& app) { use(w, app, stale); });
        },
        "invalid SlotMap key used");
  }
}

}  // namespace loom::tests
