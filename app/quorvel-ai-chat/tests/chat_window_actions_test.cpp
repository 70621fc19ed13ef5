// The chat window's three unit actions: registered under their names
// before the application context exists, built from any JSON value, equal
// exactly to actions of their own type.

#include "windows/ai_chat_window/actions.h"

#include <gtest/gtest.h>

#include "xjson/parse.h"

namespace {

namespace chat = quorvel_ai_chat::windows::ai_chat_window;
using loom::action::ActionRegistry;

TEST(ChatWindowActions, EachIsRegisteredByNameAndBuiltFromAnyJsonValue) {
  const ActionRegistry registry = ActionRegistry::build(loom::action::action_registry_head());
  // Two of the actions are both called Send and differ by namespace alone, so each case pairs the
  // full registered name with its type id; mixing up the two would show in either direction.
  struct Case {
    std::string_view name;
    loom::TypeId type;
  };
  const Case cases[] = {
    { "conversation_input::Send", loom::type_id<chat::conversation_input::Send>() },
    { "new_conversation_input::Send", loom::type_id<chat::new_conversation_input::Send>() },
    { "ai_chat_window::NewConversation", loom::type_id<chat::NewConversation>() },
  };
  for (const Case& c : cases) {
    EXPECT_EQ(registry.name_for_type(c.type), std::optional<std::string_view>(c.name));
    EXPECT_FALSE(registry.documentation(c.name));
    EXPECT_FALSE(registry.deprecation_message(c.name));
    // The actions carry no data, so the JSON must not matter: null, an empty object, a bare number
    // and an object with an unknown field each have to build the same action instead of failing.
    for (const char* json : { "null", "{}", "5", R"({"text":"ignored"})" }) {
      auto built = registry.build_action(c.name, xjson::parse(json).value());
      ASSERT_TRUE(built) << c.name << " " << json;
      EXPECT_EQ((*built)->type_id(), c.type);
      EXPECT_EQ((*built)->name(), c.name);
    }
  }
}

TEST(ChatWindowActions, EqualOnlyToTheirOwnType) {
  chat::new_conversation_input::Send a;
  chat::new_conversation_input::Send b;
  chat::conversation_input::Send other;
  EXPECT_TRUE(a.partial_eq(b));
  // The clone is held by a temporary that lives until the end of this expression, long enough for
  // the comparison.
  EXPECT_TRUE(a.partial_eq(*b.boxed_clone()));
  EXPECT_FALSE(a.partial_eq(other));
  // Checked from both sides, as each type brings its own comparison.
  EXPECT_FALSE(other.partial_eq(a));
  EXPECT_FALSE(chat::NewConversation().partial_eq(other));
}

}  // namespace
