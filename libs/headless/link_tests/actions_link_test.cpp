// Includes nothing of the component library and names none of its types:
// the registrations must reach the registry through the link alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "loom/action/action.h"
#include "xjson/value.h"

namespace {

// The "::" belongs to each prefix, so a name such as "menu_bar::Open" is not counted under
// "menu::".
constexpr std::string_view kPrefixes[] = {"text_input::", "menu::", "select::", "dialog_content::",
                                          "drawer_content::", "rich_text::", "tree::", "table::"};

bool is_component_action(std::string_view name) {
  return std::any_of(std::begin(kPrefixes), std::end(kPrefixes),
                     [&](std::string_view prefix) { return name.starts_with(prefix); });
}

TEST(ActionsLink, AProgramThatNamesNoActionStillRegistersAll65) {
  auto registry = loom::action::ActionRegistry::build(loom::action::action_registry_head());
  std::vector<std::string_view> found;
  for (std::string_view name : registry.all_names()) {
    if (is_component_action(name)) found.push_back(name);
  }
  // The count is exact: an action added or removed under one of the prefixes changes it. Names
  // under other prefixes are filtered out above and do not affect it.
  EXPECT_EQ(found.size(), 65u);
  for (std::string_view name : {"text_input::TextChanged", "table::Cancel", "dialog_content::Cancel",
                                "drawer_content::Cancel", "tree::Confirm", "rich_text::CopyRichText"}) {
    EXPECT_TRUE(registry.find(name)) << name;
  }
}

// Builds one action from two unlike arguments, an object with an unknown key and a default Value,
// and expects equal results, so the argument must leave no trace in the action. The ASSERTs come
// before the dereferences because a failed build has no action to read.
TEST(ActionsLink, EachBuildsFromItsNameWithAnyArgument) {
  auto registry = loom::action::ActionRegistry::build(loom::action::action_registry_head());
  xjson::Value argument = xjson::Value::object();
  argument.insert("ignored", 1);
  auto action = registry.build_action("select::Cancel", argument);
  ASSERT_TRUE(action) << action.error().message();
  EXPECT_EQ((*action)->name(), "select::Cancel");
  auto bare = registry.build_action("select::Cancel", xjson::Value());
  ASSERT_TRUE(bare);
  EXPECT_TRUE((*action)->partial_eq(**bare));
}

}  // namespace
