/*
 * Sends presses, moves, wheel turns and file drops into a test window and checks which listeners
 * ran and what the scene then holds. The window tests draw a frame first, because input is matched
 * against what was laid out, and draw again to see the effect. Tooltip tests move a manual clock,
 * so their delays are exact. The hit-test cases skip the window and call `hit_test` on hitboxes
 * built by hand.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "view_fixture.h"

namespace loom::tests {

using components::ClickEvent;
using components::div;
using element::ElementId;
using geometry::px;
using style::StyleRefinement;
using namespace std::chrono_literals;

namespace {
// The drop listener is registered for this type, and the dragged value has the same one; the type
// is what links the source to the target.
struct Payload {
  std::string text;
};
}  // namespace

// A click needs a press and a release on the element, and the reported position is that of the
// release: pressed at x 10, released at x 20, it logs 20. The right button reaches the secondary
// listener and leaves `on_click` alone.
TEST(Clicks, APressAndReleaseOnTheElementClickOnceAndAReleaseOutsideDoesNot) {
  auto clicks = std::make_shared<std::vector<std::string>>();
  ViewWindow t([clicks](window::Window&, app::App&) {
    return div()
        .style([](StyleRefinement& s) { s.display = style::Display::Flex; })
        .child(swatch(100, 40)
                   .with_id(ElementId::name("button"))
                   .on_click([clicks](const ClickEvent& e, window::Window&, app::App&) {
                     // `std::get` throws if the click is not a mouse click, so this also checks
                     // the kind.
                     const auto& m = std::get<ClickEvent::Mouse>(e.kind);
                     clicks->push_back("click at " + std::to_string(int(m.up.position.x.value)));
                   })
                   .on_secondary_click([clicks](const ClickEvent&, window::Window&, app::App&) {
                     clicks->push_back("secondary");
                   })
                   .into_element())
        .into_element();
  });
  t.frame();
  t.move_to(10, 10);
  t.press(10, 10);
  t.release(20, 10);
  t.frame();
  t.press(10, 10);
  t.release(300, 300);  // released outside: nothing, and the press is cleared
  t.frame();
  // A release with no press before it. Had the outside release left the earlier press pending,
  // this would count as a second click.
  t.release(10, 10);
  t.frame();
  t.press(10, 10, window::MouseButton::Right);
  t.release(10, 10, window::MouseButton::Right);
  EXPECT_EQ(*clicks, (std::vector<std::string> {"click at 20", "secondary"}));
}

// Press and release both hit the swatch, yet without an id `on_click` stays silent. The mouse-down
// listener needs no id and runs twice for the one press, first in the capture phase and then in
// the bubble phase.
TEST(Clicks, AnElementWithoutAnIdGetsNoClicksButItsOwnMouseListeners) {
  auto log = std::make_shared<std::vector<std::string>>();
  ViewWindow t([log](window::Window&, app::App&) {
    return swatch(100, 40)
        .on_click([log](const ClickEvent&, window::Window&, app::App&) { log->push_back("click"); })
        .on_mouse_down([log](const window::MouseDownEvent&, window::DispatchPhase phase, const window::Hitbox&,
                             window::Window&, app::App&) {
          log->push_back(phase == window::DispatchPhase::Capture ? "down capture" : "down bubble");
        })
        .into_element();
  });
  t.frame();
  t.press(5, 5);
  t.release(5, 5);
  EXPECT_EQ(*log, (std::vector<std::string> {"down capture", "down bubble"}));
}

TEST(Clicks, ACaptureListenerThatStopsPropagationKeepsBubbleListenersAndThePlatformSeesIt) {
  auto log = std::make_shared<std::vector<std::string>>();
  ViewWindow t([log](window::Window&, app::App&) {
    return swatch(100, 40)
        .on_mouse_down([log](const window::MouseDownEvent&, window::DispatchPhase phase, const window::Hitbox&,
                             window::Window& w, app::App&) {
          log->push_back(phase == window::DispatchPhase::Capture ? "capture" : "bubble");
          // Called in whichever phase runs. As capture comes first, the bubble call is not reached
          // and the log holds one entry.
          w.stop_propagation();
        })
        .into_element();
  });
  t.frame();
  auto result = t.press(5, 5);
  // The stop is also reported to the caller of the input, which stands for the platform here.
  EXPECT_FALSE(result.propagate);
  EXPECT_EQ(*log, (std::vector<std::string> {"capture"}));
}

TEST(DragAndDrop, ADraggedValueReleasedOverATargetReachesItsDropListener) {
  auto dropped = std::make_shared<std::vector<std::string>>();
  ViewWindow t([dropped](window::Window&, app::App&) {
    return div()
        .style([](StyleRefinement& s) { s.display = style::Display::Flex; })
        .child(swatch(50, 50)
                   .with_id(ElementId::name("source"))
                   .on_drag(Payload {"hello"},
                            [](geometry::Point<geometry::Pixels>, window::Window&, app::App&) -> window::ViewBuilder {
                              return [](window::Window&, app::App&) { return swatch(8, 8, gray(0.1f)).into_element(); };
                            })
                   .into_element())
        .child(swatch(50, 50)
                   .with_id(ElementId::name("target"))
                   .on_drop<Payload>([dropped](const Payload& p, window::Window&, app::App&) { dropped->push_back(p.text); })
                   .into_element())
        .into_element();
  });
  t.frame();
  t.move_to(10, 10);
  t.press(10, 10);
  // The pointer has moved 2 px from the press. The distance must exceed 2, so the move to x 13
  // below is the one that starts the drag.
  t.move_to(12, 10);  // exactly the threshold: no drag yet
  bool dragging = false;
  t.cx.update([&](app::App& app) { dragging = app.has_active_drag(); });
  EXPECT_FALSE(dragging);
  t.move_to(13, 10);
  t.cx.update([&](app::App& app) { dragging = app.has_active_drag(); });
  EXPECT_TRUE(dragging);
  t.frame();
  // The dragged view is drawn at 70 - 13 = 57 and 20 - 10 = 10. The offset (13, 10) is where the
  // pointer stood inside the source when the drag began.
  t.move_to(70, 20);
  // The dragged view follows the pointer, drawn over the window.
  EXPECT_EQ(t.frame(),
            "1 quad 0,0 50x50\n"
            "2 quad 50,0 50x50\n"
            "3 quad 57,10 8x8\n");  // the pointer minus the press offset in the source
  t.release(70, 20);
  EXPECT_EQ(*dropped, (std::vector<std::string> {"hello"}));
  // The release also ends the drag, so no value is left active for later input.
  t.cx.update([&](app::App& app) { dragging = app.has_active_drag(); });
  EXPECT_FALSE(dragging);
}

// Files from outside go through the same drag state as values inside the window: `Entered` starts
// a drag holding the paths, `Pending` moves the pointer, and `Submit` drops them on the listener
// registered for `ExternalPaths`.
TEST(DragAndDrop, FilesDraggedInBecomeADragThatDropListenersOfThePathsReceive) {
  auto dropped = std::make_shared<std::size_t>(0);
  ViewWindow t([dropped](window::Window&, app::App&) {
    return swatch(100, 100)
        .with_id(ElementId::name("drop"))
        .on_drop<window::ExternalPaths>(
            [dropped](const window::ExternalPaths& p, window::Window&, app::App&) { *dropped = p.paths.size(); })
        .into_element();
  });
  t.frame();
  window::ExternalPaths paths {{"/tmp/a.txt", "/tmp/b.png"}};
  t.input(window::FileDropEvent {window::FileDropEvent::Entered {{px(10), px(10)}, paths}});
  t.input(window::FileDropEvent {window::FileDropEvent::Pending {{px(20), px(20)}}});
  // Draws while the drag is active, so the drop is tested against a frame laid out during it.
  t.frame();
  t.input(window::FileDropEvent {window::FileDropEvent::Submit {{px(20), px(20)}}});
  EXPECT_EQ(*dropped, 2u);
}

TEST(DragAndDrop, FilesDraggedInLiveInAnEntityWhoseViewDrawsNothingUnderThePointer) {
  ViewWindow t([](window::Window&, app::App&) { return swatch(100, 100).into_element(); });
  t.frame();
  std::vector<std::size_t> created;
  // Declared outside the update so that the observer is still registered when the files enter.
  subscription::Subscription observed;
  t.cx.update([&](app::App& app) {
    observed = app.observe_new<window::ExternalPaths>(
        [&](window::ExternalPaths& p, window::Window* w, app::Context<window::ExternalPaths>&) {
          created.push_back(p.paths.size());
          EXPECT_NE(w, nullptr) << "made in the window's input update";
        });
  });
  // The reported name is a fixed string that does not follow the C++ scope `window`, so moving the
  // type must not change it.
  EXPECT_EQ(type_name<window::ExternalPaths>(), "loom::mouse::file_drop_event::ExternalPaths");
  window::ExternalPaths paths {{"/tmp/a.txt", "/tmp/b.png"}};
  t.input(window::FileDropEvent {window::FileDropEvent::Entered {{px(10), px(10)}, paths}});
  EXPECT_EQ(created, (std::vector<std::size_t> {2}));
  EXPECT_EQ(t.frame(), "1 quad 0,0 100x100\n") << "the drag's view is empty";
  // Files entering while a drag is active are dropped: no second entity.
  t.input(window::FileDropEvent {window::FileDropEvent::Entered {{px(12), px(10)}, paths}});
  EXPECT_EQ(created.size(), 1u);
  // Leaving the window ends the drag without a drop.
  t.input(window::FileDropEvent {window::FileDropEvent::Exited {}});
  bool dragging = true;
  t.cx.update([&](app::App& app) { dragging = app.has_active_drag(); });
  EXPECT_FALSE(dragging);
}

TEST(Scrolling, TheWheelMovesTheChildrenAndThePrepaintClampsToTheRange) {
  // The children must not shrink: the column would otherwise squeeze them into its 100 px and
  // leave nothing to scroll. Their heights add up to 180.004, which gives a scroll range of 80
  // once rounded to hundredths.
  ViewWindow t([](window::Window&, app::App&) {
    return div()
        .with_id(ElementId::name("list"))
        .style([](StyleRefinement& s) {
          sized(s, 100, 100);
          s.display = style::Display::Flex;
          s.flex_direction = style::FlexDirection::Column;
          s.overflow.y = style::Overflow::Scroll;
        })
        .child(swatch(100, 80).style([](StyleRefinement& s) { s.flex_shrink = 0.0f; }).into_element())
        .child(swatch(100, 100.004f).style([](StyleRefinement& s) { s.flex_shrink = 0.0f; }).into_element())
        .into_element();
  });
  t.frame();
  t.move_to(50, 50);
  t.wheel(50, 50, 0, -30);
  EXPECT_EQ(t.frame(),
            "1 quad 0,-30 100x80 clip 0,0 100x100\n"
            "2 quad 0,50 100x100 clip 0,0 100x100\n");
  // The offset would be -530 and is pulled back to -80. That puts the first child at -80 to 0 and
  // the second at 0.
  t.wheel(50, 50, 0, -500);  // past the end: clamped back at the next prepaint
  // The first child now lies wholly above the clip and is dropped.
  EXPECT_EQ(t.frame(), "1 quad 0,0 100x100\n");
  // A NaN added to the offset would stay there, since a sum with NaN is NaN. The turn by 1000
  // afterwards shows that the offset is still a number and clamps to 0.
  t.wheel(50, 50, 0, NAN);
  (void)t.frame();
  t.wheel(50, 50, 0, 1000);
  EXPECT_EQ(t.frame(), "1 quad 0,0 100x80\n2 quad 0,80 100x100 clip 0,0 100x100\n");
}

TEST(Scrolling, ClampingKeepsTheMaximumToAHundredthOfAPixel) {
  // The builder captures a copy, yet the test reads and sets the scroll state through its own
  // handle, so copies must share that state.
  components::ScrollHandle handle;
  ViewWindow t([handle](window::Window&, app::App&) {
    return div()
        .track_scroll(handle)
        .style([](StyleRefinement& s) {
          sized(s, 100, 100);
          s.overflow.y = style::Overflow::Scroll;
        })
        .child(swatch(100, 200.004f).into_element())
        .into_element();
  });
  t.frame();
  // 200.004 - 100 = 100.004, rounded to 100. Without the rounding the list could scroll by a
  // sliver nobody can see.
  EXPECT_EQ(handle.max_offset().height, px(100.0f));
  // Offsets are negative when scrolled down, so -150 lies 50 px past the end.
  handle.set_offset({px(0), px(-150)});
  // A redraw is requested explicitly, so that the frame runs the prepaint that does the clamping.
  t.update([](window::Window& w, app::App&) { w.request_redraw(); });
  t.frame();
  EXPECT_EQ(handle.offset().y, px(-100));
  // Holds for a single prepaint: the next frame keeps -150, and the one after it clamps to -100
  // again.
  handle.skip_next_vertical_clamp();
  handle.set_offset({px(0), px(-150)});
  t.update([](window::Window& w, app::App&) { w.request_redraw(); });
  t.frame();
  EXPECT_EQ(handle.offset().y, px(-150)) << "one prepaint leaves it";
  t.update([](window::Window& w, app::App&) { w.request_redraw(); });
  t.frame();
  EXPECT_EQ(handle.offset().y, px(-100));
}

TEST(Tooltips, ShownAfterTheDelayOnTheManualClockAndGoneWhenThePointerLeaves) {
  ViewWindow t([](window::Window&, app::App&) {
    return div()
        .style([](StyleRefinement& s) { sized(s, 140, 100); })
        .child(swatch(40, 20)
                   .with_id(ElementId::name("tipped"))
                   .tooltip([](window::Window&, app::App&) -> std::optional<std::pair<window::ViewBuilder, bool>> {
                     // The pair holds the builder of the tooltip's view and a flag that says
                     // whether the pointer may rest on the tooltip.
                     return std::pair(window::ViewBuilder([](window::Window&, app::App&) {
                                        return swatch(120, 10, gray(0.2f)).into_element();
                                      }),
                                      false);
                   })
                   .into_element())
        .into_element();
  });
  // A window 140 px wide is too narrow for a 120 px tooltip on either side of the pointer, which
  // forces the fallback position.
  t.platform_window().simulate_resize({px(140), px(100)});
  t.frame();
  t.move_to(30, 5);
  t.cx.advance_clock(400ms);
  EXPECT_EQ(t.frame(), "1 quad 0,0 40x20\n");
  t.move_to(31, 6);  // moving within the element does not restart the delay
  // 400 + 100 = 500 ms since the pointer entered. If the small move had restarted the delay, only
  // 100 ms would have passed.
  t.cx.advance_clock(100ms);
  // 31 + 1 + 120 > 140 and 31 - 120 - 1 < 0: placed at x 0.
  EXPECT_EQ(t.frame(),
            "1 quad 0,0 40x20\n"
            "2 quad 0,7 120x10\n");
  t.move_to(60, 60);
  // The first frame drawn after the pointer left has no tooltip.
  t.platform_window().simulate_frame(true);
  EXPECT_EQ(t.platform_window().last_scene().text(), "1 quad 0,0 40x20\n");
}

// The pointer leaves after 300 ms. The second that follows runs well past the 500 ms mark, so a
// delay task that had not been cancelled would show the tooltip.
TEST(Tooltips, LeavingBeforeTheDelayShowsNothing) {
  ViewWindow t([](window::Window&, app::App&) {
    return swatch(40, 20)
        .with_id(ElementId::name("tipped"))
        .tooltip([](window::Window&, app::App&) -> std::optional<std::pair<window::ViewBuilder, bool>> {
          return std::pair(window::ViewBuilder([](window::Window&, app::App&) { return swatch(10, 10).into_element(); }),
                           false);
        })
        .into_element();
  });
  t.frame();
  t.move_to(5, 5);
  t.cx.advance_clock(300ms);
  t.move_to(300, 300);
  t.cx.advance_clock(1s);
  EXPECT_EQ(t.frame(), "1 quad 0,0 40x20\n");
}

// The hover style is laid over the base style while the pointer is inside and disappears with it,
// so the second frame must have the original gray back. Both changes are read from a newly drawn
// frame.
TEST(Hover, TheHoverStyleFollowsThePointer) {
  ViewWindow t([](window::Window&, app::App&) {
    return swatch(40, 20, gray(0.5f))
        .with_id(ElementId::name("hoverable"))
        .hover([](StyleRefinement& s) { s.background = style::Background::solid(gray(0.9f)); })
        .into_element();
  });
  t.frame();
  t.move_to(5, 5);
  t.frame();
  EXPECT_EQ(t.platform_window().last_scene().quads().at(0).fill.color, gray(0.9f));
  t.move_to(100, 100);
  t.frame();
  EXPECT_EQ(t.platform_window().last_scene().quads().at(0).fill.color, gray(0.5f));
}

TEST(HitTests, BlockingDecidesHoverAndScrollCounts) {
  using window::HitboxBlocking;
  // The number of hitboxes found, and how many of them, counted from the top, take part in hover
  // and in scrolling on each axis.
  struct Case {
    HitboxBlocking middle;
    std::size_t ids, hover, scroll_x, scroll_y;
  };
  // The blocking box itself still counts, so a blocked count is 2: the top box and the middle one.
  // `BlockAll` removes the lowest box from the hit list altogether, while the other modes keep all
  // 3 ids and shorten just the counts they concern.
  const Case cases[] = {
      {HitboxBlocking::PassThrough, 3, 3, 3, 3}, {HitboxBlocking::BlockHover, 3, 2, 3, 3},
      {HitboxBlocking::BlockAll, 2, 2, 2, 2},    {HitboxBlocking::BlockScroll, 3, 3, 2, 2},
      {HitboxBlocking::BlockScrollX, 3, 3, 2, 3}, {HitboxBlocking::BlockScrollY, 3, 3, 3, 2},
  };
  for (const auto& c : cases) {
    std::vector<window::Hitbox> boxes(3);
    for (std::size_t i = 0; i < 3; ++i) {
      boxes[i].id = {i + 1};
      // All three boxes cover the same area, so their order of registration alone decides which is
      // on top.
      boxes[i].bounds = {{px(0), px(0)}, {px(10), px(10)}};
      boxes[i].content_mask = scene::ContentMask::from_bounds({{px(0), px(0)}, {px(100), px(100)}});
    }
    boxes[1].blocking = c.middle;
    auto hit = window::hit_test(boxes, {px(5), px(5)});
    EXPECT_EQ(hit.ids.size(), c.ids);
    EXPECT_EQ(hit.ids.front().value, 3u) << "the last registered first";
    EXPECT_EQ(hit.hover_count, c.hover);
    EXPECT_EQ(hit.scroll_x_count, c.scroll_x);
    EXPECT_EQ(hit.scroll_y_count, c.scroll_y);
  }
}

TEST(HitTests, TransformsMapThePointAndADegenerateOneUsesTheTranslation) {
  window::Hitbox box;
  box.id = {1};
  box.bounds = {{px(0), px(0)}, {px(10), px(10)}};
  box.content_mask = scene::ContentMask::from_bounds({{px(-100), px(-100)}, {px(200), px(200)}});
  // Scaled by 2 and moved by 50, the box covers x 50 to 70. The point 65 maps back to (65 - 50) ÷
  // 2 = 7.5, inside the box, and 75 maps to 12.5, outside.
  box.transform = scene::Transformation::identity().translate(50, 0).scale(2, 2);
  EXPECT_EQ(window::hit_test({&box, 1}, {px(65), px(5)}).ids.size(), 1u);
  EXPECT_EQ(window::hit_test({&box, 1}, {px(75), px(5)}).ids.size(), 0u);
  // A scale this close to zero cannot be usefully inverted, so just the translation is undone: 55
  // becomes 5, inside, and 65 becomes 15, outside.
  box.transform = {0.00001f, 0, 0, 0.00001f, 50, 0};
  EXPECT_EQ(window::hit_test({&box, 1}, {px(55), px(5)}).ids.size(), 1u);
  EXPECT_EQ(window::hit_test({&box, 1}, {px(65), px(5)}).ids.size(), 0u);
}

// The listener removes the window while the release is still being dispatched to it, so the
// dispatch has to notice that the window is gone before going on. Afterwards neither the app nor
// the platform may still know it.
TEST(Windows, AWindowClosedByAListenerDuringDispatchIsNotUsedAfterward) {
  ViewWindow t([](window::Window&, app::App&) {
    return swatch(40, 20)
        .with_id(ElementId::name("closer"))
        .on_click([](const ClickEvent&, window::Window& w, app::App&) { w.remove_window(); })
        .into_element();
  });
  t.frame();
  t.press(5, 5);
  t.release(5, 5);
  bool gone = false;
  t.cx.update([&](app::App& app) { gone = app.find_window(t.handle.id) == nullptr; });
  EXPECT_TRUE(gone);
  EXPECT_EQ(t.cx.platform().window(t.handle), nullptr);
}

}  // namespace loom::tests

namespace loom::tests {
namespace {
// A 40 x 20 element whose tooltip (50 x 10) appears at the pointer plus (1, 1).
ViewWindow tipped_window(bool hoverable) {
  // `hoverable` is captured by value at each level, because the builders run after this function
  // has returned.
  return ViewWindow([hoverable](window::Window&, app::App&) {
    return div()
        .style([](StyleRefinement& s) { sized(s, 200, 100); })
        .child(swatch(40, 20)
                   .with_id(ElementId::name("tipped"))
                   .tooltip([hoverable](window::Window&, app::App&) -> std::optional<std::pair<window::ViewBuilder, bool>> {
                     return std::pair(window::ViewBuilder([](window::Window&, app::App&) {
                                        return swatch(50, 10, gray(0.2f)).into_element();
                                      }),
                                      hoverable);
                   })
                   .into_element())
        .into_element();
  });
}

// Draws even if nothing requested a frame, so a check sees the current tooltip state and not a
// scene kept from before.
std::string forced_frame(ViewWindow& t) {
  t.platform_window().simulate_frame(true);
  return t.platform_window().last_scene().text();
}

constexpr const char* kElementOnly = "1 quad 0,0 40x20\n";
// With the pointer at (30, 5) the tooltip starts at (31, 6) and covers x 31 to 81 and y 6 to 16.
// It overlaps the element from x 31 to 40, which the cases below rely on.
constexpr const char* kWithTooltip = "1 quad 0,0 40x20\n2 quad 31,6 50x10\n";
}  // namespace

TEST(Tooltips, AHoverableTooltipWaitsForThePointerAndStaysOnceItArrives) {
  auto t = tipped_window(true);
  t.platform_window().simulate_resize({px(200), px(100)});
  t.frame();
  t.move_to(30, 5);
  t.cx.advance_clock(500ms);
  EXPECT_EQ(t.frame(), kWithTooltip);
  t.move_to(120, 60);  // neither on the element nor on the tooltip
  EXPECT_EQ(forced_frame(t), kWithTooltip) << "waiting to hide";
  // The tooltip outlasts these 300 ms and is gone after 500 ms at the end of the test, so the hide
  // delay lies between the two.
  t.cx.advance_clock(300ms);
  // x 60 is inside the tooltip's 31 to 81 but past the element's 40, so resting on the tooltip
  // alone must keep it open.
  t.move_to(60, 10);  // on the tooltip, outside the element
  EXPECT_EQ(forced_frame(t), kWithTooltip);
  t.cx.advance_clock(1s);
  EXPECT_EQ(forced_frame(t), kWithTooltip) << "the hide was cancelled";
  // Presses and wheel turns leave a hoverable tooltip alone, over it or not.
  t.press(60, 10);
  t.release(60, 10);
  t.wheel(60, 10, 0, 5);
  EXPECT_EQ(forced_frame(t), kWithTooltip);
  t.move_to(150, 80);
  EXPECT_EQ(forced_frame(t), kWithTooltip);
  t.cx.advance_clock(500ms);
  // Uses `frame` instead of `forced_frame`, because the redraw has to come from the hide task.
  EXPECT_EQ(t.frame(), kElementOnly) << "hidden by the hide task, which redraws";
}

// Input on the element during the delay cancels the pending tooltip, and it stays away however
// long the pointer rests there. Leaving and entering again starts a full new delay of 500 ms.
TEST(Tooltips, APressOrWheelBeforeTheDelayShowsNothingUntilThePointerComesBack) {
  for (const bool wheel : {false, true}) {
    SCOPED_TRACE(wheel ? "wheel" : "press");
    auto t = tipped_window(false);
    t.platform_window().simulate_resize({px(200), px(100)});
    t.frame();
    t.move_to(5, 5);
    t.cx.advance_clock(200ms);
    if (wheel) {
      t.wheel(5, 5, 0, 5);
    } else {
      t.press(5, 5);
      t.release(5, 5);
    }
    t.cx.advance_clock(1s);
    EXPECT_EQ(t.frame(), kElementOnly);
    // Hovered anew, it waits its delay again.
    t.move_to(60, 60);
    // The move to (60, 60) took the pointer off the 40 × 20 element, so this one counts as a fresh
    // entry.
    t.move_to(30, 5);
    t.cx.advance_clock(500ms);
    EXPECT_EQ(t.frame(), kWithTooltip);
  }
}

TEST(Tooltips, APressOrWheelHidesAPlainTooltipUnlessThePointerIsOverIt) {
  struct Case {
    const char* name;
    float x, y;
    bool wheel;
    bool stays;
  };
  // The point (35, 10) lies in the overlap of element and tooltip, while (5, 5) is on the element
  // alone. A plain tooltip survives input in the overlap, since being over the tooltip decides,
  // not being over the element.
  const Case cases[] = {
      {"press over the tooltip and the element", 35, 10, false, true},
      {"wheel over the tooltip and the element", 35, 10, true, true},
      {"press on the element only", 5, 5, false, false},
      {"wheel on the element only", 5, 5, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new window for each case, so no tooltip or pointer state carries over.
    auto t = tipped_window(false);
    t.platform_window().simulate_resize({px(200), px(100)});
    t.frame();
    t.move_to(30, 5);
    t.cx.advance_clock(500ms);
    ASSERT_EQ(t.frame(), kWithTooltip);
    // Both points are on the element, so the move itself does not hide the tooltip and the result
    // is due to the press or the wheel.
    t.move_to(c.x, c.y);
    if (c.wheel) {
      t.wheel(c.x, c.y, 0, 5);
    } else {
      t.press(c.x, c.y);
      t.release(c.x, c.y);
    }
    EXPECT_EQ(forced_frame(t), c.stays ? kWithTooltip : kElementOnly);
  }
}

}  // namespace loom::tests
