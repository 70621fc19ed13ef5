// The sidebar's order and search over preview copies: temporary, starred,
// then the rest, each group in the window's order or, while a search is
// active, best match first; smart case; nameless rows never match.

#include <gtest/gtest.h>

#include <vector>

#include "windows/ai_chat_window/xcomponents/ai_chat_sidebar/xrenderer.h"

namespace {

using quorvel_ai_chat::models::ConversationPreview;
using quorvel_ai_chat::windows::ai_chat_window::xcomponents::ai_chat_sidebar::xrenderer::filter_conversation_previews;

ConversationPreview preview(std::int64_t id, const char* name, std::optional<bool> temporary = {}, std::optional<bool> pinned = {}) {
  ConversationPreview p;
  p.id = id;
  if (name) p.name = xstd::SharedString(std::string(name));
  p.is_temporary = temporary;
  p.is_pinned = pinned;
  return p;
}

// The window's order: most recently updated first.
std::vector<ConversationPreview> stored() {
  return {
      preview(1, "Trip plan"),
      preview(2, "Budget", false, false),
      preview(3, "plan B", std::nullopt, true),
      preview(4, nullptr),
      preview(5, "Planets", true),
      preview(6, "pxlxaxn"),
      preview(7, "plan"),
      preview(8, "Groceries", std::nullopt, true),
      preview(9, "Draft", true, true),
  };
}

std::vector<std::int64_t> ids(const std::vector<ConversationPreview>& list) {
  std::vector<std::int64_t> out;
  for (const auto& p : list) out.push_back(p.id);
  return out;
}

TEST(SidebarFilter, SearchAndOrderTable) {
  struct Case {
    std::optional<const char*> search;
    std::vector<std::int64_t> expected;
  };
  const Case cases[] = {
      // No search, or an emptied one: temporary, starred, the rest, each in stored order.
      {std::nullopt, {5, 9, 3, 8, 1, 2, 4, 6, 7}},
      {"", {5, 9, 3, 8, 1, 2, 4, 6, 7}},
      // Lower case matches any case; the consecutive "plan" beats the scattered one.
      {"plan", {5, 3, 7, 1, 6}},
      // An upper-case letter makes case count.
      {"Plan", {5}},
      {"B", {3, 2}},
      {"zzz", {}},
  };
  for (const Case& c : cases) {
    std::optional<xstd::SharedString> search;
    if (c.search) search = xstd::SharedString(std::string(*c.search));
    EXPECT_EQ(ids(filter_conversation_previews(stored(), search)), c.expected) << (c.search ? *c.search : "none");
  }
}

TEST(SidebarFilter, ScoresAreKeptOnlyWhileSearching) {
  auto searched = filter_conversation_previews(stored(), xstd::SharedString("plan"));
  for (const auto& p : searched) EXPECT_GT(p.score, 0) << p.id;
  EXPECT_GT(searched[2].score, searched[4].score) << "plan before pxlxaxn";
  for (const auto& p : filter_conversation_previews(stored(), std::nullopt)) EXPECT_EQ(p.score, 0);
}

TEST(SidebarFilter, EqualScoresKeepTheStoredOrder) {
  std::vector<ConversationPreview> same {preview(10, "notes"), preview(11, "notes"), preview(12, "notes")};
  EXPECT_EQ(ids(filter_conversation_previews(same, xstd::SharedString("not"))), (std::vector<std::int64_t> {10, 11, 12}));
}

}  // namespace
