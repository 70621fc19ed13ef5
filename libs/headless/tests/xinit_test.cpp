/*
 * Checks what headless::init leaves behind in an App: the key bindings and their order, three
 * globals and a log record. kBindings is the expected table, compared entry by entry with the
 * keymap and then replayed as keystrokes. For the replay, Fixture opens a window whose nodes carry
 * the key contexts and log the name of each action that reaches them, and press() focuses one
 * node, types and returns that log. The last test looks at the action types themselves and at
 * their registry.
 */
#include "headless/xinit.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "headless/actions.h"
#include "headless/components/popover/popover_elements.h"
#include "headless/components/resizer/resizer_components.h"
#include "headless/components/select/select_elements.h"
#include "loom/app/app.h"
#include "loom-testing/test_app_context.h"
#include "xlog/xlog.h"

namespace headless::tests {
namespace {

using loom::app::App;
using loom::keymap::KeyBinding;
using loom::keymap::KeyContext;
using loom::window::DispatchPhase;
using loom::window::Window;
using loom::window::WindowBuilder;

// One expected binding, kept as plain text so that it can be compared with the names and the
// parsed forms the keymap reports.
struct Binding {
  const char* context;  // "" for none
  const char* keystroke;
  const char* action;
};

// The defaults in registration order.
const std::vector<Binding> kBindings = {
    {"", "tab", "focus_tab::Tab"},
    {"", "shift-tab", "focus_tab::ShiftTab"},
    {"TextInput", "up", "text_input::Up"},
    {"TextInput", "down", "text_input::Down"},
    {"TextInput", "pageup", "text_input::PageUp"},
    {"TextInput", "pagedown", "text_input::PageDown"},
    {"TextInput", "left", "text_input::Left"},
    {"TextInput", "right", "text_input::Right"},
    {"TextInput", "home", "text_input::Home"},
    {"TextInput", "end", "text_input::End"},
    {"TextInput", "ctrl-left", "text_input::StartWord"},
    {"TextInput", "ctrl-right", "text_input::EndWord"},
    {"TextInput", "ctrl-home", "text_input::Home"},
    {"TextInput", "ctrl-end", "text_input::End"},
    {"TextInput", "shift-left", "text_input::SelectLeft"},
    {"TextInput", "shift-right", "text_input::SelectRight"},
    {"TextInput", "shift-up", "text_input::SelectUp"},
    {"TextInput", "shift-down", "text_input::SelectDown"},
    {"TextInput", "shift-home", "text_input::SelectHome"},
    {"TextInput", "shift-end", "text_input::SelectEnd"},
    {"TextInput", "ctrl-shift-left", "text_input::SelectStartWord"},
    {"TextInput", "ctrl-shift-right", "text_input::SelectEndWord"},
    {"TextInput", "ctrl-shift-home", "text_input::SelectHome"},
    {"TextInput", "ctrl-shift-end", "text_input::SelectEnd"},
    {"TextInput", "ctrl-a", "text_input::SelectAll"},
    {"TextInput", "cmd-c", "text_input::Copy"},
    {"TextInput", "ctrl-c", "text_input::Copy"},
    {"TextInput", "ctrl-x", "text_input::Cut"},
    {"TextInput", "ctrl-v", "text_input::Paste"},
    {"TextInput", "ctrl-z", "text_input::Undo"},
    {"TextInput", "ctrl-y", "text_input::Redo"},
    {"TextInput", "ctrl-insert", "text_input::Copy"},
    {"TextInput", "shift-insert", "text_input::Paste"},
    {"TextInput", "ctrl-shift-z", "text_input::Redo"},
    {"TextInput", "backspace", "text_input::Backspace"},
    {"TextInput", "shift-backspace", "text_input::Backspace"},
    {"TextInput", "ctrl-backspace", "text_input::Backspace"},
    {"TextInput", "delete", "text_input::Delete"},
    {"TextInput", "shift-delete", "text_input::Delete"},
    {"TextInput", "ctrl-delete", "text_input::Delete"},
    {"TextInput", "ctrl-backspace", "text_input::DeleteStartWord"},
    {"TextInput", "ctrl-delete", "text_input::DeleteEndWord"},
    {"TextInput", "shift-enter", "text_input::ShiftEnter"},
    {"TextInput", "secondary-enter", "text_input::SecondaryEnter"},
    {"RichText", "ctrl-c", "rich_text::Copy"},
    {"RichText", "ctrl-shift-c", "rich_text::CopyRichText"},
    {"SelectContent", "up", "select::SelectPrevious"},
    {"SelectContent", "down", "select::SelectNext"},
    {"SelectContent", "escape", "select::Cancel"},
    {"MenuContent", "up", "menu::SelectPrevious"},
    {"MenuContent", "down", "menu::SelectNext"},
    {"MenuContent", "escape", "menu::Cancel"},
    {"DialogContent", "escape", "dialog_content::Cancel"},
    {"DrawerContent", "escape", "drawer_content::Cancel"},
    {"Tree", "up", "tree::SelectPrevious"},
    {"Tree", "down", "tree::SelectNext"},
    {"Tree", "right", "tree::Expand"},
    {"Tree", "left", "tree::Collapse"},
    {"Tree", "home", "tree::SelectFirst"},
    {"Tree", "end", "tree::SelectLast"},
    {"Tree", "enter", "tree::Confirm"},
    {"Tree", "space", "tree::Confirm"},
};

// Registers a logging listener on the current node for each action type in the list. The fold runs
// one immediately called lambda per type, so the `return` inside skips that single action and not
// the rest.
template <class... A>
void listen_all(TypeList<A...>, Window& w, std::vector<std::string>& log, bool word_deletes) {
  (
      [&] {
        // Leaving out the word deletes gives a node where their bindings match but find no
        // handler.
        if (!word_deletes &&
            (std::is_same_v<A, text_input::DeleteStartWord> || std::is_same_v<A, text_input::DeleteEndWord>)) {
          return;
        }
        // The listener keeps a reference to the log, so the log has to outlive the window's
        // listeners.
        w.on_action<A>([&log](const A&, DispatchPhase phase, Window&, App&) {
          // Logging in the bubble phase only keeps an action from being entered a second time when
          // a listener is also called in another phase.
          if (phase == DispatchPhase::Bubble) log.push_back(std::string(A::kName));
        });
      }(),
      ...);
}

// A window with one focusable node per key context; each node listens to
// every component action. "TextInput" has a twin without the word deletes.
struct Fixture {
  // Declared first and so destroyed last, after the focus handles and the log.
  loom_testing::TestAppContext cx;
  std::vector<std::string> log;
  std::map<std::string, loom::focus::FocusHandle> nodes;
  loom::window::AnyWindowHandle handle;
  int keymap_refreshes = 0;

  // Each name serves both as the key in `nodes` and as the key context of that node, except
  // "Plain", which gets no context.
  static constexpr const char* kContexts[] = {"TextInput",     "RichText",      "SelectContent", "MenuContent",
                                              "DialogContent", "DrawerContent", "Tree",          "Plain"};

  Fixture() {
    cx.update([&](App& app) {
      headless::init(app);
      // The handles are made once and reused by each render, so a focused node is still the same
      // node after a redraw.
      for (const char* name : kContexts) nodes.emplace(name, app.focus_handle());
      nodes.emplace("PlainTextInput", app.focus_handle());
    });
    WindowBuilder builder;
    // Both closures keep `this`, so a Fixture must not be moved once it is built.
    builder.build_root_view = [this](Window&, App&) -> Window::Renderer {
      return [this](Window& w, App&) {
        for (auto& [name, focus] : nodes) {
          w.with_node([&] {
            if (name == "PlainTextInput") {
              // The twin shares the real context and so matches the same bindings; only its
              // listeners differ.
              w.set_key_context(KeyContext::parse("TextInput").value());
            } else if (name != "Plain") {
              w.set_key_context(KeyContext::parse(name).value());
            }
            w.register_focus(focus);
            listen_all(ActionTypes {}, w, log, name != "PlainTextInput");
            // The two focus actions come from loom and not from the component list, so they get
            // their own listeners.
            w.on_action<loom::action::focus_tab::Tab>([this](const auto&, DispatchPhase phase, Window&, App&) {
              if (phase == DispatchPhase::Bubble) log.push_back("focus_tab::Tab");
            });
            w.on_action<loom::action::focus_tab::ShiftTab>([this](const auto&, DispatchPhase phase, Window&, App&) {
              if (phase == DispatchPhase::Bubble) log.push_back("focus_tab::ShiftTab");
            });
          });
        }
      };
    };
    handle = cx.update([&](App& app) { return app.open_window(std::move(builder)).value(); });
  }
  // Releases the focus handles while the App that issued them is still alive.
  ~Fixture() { nodes.clear(); }

  // Focuses the node registered under `context`, sends the keystroke through the platform window
  // and returns the names of the actions that were handled, in order. A name that is not in
  // `nodes` makes at() throw.
  std::vector<std::string> press(const std::string& context, const char* keystroke) {
    cx.update([&](App& app) {
      (void)app.update_window(handle, [&](Window& w, App& app) { w.focus(nodes.at(context), app); });
    });
    // Cleared after the focus change, so the result holds only what the keystroke itself caused.
    log.clear();
    cx.platform().window(handle)->simulate_keystrokes(keystroke);
    return log;
  }
};

// Gives the debug text of a context as the keymap parses it. The key "a" and the Left action are
// only there because a binding needs them; the predicate does not depend on either.
std::string context_debug(const char* context) {
  return KeyBinding::create("a", std::make_unique<text_input::Left>(), context).value().predicate()->debug();
}

TEST(HeadlessInit, AddsTheDefaultBindingsInOrder) {
  loom_testing::TestAppContext cx;
  cx.update([](App& app) { headless::init(app); });
  cx.update([&](App& app) {
    const auto& bindings = app.keymap()->bindings();
    // Guards the loop below, which uses one index for both lists.
    ASSERT_EQ(bindings.size(), kBindings.size());
    // The fixed number catches a binding that was removed from, or added to, both the table and
    // init. Update it together with them.
    ASSERT_EQ(bindings.size(), 62u);
    for (std::size_t i = 0; i < bindings.size(); ++i) {
      const KeyBinding& b = bindings[i];
      SCOPED_TRACE(i);
      // Each default is a single keystroke, not a sequence, which is why only element 0 is
      // compared.
      ASSERT_EQ(b.keystrokes().size(), 1u);
      // The table's text goes through the same parser and is written out again, so both sides are
      // compared in one normal form and the spelling of a keystroke does not matter.
      EXPECT_EQ(b.keystrokes()[0].keystroke.unparse(), KeyBinding::create(kBindings[i].keystroke,
                                                                         std::make_unique<text_input::Left>())
                                                           .value()
                                                           .keystrokes()[0]
                                                           .keystroke.unparse());
      EXPECT_EQ(b.action().name(), kBindings[i].action);
      // An empty context string means the binding must have no predicate at all.
      if (*kBindings[i].context) {
        ASSERT_TRUE(b.predicate());
        EXPECT_EQ(b.predicate()->debug(), context_debug(kBindings[i].context));
      } else {
        EXPECT_FALSE(b.predicate());
      }
    }
  });
}

TEST(HeadlessInit, InstallsTheThreeGlobalsAndLogs) {
  loom_testing::TestAppContext cx;
  // The capture has to be in place before init runs, or the record would be missed.
  xlog::ScopedCapture capture;
  cx.update([](App& app) { headless::init(app); });
  cx.update([](App& app) {
    const auto& select = app.global<components::select::SelectElements>();
    // By default a select has neither a trigger icon nor a mark for the selected item; the other
    // two globals do come with a renderer.
    EXPECT_FALSE(select.trigger_icon);
    EXPECT_FALSE(select.selected_item_mark);
    ASSERT_TRUE(app.global<components::popover::PopoverElements>().backdrop);
    ASSERT_TRUE(app.global<components::resizer::ResizerComponents>().handle_renderer);
  });
  bool logged = false;
  for (const auto& record : capture.records()) {
    // Other records may be captured as well, so one match anywhere in the list is enough.
    logged |= record.target == "headless::xinit" && record.message == "headless is initialized";
  }
  EXPECT_TRUE(logged);
}

TEST(HeadlessInit, TheDefaultHandleLineIsBlackAndTheBackdropIsUnchanged) {
  loom_testing::TestAppContext cx;
  cx.update([](App& app) { headless::init(app); });
  cx.update([&](App& app) {
    // Never opened; it exists only because the renderers take a window argument.
    loom::window::Window window(loom::window::AnyWindowHandle {});
    auto line = (*app.global<components::resizer::ResizerComponents>().handle_renderer)(loom::components::div(),
                                                                                         window, app);
    ASSERT_TRUE(line.interactivity.base_style->background);
    EXPECT_EQ(line.interactivity.base_style->background->color, color::Hsla::black());
    // The opacity of 0.5 is a marker: it must come back as it went in, and no background may be
    // added to it.
    auto backdrop = (*app.global<components::popover::PopoverElements>().backdrop)(
        loom::components::div().style([](auto& s) { s.opacity = 0.5f; }), window, app);
    EXPECT_EQ(backdrop.interactivity.base_style->opacity, 0.5f);
    EXPECT_FALSE(backdrop.interactivity.base_style->background);
  });
}

// Each default binding, pressed with the focus in its context, runs the
// action the keymap examines first for it.
TEST(HeadlessInit, EachDefaultBindingDispatchesInItsContext) {
  // One window serves the whole table; press() moves the focus and empties the log each time, so
  // the rows do not affect each other.
  Fixture f;
  for (const Binding& b : kBindings) {
    // Bindings without a context are pressed on the node that has none.
    std::string context = *b.context ? b.context : "Plain";
    std::string expected = b.action;
    // This key is bound twice in TextInput, first to Backspace and later to DeleteStartWord. The
    // later binding is tried first, so both rows of the table expect the word delete.
    if (context == "TextInput" && std::string(b.keystroke) == "ctrl-backspace") expected = "text_input::DeleteStartWord";
    if (context == "TextInput" && std::string(b.keystroke) == "ctrl-delete") expected = "text_input::DeleteEndWord";
    SCOPED_TRACE(context + " " + b.keystroke);
    // Comparing whole vectors also proves that no second action ran, such as the single-character
    // delete after the word delete.
    EXPECT_EQ(f.press(context, b.keystroke), std::vector<std::string> {expected});
  }
}

TEST(HeadlessInit, KeystrokesMeetTheirContextsAction) {
  struct Case {
    const char* context;
    const char* keystroke;
    std::vector<std::string> expected;
  };
  // An empty list means the keystroke reaches no action, as with escape where no context applies.
  // The ctrl-enter row shows that "secondary" in a binding is met by ctrl here.
  const Case cases[] = {
      {"TextInput", "ctrl-c", {"text_input::Copy"}},
      {"RichText", "ctrl-c", {"rich_text::Copy"}},
      {"RichText", "ctrl-shift-c", {"rich_text::CopyRichText"}},
      {"MenuContent", "escape", {"menu::Cancel"}},
      {"SelectContent", "escape", {"select::Cancel"}},
      {"Plain", "escape", {}},
      {"Plain", "up", {}},
      {"TextInput", "tab", {"focus_tab::Tab"}},
      {"RichText", "shift-tab", {"focus_tab::ShiftTab"}},
      // Without the word handlers the keystroke passes on to the single-character action.
      {"PlainTextInput", "ctrl-backspace", {"text_input::Backspace"}},
      {"PlainTextInput", "ctrl-delete", {"text_input::Delete"}},
      {"TextInput", "ctrl-shift-home", {"text_input::SelectHome"}},
      {"TextInput", "cmd-c", {"text_input::Copy"}},
      {"TextInput", "ctrl-enter", {"text_input::SecondaryEnter"}},
  };
  Fixture f;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.context) + " " + c.keystroke);
    EXPECT_EQ(f.press(c.context, c.keystroke), c.expected);
  }
}

TEST(HeadlessActions, EqualityNamesAndSchemas) {
  EXPECT_TRUE(select::Cancel().partial_eq(select::Cancel()));
  // The two actions share the short name Cancel but are different types, and so are unequal.
  EXPECT_FALSE(select::Cancel().partial_eq(menu::Cancel()));
  EXPECT_FALSE(text_input::Copy().partial_eq(rich_text::Copy()));
  EXPECT_NE(loom::type_id<text_input::Copy>(), loom::type_id<rich_text::Copy>());
  EXPECT_EQ(text_input::SelectDown().name(), "text_input::SelectDown");
  // The boxed clone keeps its concrete type, otherwise it would not equal a fresh Cancel.
  EXPECT_TRUE(select::Cancel().boxed_clone()->partial_eq(select::Cancel()));
  loom_testing::TestAppContext cx;
  cx.update([](App& app) {
    // init is not called in this test, so the action must be in the registry without it.
    const auto* builder = app.action_registry().find("table::Cancel");
    ASSERT_TRUE(builder);
    EXPECT_FALSE(builder->json_schema());
    // Compares the function pointer itself, after the line above has called it and found no
    // schema.
    EXPECT_EQ(builder->json_schema, &no_json_schema);
  });
}

}  // namespace
}  // namespace headless::tests
