/*
 * Checks the fuzzy prompt filter: which prompts a query keeps, in what order and with what score.
 * Each test builds a prompt list, runs a query through the filter helper and compares the ids that
 * come back. Since prompts numbers its rows from 1, an expected id is also the row's place in the
 * list. The last test uses the seeded database in place of a handmade list.
 */
#include "models/prompt/filter_prompts_fuzzy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/prompt/read_prompts.h"
#include "db_fixture.h"

namespace {

using quorvel_ai_chat::models::prompt::filter_prompts_fuzzy;
using quorvel_ai_chat::models::prompt::Prompt;
using quorvel_ai_chat::models::prompt::PromptMatch;

// Ids are given in row order from 1, so the third row is prompt 3 and a reordering shows directly
// in the ids.
std::vector<Prompt> prompts(std::vector<std::pair<const char*, const char*>> rows) {
  std::vector<Prompt> out;
  std::int64_t id = 1;
  for (auto [name, content] : rows)
    out.push_back(Prompt { id++, xstd::SharedString(std::string(name)), xstd::SharedString(std::string(content)) });
  return out;
}

std::vector<std::int64_t> ids(const std::vector<PromptMatch>& entries) {
  std::vector<std::int64_t> out;
  for (const auto& e : entries) out.push_back(e.id);
  return out;
}

std::vector<PromptMatch> filter(const std::vector<Prompt>& list, std::string query) {
  return filter_prompts_fuzzy(list, xstd::SharedString(std::move(query)));
}

TEST(FilterPromptsFuzzy, AnEmptyQueryKeepsEveryPromptInOrderWithScoreZero) {
  auto list = prompts({ { "Zeta", "z" }, { "Alpha", "a" }, { "Mid", "m" } });
  auto entries = filter(list, "");
  EXPECT_EQ(ids(entries), (std::vector<std::int64_t> { 1, 2, 3 }));
  for (const auto& e : entries) EXPECT_EQ(e.score, 0);
  // The texts are shared, not copied.
  EXPECT_EQ(entries[1].name.view().data(), list[1].name.view().data());
  // The same data pointer on both sides shows that the entry refers to the list's own text; equal
  // text alone would not.
  EXPECT_EQ(entries[1].content.view().data(), list[1].content.view().data());
  EXPECT_TRUE(filter({}, "").empty());
  EXPECT_TRUE(filter({}, "a").empty());
}

TEST(FilterPromptsFuzzy, OnlyNamesAreSearchedWithSmartCase) {
  auto list = prompts({
      { "Linux Terminal", "act as a shell" },
      { "Travel Guide", "linux tips inside" },
      { "linux_helper", "" },
      { "Two Words", "" },
  });
  struct Case {
    const char* query;
    std::vector<std::int64_t> ids;
  };
  // In "lxtl" the letters are found as L, x, T, l in "Linux Terminal"; "linux_helper" has no t and
  // drops out. The blank finds prompts 1, 2 and 4 because the name of prompt 3 has an underscore
  // instead.
  const std::vector<Case> cases = {
    { "linux", { 3, 1 } },   // not the prompt that has it only in its content; same case first
    { "Linux", { 1 } },      // upper case: the lower-case name drops out
    { "lxtl", { 1 } },       // in order, not next to each other
    { "shell", {} },         // content only
    { "zzz", {} },
    { " ", { 1, 2, 4 } },    // blanks are text like any other
    { "TG", { 2 } },
  };
  for (const auto& c : cases) EXPECT_EQ(ids(filter(list, c.query)), c.ids) << c.query;
}

TEST(FilterPromptsFuzzy, BetterMatchesComeFirstAndEqualScoresKeepListOrder) {
  auto list = prompts({
      { "Story writer", "" },
      { "Rewrite text", "" },
      { "Writer", "" },
      { "Story writer", "" },
  });
  // "Rewrite text" is left out: after its w, r, i, t, e no second r follows.
  auto entries = filter(list, "writer");
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].id, 3);  // at the head
  // Prompts 1 and 4 have the same name, so their scores tie and the list order decides.
  EXPECT_EQ(ids({ entries[1], entries[2] }), (std::vector<std::int64_t> { 1, 4 }));
  EXPECT_EQ(entries[1].score, entries[2].score);
  EXPECT_GT(entries[0].score, entries[1].score);
}

TEST(FilterPromptsFuzzy, TheSeededLibraryIsSearchedByName) {
  test_fixtures::MigratedDb db;
  auto list = db.pool.run_blocking([](xdb::sqlite::Connection& c) { return quorvel_ai_chat::db::prompt::read_prompts(c); }).value();
  ASSERT_EQ(list.size(), 218u);
  auto entries = filter(list, "linux term");
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries[0].name, xstd::SharedString("Linux Terminal"));
  EXPECT_EQ(filter(list, "").size(), 218u);
}

}  // namespace
