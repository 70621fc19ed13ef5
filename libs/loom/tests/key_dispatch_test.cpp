/*
 * Checks how a key press travels from the platform window to listeners, and tests the dispatch
 * tree on its own. Fixture draws a few nodes with key contexts and listeners that append to a log;
 * a test picks the bindings, sets the focus, simulates keys and compares the log, the typed text
 * or the propagate flag, which is false once a key is handled or held. Timeouts are reached by
 * advance_clock. The DispatchTree tests build trees by hand with push and pop calls.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "loom/app/app.h"
#include "loom-testing/test_app_context.h"

namespace loom::tests {

using namespace std::chrono_literals;
using app::App;
using keymap::KeyBinding;
using keymap::KeyContext;
using window::DispatchPhase;
using window::Window;
using window::WindowBuilder;

LOOM_ACTION(Send, "conversation_input::Send");
LOOM_ACTION(Go, "test::Go");
LOOM_ACTION(GoTwice, "test::GoTwice");
LOOM_ACTION(Shifted, "test::Shifted");

// A window with one focusable input inside a workspace node; the test
// picks the listeners.
struct Fixture {
  loom_testing::TestAppContext cx;
  std::vector<std::string> log;
  std::optional<focus::FocusHandle> input_focus;
  std::optional<focus::FocusHandle> other_focus;
  window::AnyWindowHandle handle;
  std::shared_ptr<std::string> typed = std::make_shared<std::string>();

  explicit Fixture(std::vector<KeyBinding> bindings) {
    cx.update([&](App& app) {
      input_focus = app.focus_handle();
      other_focus = app.focus_handle();
      app.bind_keys(std::move(bindings));
    });
    WindowBuilder builder;
    // The renderer and its listeners hold this, so a Fixture must stay where it was constructed
    // while its window is open.
    builder.build_root_view = [this](Window&, App&) -> Window::Renderer {
      return [this](Window& w, App&) {
        // What is set inside a with_node callback belongs to the node it opens. This gives a
        // Workspace node with the ConversationInput node and the other_focus node side by side in
        // it.
        w.with_node([&] {
          w.set_key_context(KeyContext::parse("Workspace").value());
          w.on_action<Go>([this](const Go&, DispatchPhase phase, Window&, App&) {
            // An action listener is called on the way down in Capture and on the way up in Bubble;
            // logging one phase keeps one entry per handled action.
            if (phase == DispatchPhase::Bubble) log.push_back("workspace go");
          });
          w.with_node([&] {
            w.set_key_context(KeyContext::parse("ConversationInput").value());
            w.register_focus(*input_focus);
            w.on_action<Send>([this](const Send&, DispatchPhase phase, Window&, App&) {
              log.push_back(phase == DispatchPhase::Capture ? "send capture" : "send");
            });
            w.on_action<Go>([this](const Go&, DispatchPhase phase, Window&, App&) {
              if (phase == DispatchPhase::Bubble) log.push_back("go");
            });
            w.on_action<GoTwice>([this](const GoTwice&, DispatchPhase phase, Window&, App&) {
              if (phase == DispatchPhase::Bubble) log.push_back("go twice");
            });
            w.on_action<Shifted>([this](const Shifted&, DispatchPhase phase, Window&, App&) {
              if (phase == DispatchPhase::Bubble) log.push_back("shift tap");
            });
            w.on_key_event([this](const window::KeyEvent& event, DispatchPhase phase, Window&, App&) {
              if (const auto* down = std::get_if<window::KeyDownEvent>(&event); down && phase == DispatchPhase::Bubble)
                log.push_back("key " + down->keystroke.key);
            });
          });
          // Has no context or listeners of its own, so while it is focused the input's context and
          // listeners are off the path.
          w.with_node([&] { w.register_focus(*other_focus); });
        });
      };
    };
    handle = cx.update([&](App& app) { return app.open_window(std::move(builder)).value(); });
    window()->set_input_handler(std::make_unique<loom_testing::TestInputHandler>(typed));
  }
  ~Fixture() {
    input_focus.reset();
    other_focus.reset();
  }
  // Null once the window has been closed, as the ctrl-w test checks.
  loom_testing::TestPlatformWindow* window() { return cx.platform().window(handle); }
  void focus(const focus::FocusHandle& handle_to_focus) {
    cx.update([&](App& app) {
      (void)app.update_window(handle, [&](Window& w, App& app) { w.focus(handle_to_focus, app); });
    });
  }
};

// Without a context the binding is not tied to one part of the tree: ctrl-w below matches even
// with other_focus focused.
KeyBinding binding_of(const char* keys, std::unique_ptr<action::Action> action, std::optional<const char*> context = {}) {
  return KeyBinding::create(keys, std::move(action), context).value();
}

TEST(KeyDispatch, AKeyReachesTheFocusedElementsActionThroughItsContext) {
  Fixture f({binding_of("enter", std::make_unique<Send>(), "ConversationInput")});
  f.focus(*f.input_focus);
  auto result = f.window()->simulate_keystrokes("enter");
  EXPECT_EQ(f.log, (std::vector<std::string> {"send capture", "send"}));
  EXPECT_FALSE(result.propagate);
}

// With nothing focused, neither the ConversationInput context nor the input's key listener is on
// the path, so not even "key enter" is logged.
TEST(KeyDispatch, WithoutFocusOnlyTheRootPathIsTravelledAndTheKeyIsUnhandled) {
  Fixture f({binding_of("enter", std::make_unique<Send>(), "ConversationInput")});
  auto result = f.window()->simulate_keystrokes("enter");
  EXPECT_TRUE(f.log.empty());
  EXPECT_TRUE(result.propagate);
}

// Both the input and the workspace listen for Go. The inner one is reached first on the way up,
// and its handling ends the dispatch although it makes no call to stop it.
TEST(KeyDispatch, BubbleListenersHandleAndOuterNodesStayQuiet) {
  Fixture f({binding_of("ctrl-g", std::make_unique<Go>())});
  f.focus(*f.input_focus);
  f.window()->simulate_keystrokes("ctrl-g");
  EXPECT_EQ(f.log, (std::vector<std::string> {"go"}));
}

// Unlike an action listener, a key listener does not use the key up: the press is logged and still
// propagates.
TEST(KeyDispatch, UnboundKeysReachTheKeyListeners) {
  Fixture f({});
  f.focus(*f.input_focus);
  auto result = f.window()->simulate_keystrokes("x");
  EXPECT_EQ(f.log, (std::vector<std::string> {"key x"}));
  EXPECT_TRUE(result.propagate);
}

TEST(KeyDispatch, AShorterBindingRunsOnceThePendingTimeoutPasses) {
  Fixture f({binding_of("g", std::make_unique<Go>()), binding_of("g g", std::make_unique<GoTwice>())});
  f.focus(*f.input_focus);
  auto result = f.window()->simulate_keystrokes("g");
  EXPECT_FALSE(result.propagate);  // held as pending input
  EXPECT_TRUE(f.log.empty());
  // 999 ms plus the 1 ms below make exactly the one-second wait, so the binding must not run yet.
  f.cx.advance_clock(999ms);
  EXPECT_TRUE(f.log.empty());
  f.cx.advance_clock(1ms);
  EXPECT_EQ(f.log, (std::vector<std::string> {"go"}));
  EXPECT_TRUE(f.typed->empty());  // handled by its binding, never typed
}

TEST(KeyDispatch, AnotherKeyReplaysThePendingOneThenRunsNormally) {
  Fixture f({binding_of("g", std::make_unique<Go>()), binding_of("g g", std::make_unique<GoTwice>())});
  f.focus(*f.input_focus);
  f.window()->simulate_keystrokes("g");
  // h cannot continue "g g", so the waiting g is settled first and runs Go, and then h goes to the
  // key listener. The log checks that order.
  auto result = f.window()->simulate_keystrokes("h");
  EXPECT_EQ(f.log, (std::vector<std::string> {"go", "key h"}));
  EXPECT_TRUE(result.propagate);  // h itself is still unhandled
  f.cx.advance_clock(2s);
  EXPECT_EQ(f.log.size(), 2u);  // the timeout was cancelled
}

TEST(KeyDispatch, ASequenceWithoutAShorterBindingWaitsWithoutATimer) {
  Fixture f({binding_of("g g", std::make_unique<GoTwice>())});
  f.focus(*f.input_focus);
  // Takes the place of the constructor's handler, with which a lone g gets a timer, as the next
  // test shows. With no timer, g keeps waiting for the second one.
  f.window()->set_input_handler(std::make_unique<loom_testing::TestInputHandler>(f.typed, false));
  f.window()->simulate_keystrokes("g");
  EXPECT_EQ(f.cx.platform().pending_timers(), 0u);
  f.cx.advance_clock(5s);
  EXPECT_TRUE(f.log.empty());
  f.window()->simulate_keystrokes("g");
  EXPECT_EQ(f.log, (std::vector<std::string> {"go twice"}));
}

TEST(KeyDispatch, AnUnfinishedSequenceTypesItsCharacterOnceByTheReplay) {
  Fixture f({binding_of("g g", std::make_unique<GoTwice>())});
  f.focus(*f.input_focus);
  auto result = f.window()->simulate_keystrokes("g");
  EXPECT_FALSE(result.propagate);  // the text input does not get it now
  EXPECT_EQ(*f.typed, "");
  f.cx.advance_clock(1s);  // a focused text input gets a timer
  EXPECT_EQ(*f.typed, "g");
  f.cx.advance_clock(1s);
  EXPECT_EQ(*f.typed, "g");
}

TEST(KeyDispatch, ChangingFocusBetweenKeystrokesDiscardsTheFirst) {
  Fixture f({binding_of("g g", std::make_unique<GoTwice>())});
  f.focus(*f.input_focus);
  f.window()->simulate_keystrokes("g");
  f.focus(*f.other_focus);
  f.focus(*f.input_focus);
  // Counts as the first g of a new sequence, so GoTwice does not run and a keystroke is pending
  // again. Had the earlier g survived, the log would hold "go twice".
  f.window()->simulate_keystrokes("g");
  EXPECT_TRUE(f.log.empty());
  f.cx.update([&](App& app) {
    (void)app.update_window(f.handle, [](Window& w, App&) { EXPECT_TRUE(w.has_pending_keystrokes()); });
  });
}

// Shift alone becomes a keystroke when it is released with no other key in between. The press does
// not fire by itself, or the second half would log "shift tap" before "key a".
TEST(KeyDispatch, ALoneShiftTapIsAKeystrokeButShiftWithAKeyIsNot) {
  Fixture f({binding_of("shift", std::make_unique<Shifted>())});
  f.focus(*f.input_focus);
  keyboard::Modifiers shift;
  shift.shift = true;
  f.window()->simulate_input(window::ModifiersChangedEvent {shift, false});
  f.window()->simulate_input(window::ModifiersChangedEvent {{}, false});
  EXPECT_EQ(f.log, (std::vector<std::string> {"shift tap"}));
  f.log.clear();
  f.window()->simulate_input(window::ModifiersChangedEvent {shift, false});
  f.window()->simulate_keystrokes("shift-a");
  f.window()->simulate_input(window::ModifiersChangedEvent {{}, false});
  EXPECT_EQ(f.log, (std::vector<std::string> {"key a"}));
}

// Interceptors run ahead of the bindings. Stopping there keeps Send from running, but the key
// listeners still get the press, hence "key enter".
TEST(KeyDispatch, InterceptorsThatStopTheKeystrokeSkipTheBindings) {
  Fixture f({binding_of("enter", std::make_unique<Send>())});
  f.focus(*f.input_focus);
  auto sub = f.cx.update([&](App& app) {
    return app.intercept_keystrokes([](const window::KeystrokeEvent& event, Window&, App& app) {
      if (event.keystroke.key == "enter") app.stop_propagation();
      return true;
    });
  });
  f.window()->simulate_keystrokes("enter");
  EXPECT_EQ(f.log, (std::vector<std::string> {"key enter"}));
}

TEST(KeyDispatch, KeystrokeObserversSeeTheActionThatHandledTheKey) {
  Fixture f({binding_of("enter", std::make_unique<Send>(), "ConversationInput")});
  f.focus(*f.input_focus);
  std::vector<std::string> seen;
  auto sub = f.cx.update([&](App& app) {
    subscription::Subscription s;
    (void)app.update_window(f.handle, [&](Window& w, App& app) {
      s = w.observe_keystrokes(
          [&](const window::KeystrokeEvent& event, Window&, App&) {
            // Writes key, action and context depth. For enter that is Send's name and 2, for
            // Workspace and ConversationInput; x has no action, so the null check yields "none".
            seen.push_back(event.keystroke.key + ":" + (event.action ? std::string(event.action->name()) : "none") +
                           ":" + std::to_string(event.context_stack.size()));
          },
          app);
    });
    return s;
  });
  f.window()->simulate_keystrokes("enter x");
  EXPECT_EQ(seen, (std::vector<std::string> {"enter:conversation_input::Send:2", "x:none:2"}));
}

TEST(KeyDispatch, GlobalListenersTakeDispatchedActionsAwayFromTheWindow) {
  Fixture f({});
  f.focus(*f.input_focus);
  // The dispatch below names no window, so the active one decides where Go lands.
  f.cx.platform().set_active_window(f.handle);
  f.cx.update([&](App& app) { app.dispatch_action(Go {}); });
  EXPECT_EQ(f.log, (std::vector<std::string> {"go"}));  // deferred to the active window's focused element
  int global = 0;
  f.cx.update([&](App& app) {
    // With an application listener present the same action stays away from the window: the count
    // reaches 2, one per phase, and the log keeps its single earlier entry.
    app.on_action<Go>([&](const Go&, DispatchPhase, App&) { ++global; });
    app.dispatch_action(Go {});
  });
  EXPECT_EQ(global, 2);  // capture and bubble
  EXPECT_EQ(f.log.size(), 1u);
}

// A bound action that no element listens for, such as Close Window,
// reaches the application's listeners once the key press is over, so that
// they may close the window the key went to; the key counts as handled.
// Without such listeners the key stays unhandled.
TEST(KeyDispatch, ABoundActionNoElementTakesGoesToTheApplicationsListenersAfterTheKey) {
  Fixture f({binding_of("ctrl-w", std::make_unique<Shifted>()), binding_of("ctrl-q", std::make_unique<GoTwice>())});
  // The path to other_focus has no listener for Shifted or GoTwice. With the input focused, its
  // own listeners would take both actions before the application's were asked.
  f.focus(*f.other_focus);
  EXPECT_TRUE(f.window()->simulate_keystrokes("ctrl-q").propagate);
  std::vector<std::string> global;
  f.cx.update([&](App& app) {
    app.on_action<Shifted>([&](const Shifted&, DispatchPhase phase, App& app) {
      global.push_back(phase == DispatchPhase::Capture ? "capture" : "bubble");
      if (phase == DispatchPhase::Bubble) (void)app.update_window(f.handle, [](Window& w, App&) { w.remove_window(); });
    });
  });
  auto result = f.window()->simulate_keystrokes("ctrl-w");
  EXPECT_FALSE(result.propagate);
  EXPECT_EQ(global, (std::vector<std::string> {"capture", "bubble"}));
  EXPECT_TRUE(f.log.empty());
  EXPECT_EQ(f.cx.platform().window(f.handle), nullptr);
}

// Ctrl with the key that gives "с" (Cyrillic) on a Russian layout and "c"
// on the keyboard's Latin one: a binding written with the Cyrillic letter
// matches first, else the Latin one does.
TEST(KeyDispatch, AKeyOfAnotherScriptMatchesByItsLatinKeyWhenNothingMatchesItself) {
  const auto press = [](Fixture& f) {
    // The bytes d1 81 are the UTF-8 form of the Cyrillic letter. The event carries that keystroke
    // first and the Latin one last, both with Ctrl.
    keyboard::Keystroke cyrillic {"\xd1\x81", "\xd1\x81", {.control = true}};
    window::KeyDownEvent down {cyrillic, false, false, keyboard::Keystroke {"c", "c", {.control = true}}};
    return f.window()->simulate_input(down);
  };
  {
    Fixture f({binding_of("ctrl-c", std::make_unique<Go>())});
    f.focus(*f.input_focus);
    EXPECT_FALSE(press(f).propagate);
    EXPECT_EQ(f.log, (std::vector<std::string> {"go"}));
  }
  {
    // Both letters are bound. The Cyrillic keystroke wins and the Latin one does not run as well:
    // one entry, not two.
    Fixture f({binding_of("ctrl-\xd1\x81", std::make_unique<GoTwice>()), binding_of("ctrl-c", std::make_unique<Go>())});
    f.focus(*f.input_focus);
    press(f);
    EXPECT_EQ(f.log, (std::vector<std::string> {"go twice"}));
  }
  {
    // Neither letter is bound, so the key listener gets the press, with the Cyrillic key and not
    // the Latin one.
    Fixture f({binding_of("ctrl-x", std::make_unique<Go>())});
    f.focus(*f.input_focus);
    EXPECT_TRUE(press(f).propagate);
    EXPECT_EQ(f.log, (std::vector<std::string> {"key \xd1\x81"}));
  }
}

TEST(KeyDispatch, MenuActionsAndAvailabilityGoThroughThePlatformHooks) {
  Fixture f({});
  f.focus(*f.input_focus);
  f.cx.platform().set_active_window(f.handle);
  // Send has a listener on the focused path and NoAction has none. The hooks take no window, so
  // the active window set above is the one asked.
  EXPECT_TRUE(f.cx.platform().action_availability_callback()(Send {}));
  EXPECT_FALSE(f.cx.platform().action_availability_callback()(action::no_action::NoAction {}));
  f.cx.platform().menu_action_callback()(Send {});
  EXPECT_EQ(f.log, (std::vector<std::string> {"send capture", "send"}));
}

TEST(KeyDispatch, ClearingPendingInputThroughThePlatformHook) {
  Fixture f({binding_of("g g", std::make_unique<GoTwice>())});
  f.focus(*f.input_focus);
  f.window()->simulate_keystrokes("g");
  f.cx.platform().clear_pending_input_callback()();
  f.cx.update([&](App& app) {
    (void)app.update_window(f.handle, [](Window& w, App&) { EXPECT_FALSE(w.has_pending_keystrokes()); });
  });
}

TEST(DispatchTree, MakeNodeCurrentRebuildsTheStacksFromTheAncestry) {
  dispatch::DispatchTree tree(std::make_shared<keymap::Keymap>());
  tree.push_node();
  tree.set_key_context(KeyContext::parse("Root").value());
  auto middle = tree.push_node();
  tree.set_key_context(KeyContext::parse("Middle").value());
  // The leaf gets no context, so its path has three nodes but the context stack has two entries,
  // root first.
  auto leaf = tree.push_node();
  tree.pop_node();
  tree.pop_node();
  tree.pop_node();
  (void)middle;
  // The three pops emptied the node stack, so the leaf's ancestors have to be found again from the
  // tree itself.
  tree.make_node_current(leaf);
  EXPECT_EQ(tree.active_node_id(), leaf);
  auto path = tree.dispatch_path(leaf);
  EXPECT_EQ(path.size(), 3u);
  auto stack = tree.context_stack(path);
  ASSERT_EQ(stack.size(), 2u);
  EXPECT_TRUE(stack[0].contains("Root"));
  EXPECT_TRUE(stack[1].contains("Middle"));
}

namespace {
// Makes a new object on each call, so comparing pointers tells which listener a node holds.
dispatch::ActionListenerFn action_listener() {
  return std::make_shared<xstd::UniqueFunction<void(const action::Action&, DispatchPhase, Window&, App&)>>(
      [](const action::Action&, DispatchPhase, Window&, App&) {});
}
}  // namespace

TEST(DispatchTree, ListenersAndContextsStayWithTheirNodesWhenTheTreeIsCut) {
  dispatch::DispatchTree tree(std::make_shared<keymap::Keymap>());
  auto root = tree.push_node();
  auto child = tree.push_node();
  auto child_listener = action_listener();
  tree.on_action(type_id<Go>(), child_listener);
  tree.pop_node();
  // The root asks for its listeners after its child did.
  auto root_listener = action_listener();
  // Listeners are thus added in the order child, root, dropped, which differs from the order of
  // the nodes.
  tree.on_action(type_id<Send>(), root_listener);
  tree.set_key_context(KeyContext::parse("Root").value());
  auto dropped = tree.push_node();
  tree.set_key_context(KeyContext::parse("Dropped").value());
  tree.on_action(type_id<Go>(), action_listener());
  tree.pop_node();
  // Nodes are numbered in push order, so cutting at dropped, number 2, keeps root and child and
  // must take the dropped context and listener away.
  tree.truncate(dropped);
  ASSERT_EQ(tree.len(), 2u);
  ASSERT_EQ(tree.action_listeners(root).size(), 1u);
  EXPECT_EQ(tree.action_listeners(root)[0].listener, root_listener);
  ASSERT_EQ(tree.action_listeners(child).size(), 1u);
  EXPECT_EQ(tree.action_listeners(child)[0].listener, child_listener);
  auto stack = tree.context_stack(tree.dispatch_path(child));
  ASSERT_EQ(stack.size(), 1u);
  EXPECT_TRUE(stack[0].contains("Root"));
  EXPECT_TRUE(tree.key_listeners(child).empty());
  // A node pushed after the cut starts bare.
  auto again = tree.push_node();
  EXPECT_TRUE(tree.action_listeners(again).empty());
  EXPECT_FALSE(tree.key_context(again).has_value());
}

TEST(DispatchTree, ReusedNodesBringTheirListenersContextsFocusAndViewsUnderTheActiveNode) {
  const focus::FocusId focus {1, 7};
  const entity::EntityId view {1, 3};
  dispatch::DispatchTree old(std::make_shared<keymap::Keymap>());
  old.push_node();  // before the run
  // The run to be reused is nodes 1 and 2: a row with a view and a context, and a focusable child
  // with a listener.
  auto start = old.push_node();
  old.set_view_id(view);
  old.set_key_context(KeyContext::parse("Row").value());
  old.push_node();
  old.set_focus_id(focus);
  auto listener = action_listener();
  old.on_action(type_id<Go>(), listener);
  old.pop_node();
  old.pop_node();
  old.pop_node();

  dispatch::DispatchTree next(std::make_shared<keymap::Keymap>());
  auto outer = next.push_node();
  // This finished sibling makes the run land at 2 instead of 1. If it landed on its old numbers,
  // parent links copied without a shift would pass unnoticed.
  next.push_node();
  next.pop_node();
  const std::size_t base = next.len();
  // Brings old nodes 1 and 2 over as 2 and 3: the first hangs under outer, the active node, and
  // the second stays under the first. The result is true here, where the run holds the focus id
  // passed in.
  EXPECT_TRUE(next.reuse_nodes(old, start, old.len(), focus));
  next.pop_node();
  ASSERT_EQ(next.len(), base + 2);
  EXPECT_EQ(next.node(base).parent, outer);
  EXPECT_EQ(next.node(base + 1).parent, base);
  EXPECT_EQ(next.view_node(view), base);
  EXPECT_EQ(next.focusable_node_id(focus), base + 1);
  ASSERT_EQ(next.action_listeners(base + 1).size(), 1u);
  EXPECT_EQ(next.action_listeners(base + 1)[0].listener, listener);
  EXPECT_TRUE(old.action_listeners(start + 1).empty()) << "listeners move over";
  auto stack = next.context_stack(next.dispatch_path(base + 1));
  ASSERT_EQ(stack.size(), 1u);
  EXPECT_TRUE(stack[0].contains("Row"));
}

TEST(DispatchTreeDeathTest, PoppingAnEmptyStackStops) {
  dispatch::DispatchTree tree(std::make_shared<keymap::Keymap>());
  // EXPECT_DEATH runs the pop in a child process and matches its error output against the text, so
  // the test program itself goes on.
  EXPECT_DEATH(tree.pop_node(), "dispatch tree: pop of an empty node stack");
}

}  // namespace loom::tests
