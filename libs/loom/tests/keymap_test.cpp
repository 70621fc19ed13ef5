/*
 * Exercises the action registry, keystroke parsing, context predicates and the ranking of key
 * bindings for a typed input. The pieces build on one another: a KeyBinding joins keystrokes, an
 * owned action and an optional predicate, and Keymap weighs such bindings against typed keys and a
 * stack of contexts ordered from outermost to innermost. Small helpers turn strings into
 * modifiers, keystrokes and action names so that the case tables stay compact. The case text or
 * name is streamed into each table check, so a failing row can be identified.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loom/action/action.h"
#include "loom/keyboard/keystroke.h"
#include "loom/keymap/keymap.h"
#include "xjson/parse.h"

namespace loom::tests {

using keyboard::Keystroke;
using keyboard::Modifiers;
using keymap::KeyBinding;
using keymap::KeyBindingContextPredicate;
using keymap::KeyContext;
using keymap::Keymap;
namespace predicate = keymap::key_binding_context_predicate;

LOOM_ACTION(ConversationSend, "conversation_input::Send");
LOOM_ACTION(NewSend, "new_conversation_input::Send");
LOOM_ACTION(Jump, "test::Jump");
LOOM_ACTION(JumpTwice, "test::JumpTwice");

// Reads one letter per modifier in any order, so "cs" is control plus shift and "" is none. Other
// letters are skipped silently, so a typo in a table shows up only as a mismatch.
Modifiers mods(std::string_view flags) {
  Modifiers m;
  for (char c : flags) {
    if (c == 'c') m.control = true;
    if (c == 'a') m.alt = true;
    if (c == 's') m.shift = true;
    if (c == 'p') m.platform = true;
    if (c == 'f') m.function = true;
  }
  return m;
}

// ---- Actions

TEST(Action, BuiltInsAreRegisteredAndUnbindBuildsFromAString) {
  auto registry = action::ActionRegistry::build(action::action_registry_head());
  for (auto name : {"focus_tab::Tab", "focus_tab::ShiftTab", "no_action::NoAction", "keymap::Unbind"})
    EXPECT_NE(registry.find(name), nullptr) << name;
  EXPECT_EQ(registry.name_for_type(type_id<action::focus_tab::Tab>()), "focus_tab::Tab");
  EXPECT_TRUE(registry.documentation("keymap::Unbind")->starts_with(
      "Action with special handling which unbinds later bindings for the same keystrokes when they\n"
      "dispatch the named action, regardless of that action's context.\n\nIn keymap JSON this is written as:\n\n`["));

  // An action without fields accepts whatever JSON it is given, so null, a number and an object
  // build the same action.
  for (auto json : {"null", "5", "{\"a\":1}"}) {
    auto built = registry.build_action("no_action::NoAction", xjson::parse(json).value());
    ASSERT_TRUE(built.ok()) << json;
    EXPECT_EQ(built.value()->name(), "no_action::NoAction");
  }
  auto unbind = registry.build_action("keymap::Unbind", xjson::Value("menu::Cancel")).value();
  EXPECT_EQ(static_cast<action::Unbind&>(*unbind).action_name.view(), "menu::Cancel");
  auto bad = registry.build_action("keymap::Unbind", xjson::Value(5));
  ASSERT_TRUE(bad.is_error());
  EXPECT_EQ(bad.error().display(), "invalid type: integer `5`, expected a string");
  EXPECT_EQ(registry.build_action("nope::Nope", xjson::Value()).error().display(), "action \"nope::Nope\" not found");
}

TEST(Action, EqualityComparesTypesAndUnbindNames) {
  action::Unbind a(xstd::SharedString("x::A"));
  action::Unbind b(xstd::SharedString("x::B"));
  action::Unbind a2(xstd::SharedString(std::string("x::A")));
  action::focus_tab::Tab tab, tab2;
  EXPECT_FALSE(a.partial_eq(b));
  EXPECT_TRUE(a.partial_eq(a2));
  EXPECT_FALSE(a.partial_eq(tab));
  EXPECT_TRUE(tab.partial_eq(tab2));
  EXPECT_TRUE(tab.boxed_clone()->partial_eq(tab));
}

// A registration node points to a function that returns the info, so giving Jump an alias takes a
// separate function rather than an edited value.
action::ActionTypeInfo aliased_info() {
  auto info = action::unit_action_info<Jump>();
  info.deprecated_aliases = {"test::OldJump"};
  return info;
}
action::ActionTypeInfo colliding_info() {
  auto info = action::unit_action_info<JumpTwice>();
  info.deprecated_aliases = {"test::Jump"};
  return info;
}

TEST(Action, AliasesComeBeforeTheirNameInTheListOfAllNames) {
  // One node with a null next pointer yields a registry of just this action, which makes the exact
  // list of names predictable.
  action::ActionRegistration node {&aliased_info, nullptr};
  auto registry = action::ActionRegistry::build(&node);
  EXPECT_EQ(registry.all_names(), (std::vector<std::string_view> {"test::OldJump", "test::Jump"}));
  EXPECT_EQ(registry.alias_target("test::OldJump"), "test::Jump");
}

// Chains two nodes for the same type; the second is declared first because the first stores its
// address. Being a function, it gives EXPECT_DEATH a single statement to run.
void build_duplicate() {
  action::ActionRegistration second {&action::unit_action_info<Jump>, nullptr};
  action::ActionRegistration first {&action::unit_action_info<Jump>, &second};
  (void)action::ActionRegistry::build(&first);
}
// The two names differ here: the clash is between the second node's alias and the name that the
// first node took.
void build_colliding() {
  action::ActionRegistration second {&colliding_info, nullptr};
  action::ActionRegistration first {&action::unit_action_info<Jump>, &second};
  (void)action::ActionRegistry::build(&first);
}

// EXPECT_DEATH runs the statement in a child process and matches its standard error against the
// pattern, so the stop does not end this test program.
TEST(ActionDeathTest, DuplicateNamesAndCollidingAliasesStop) {
  EXPECT_DEATH(build_duplicate(), "Action with name `test::Jump` is already registered");
  EXPECT_DEATH(build_colliding(),
               "Action with name `test::Jump` is already registered; `test::JumpTwice` declares it as a deprecated alias");
}

// ---- Keystrokes

TEST(Keystroke, ParsesTheBindingSyntax) {
  struct Case {
    const char* text;
    const char* key;
    const char* modifiers;
    const char* key_char;
  };
  // Modifier names ignore case, and an upper-case letter becomes the lower-case key plus shift. A
  // dash separates but can also be the key, so "ctrl--" is control with "-", while a plus sign
  // does not separate. When only modifiers are written, one becomes the key and it need not be the
  // last: "ctrl-shift" is the key shift with control held, "alt-cmd" the key alt with platform
  // held.
  const Case cases[] = {
      {"ctrl-a", "a", "c", nullptr},         {"Ctrl-SHIFT-a", "a", "cs", nullptr},
      {"A", "a", "s", nullptr},              {"shift-A", "a", "s", nullptr},
      {"secondary-enter", "enter", "c", nullptr}, {"cmd-c", "c", "p", nullptr},
      {"super-c", "c", "p", nullptr},        {"win-c", "c", "p", nullptr},
      {"shift", "shift", "", nullptr},       {"ctrl", "control", "", nullptr},
      {"ctrl-shift", "shift", "c", nullptr}, {"alt-cmd", "alt", "p", nullptr},
      {"-", "-", "", nullptr},               {"ctrl--", "-", "c", nullptr},
      {"a->b", "a", "", "b"},                {"fn-f5", "f5", "f", nullptr},
      {"ctrl-ctrl-x", "x", "c", nullptr},    {"cmd+n", "cmd+n", "", nullptr},
  };
  for (const auto& c : cases) {
    auto parsed = Keystroke::parse(c.text);
    ASSERT_TRUE(parsed.ok()) << c.text;
    EXPECT_EQ(parsed->key, c.key) << c.text;
    EXPECT_EQ(parsed->modifiers, mods(c.modifiers)) << c.text;
    EXPECT_EQ(parsed->key_char, c.key_char ? std::optional<std::string>(c.key_char) : std::nullopt) << c.text;
  }
}

TEST(Keystroke, InvalidTokensNameTheWholeToken) {
  // The error keeps the text exactly as given, even when empty, so for "meta-a" it reports the
  // token and not just "meta".
  for (const char* text : {"a-b", "meta-a", "a->", "a--b", ""}) {
    auto parsed = keyboard::parse_keystroke(text);
    ASSERT_TRUE(std::holds_alternative<keyboard::InvalidKeystrokeError>(parsed)) << text;
    EXPECT_EQ(std::get<keyboard::InvalidKeystrokeError>(parsed).keystroke, text);
  }
  EXPECT_EQ(keyboard::InvalidKeystrokeError {"a-b"}.debug(), "InvalidKeystrokeError { keystroke: \"a-b\" }");
  EXPECT_EQ(Keystroke::parse("meta-a").error().display(), "invalid keystroke \"meta-a\"");
}

TEST(Keystroke, SequencesSplitAtWhitespaceAndFailAsAWhole) {
  keyboard::IdentityMapper mapper;
  auto two = keyboard::parse_keystroke_sequence("ctrl-shift-left shift-tab", mapper);
  ASSERT_EQ(std::get<0>(two).size(), 2u);
  EXPECT_EQ(std::get<0>(two)[1].display_key, "tab");
  EXPECT_EQ(std::get<0>(two)[1].display_modifiers, mods("s"));
  // Trailing whitespace must not produce an extra empty keystroke, which would be invalid and fail
  // the sequence.
  auto one = keyboard::parse_keystroke_sequence("tab   ", mapper);
  EXPECT_EQ(std::get<0>(one).size(), 1u);
  auto bad = keyboard::parse_keystroke_sequence("g a-b c", mapper);
  EXPECT_EQ(std::get<keyboard::InvalidKeystrokeError>(bad).keystroke, "a-b");
}

TEST(Keystroke, ATypedCharacterMatchesABindingWrittenWithIt) {
  // The key 1 with shift held, typing an exclamation mark. "!" matches through the typed character
  // although shift is down, and "shift-1" through key and modifiers; "shift-!" mixes the two forms
  // and matches neither way.
  Keystroke typed {"1", "!", mods("s")};
  EXPECT_TRUE(typed.should_match(Keystroke::parse("!").value()));
  EXPECT_FALSE(typed.should_match(Keystroke::parse("shift-!").value()));
  EXPECT_TRUE(typed.should_match(Keystroke::parse("shift-1").value()));
  EXPECT_FALSE((Keystroke {"a", std::nullopt, {}}).should_match(Keystroke::parse("ctrl-a").value()));
  EXPECT_EQ(Keystroke::parse("ctrl-shift-a").value().unparse(), "ctrl-shift-a");
}

// ---- Predicates

TEST(Predicate, ParsesWithPrecedence) {
  struct Case {
    const char* text;
    const char* tree;
  };
  // The trees pin the precedence: ! binds tighter than &&, and && tighter than both || and >.
  // Spaces decide what > means, so "a>b" is one identifier while "a > b" relates a parent to a
  // child.
  const Case cases[] = {
      {"TextInput", "TextInput"},
      {"a && b || c", "Or(And(a, b), c)"},
      {"a || b && c", "Or(a, And(b, c))"},
      {"a > b && c", "Child(a, And(b, c))"},
      {"!a && b", "And(Not(a), b)"},
      {"mode == full", "Equal(mode, full)"},
      {"mode != auto", "NotEqual(mode, auto)"},
      {"a>b", "a>b"},
      {"a > b", "Child(a, b)"},
      {"a == (b)", "Equal(a, b)"},
      {"  (a || b) && !c ", "And(Or(a, b), Not(c))"},
  };
  for (const auto& c : cases) {
    auto parsed = predicate::parse(c.text);
    ASSERT_TRUE(parsed.ok()) << c.text << ": " << parsed.error().display();
    EXPECT_EQ(parsed->debug(), c.tree) << c.text;
  }
}

TEST(Predicate, MalformedTextsFailNamingTheProblem) {
  struct Case {
    const char* text;
    const char* error;
  };
  // A complete expression followed by more text is an error too: in "a b" the parser stops at b
  // instead of ignoring it.
  const Case cases[] = {
      {"a b", "unexpected character 'b'"},
      {"(a", "expected a ')'"},
      {"", "unexpected end"},
      {"a &&", "unexpected end"},
      {"a == !b", "operands of == must be identifiers"},
      {"a != (b && c)", "operands of != must be identifiers"},
      {"a = b", "unexpected character '='"},
      {")", "unexpected character ')'"},
  };
  for (const auto& c : cases) {
    auto parsed = predicate::parse(c.text);
    ASSERT_TRUE(parsed.is_error()) << c.text;
    EXPECT_EQ(parsed.error().display(), c.error) << c.text;
  }
}

TEST(Predicate, EvaluatesAgainstTheContextStack) {
  std::vector<KeyContext> stack {KeyContext::parse("Outer").value(), KeyContext::parse("Inner mode=full").value()};
  struct Case {
    const char* text;
    bool holds;
  };
  // A bare name is tested against the innermost context, so "Outer" fails here. Negation looks at
  // the whole stack, so "!Outer" fails as well: a predicate and its negation can both be false.
  // Only > reaches outward, and "Outer > Inner" holds because Outer encloses Inner.
  const Case cases[] = {
      {"Inner", true},         {"Outer", false},        {"mode == full", true},  {"mode != auto", true},
      {"mode == auto", false}, {"Outer > Inner", true}, {"Inner > Outer", false}, {"!Other", true},
      {"!Outer", false},       {"Inner && !Other", true}, {"Other || Inner", true},
  };
  for (const auto& c : cases) EXPECT_EQ(predicate::parse(c.text).value().eval(stack), c.holds) << c.text;
  std::vector<KeyContext> empty;
  // Without a context even a negation that nothing contradicts is false, which keeps predicated
  // bindings from matching an empty stack.
  EXPECT_FALSE(predicate::parse("!Other").value().eval(empty));
}

TEST(KeyContext, ParsesEntriesAndKeepsTheFirstOfARepeatedKey) {
  // Spaces around = are allowed, and the second Editor adds nothing, leaving Editor, mode and x. A
  // bare name is contained but has no value, hence the nullopt from get("Editor").
  auto context = KeyContext::parse("  Editor mode = full Editor x").value();
  EXPECT_EQ(context.entries().size(), 3u);
  EXPECT_EQ(context.get("mode"), "full");
  EXPECT_TRUE(context.contains("x"));
  EXPECT_EQ(context.get("Editor"), std::nullopt);
  EXPECT_TRUE(KeyContext::parse("a !").is_error());
}

// ---- Keymap precedence

std::vector<Keystroke> keys(std::string_view text) {
  // Meant for valid text: std::get<0> throws if the parser returned its error alternative.
  std::vector<Keystroke> out;
  auto parsed = keyboard::parse_keystroke_sequence(text, keyboard::IdentityMapper());
  for (auto& b : std::get<0>(parsed)) out.push_back(b.keystroke);
  return out;
}

std::vector<std::string> names(const keymap::BindingsForInput& result) {
  std::vector<std::string> out;
  for (const auto& b : result.bindings) out.emplace_back(b.action().name());
  return out;
}

TEST(Keymap, ResolvesBindingsByDepthThenRecency) {
  struct Case {
    const char* name;
    std::vector<std::tuple<const char*, std::string, std::optional<const char*>>> bindings;  // keys, action, ctx
    const char* stack;  // contexts separated by '/'
    const char* typed;
    std::vector<std::string> expected;
    bool pending;
  };
  // Expected names are in order of precedence, highest first. A suppressing binding acts on those
  // ranked below it: NoAction in Pane empties the result, while Unbind drops focus_tab::Tab and
  // leaves test::Jump. Order also decides pending: after typing g, a "g g" added later than "g"
  // keeps the input waiting, but a "g" added later outranks the longer sequence and settles it at
  // once.
  const Case cases[] = {
      {"context selects", {{"enter", "send", "ConversationInput"}, {"enter", "new", "NewConversationInput"}},
       "Workspace/NewConversationInput", "enter", {"new_conversation_input::Send"}, false},
      {"no predicate matches everywhere", {{"enter", "send", std::nullopt}}, "", "enter",
       {"conversation_input::Send"}, false},
      {"predicate never matches an empty stack", {{"enter", "send", "!Other"}}, "", "enter", {}, false},
      {"later at equal depth first", {{"tab", "tab", std::nullopt}, {"tab", "jump", "Pane"}}, "Pane", "tab",
       {"test::Jump", "focus_tab::Tab"}, false},
      {"deeper first", {{"tab", "jump", "Workspace"}, {"tab", "tab", "Pane"}}, "Workspace/Pane", "tab",
       {"focus_tab::Tab", "test::Jump"}, false},
      {"NoAction hides lower precedence", {{"tab", "tab", std::nullopt}, {"tab", "none", "Pane"}}, "Pane", "tab",
       {}, false},
      {"Unbind hides only the named action",
       {{"tab", "tab", std::nullopt}, {"tab", "jump", std::nullopt}, {"tab", "unbind-tab", "Pane"}}, "Pane", "tab",
       {"test::Jump"}, false},
      {"g then g g is pending", {{"g", "jump", std::nullopt}, {"g g", "twice", std::nullopt}}, "", "g",
       {"test::Jump"}, true},
      {"g g then g is not pending", {{"g g", "twice", std::nullopt}, {"g", "jump", std::nullopt}}, "", "g",
       {"test::Jump"}, false},
      {"a sequence completes", {{"g g", "twice", std::nullopt}}, "", "g g", {"test::JumpTwice"}, false},
      {"NoAction removes a pending sequence", {{"g g", "twice", std::nullopt}, {"g g", "none", std::nullopt}}, "",
       "g", {}, false},
  };
  for (const auto& c : cases) {
    Keymap keymap;
    std::vector<KeyBinding> bindings;
    for (const auto& [keystrokes, action_name, context] : c.bindings) {
      // Stays null for a code not listed below, so a new code in the table needs its own line
      // here.
      std::unique_ptr<action::Action> act;
      if (action_name == "send") act = std::make_unique<ConversationSend>();
      if (action_name == "new") act = std::make_unique<NewSend>();
      if (action_name == "tab") act = std::make_unique<action::focus_tab::Tab>();
      if (action_name == "jump") act = std::make_unique<Jump>();
      if (action_name == "twice") act = std::make_unique<JumpTwice>();
      if (action_name == "none") act = std::make_unique<action::no_action::NoAction>();
      if (action_name == "unbind-tab") act = std::make_unique<action::Unbind>(xstd::SharedString("focus_tab::Tab"));
      bindings.push_back(KeyBinding::create(keystrokes, std::move(act), context).value());
    }
    // The order within this batch is the order of recency, so table rows run from oldest to
    // newest.
    keymap.add_bindings(std::move(bindings));
    std::vector<KeyContext> stack;
    std::string_view rest = c.stack;
    // Splits the stack outermost first. For "Workspace/Pane" the slash is at 9, so Workspace is
    // pushed and "Pane" remains; then no slash is found, substr takes the rest and the loop ends.
    // An empty string pushes nothing and gives an empty stack.
    while (!rest.empty()) {
      auto slash = rest.find('/');
      stack.push_back(KeyContext::parse(rest.substr(0, slash)).value());
      rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }
    auto typed = keys(c.typed);
    auto result = keymap.bindings_for_input(typed, stack);
    EXPECT_EQ(names(result), c.expected) << c.name;
    EXPECT_EQ(result.pending, c.pending) << c.name;
  }
}

TEST(Keymap, AddingBindingsRaisesTheVersionEvenWhenEmpty) {
  Keymap keymap;
  // The version counts calls and not bindings, so an empty batch raises it just as a batch of one
  // does.
  keymap.add_bindings({});
  EXPECT_EQ(keymap.version(), 1u);
  keymap.add_bindings({KeyBinding::create("tab", std::make_unique<action::focus_tab::Tab>()).value()});
  EXPECT_EQ(keymap.version(), 2u);
  EXPECT_EQ(keymap.bindings_for_action(type_id<action::focus_tab::Tab>()).size(), 1u);
}

TEST(Keymap, BadBindingTextIsAClearError) {
  auto bad_keys = KeyBinding::create("ctrl-meta-x", std::make_unique<ConversationSend>());
  EXPECT_EQ(bad_keys.error().display(), "invalid keystroke \"ctrl-meta-x\"");
  // display_chain() appends the cause to the outer message, here the predicate parser's own
  // "unexpected end" for the missing right operand.
  auto bad_context = KeyBinding::create("enter", std::make_unique<ConversationSend>(), "Editor &&");
  EXPECT_EQ(bad_context.error().display_chain(), "invalid binding context \"Editor &&\": unexpected end");
}

}  // namespace loom::tests
