/*
 * Checks that a table of highlight configurations builds each kind on first request, keeps the
 * outcome, and reports a failure to the log a single time. The tests work by breaking or removing
 * records, asking for kinds through get, and then comparing returned pointers and captured log
 * lines. Pointer equality stands for "not rebuilt", and a count of log lines stands for "not
 * retried". Where a log capture is opened matters, since the counts depend on what ran while it
 * was open. The last two tests look at the same table through SyntaxManager, whose copies share it
 * and whose theme can change without touching it.
 */
#include "syntax/configuration_table.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

#include "loom-testing/test_app_context.h"
#include "syntax/syntax_manager.h"
#include "syntax/xinit.h"
#include "xlog/xlog.h"

namespace {

using syntax::SyntaxKind;

// Records where Rust's query does not compile.
syntax::SyntaxRecords records_with_broken_rust() {
  auto records = syntax::syntax_records();
  // The node name is unknown to the Rust grammar, so the query fails to compile while the grammar
  // itself stays usable. This gives a failure of another sort than a missing record.
  records[SyntaxKind::Rust].highlights = "(no_such_node) @keyword";
  return records;
}

// Counts exact matches of the message under the manager's target, so lines from other targets do
// not disturb the result.
std::size_t count(const xlog::ScopedCapture& capture, std::string_view text) {
  std::size_t n = 0;
  for (const auto& record : capture.records())
    if (record.target == "syntax::syntax_manager" && record.message == text) ++n;
  return n;
}

TEST(ConfigurationTable, NothingIsBuiltUntilAKindIsAskedFor) {
  // The capture opens before the table is constructed, so that an eager build in the constructor
  // would show up as log lines. Asking for Python first then shows that building one kind leaves
  // the broken Rust record untouched.
  xlog::ScopedCapture capture;
  syntax::ConfigurationTable table(records_with_broken_rust());
  EXPECT_TRUE(capture.records().empty());
  EXPECT_NE(table.get(SyntaxKind::Python), nullptr);
  EXPECT_EQ(count(capture, "syntax should be initialized"), 0u);
  EXPECT_EQ(table.get(SyntaxKind::Rust), nullptr);
  EXPECT_EQ(count(capture, "syntax should be initialized"), 1u);
}

TEST(ConfigurationTable, KindsAreBuiltOnceUnderConcurrentFirstCalls) {
  syntax::ConfigurationTable table(records_with_broken_rust());
  xlog::ScopedCapture capture;
  constexpr int kThreads = 8;
  // The latch holds the threads until all eight have arrived, which makes their first calls
  // overlap as closely as possible.
  std::latch start(kThreads);
  std::vector<const syntax::HighlightConfiguration*> seen(kThreads);
  std::vector<const syntax::HighlightConfiguration*> broken(kThreads);
  {
    // The jthreads join when this vector leaves its scope, so the results below are read after
    // every write is done. Each thread writes just its own slot, hence no lock, and takes `i` by
    // value because the loop goes on changing it.
    std::vector<std::jthread> threads;
    for (int i = 0; i < kThreads; ++i)
      threads.emplace_back([&, i] {
        start.arrive_and_wait();
        seen[i] = table.get(SyntaxKind::JavaScript);
        broken[i] = table.get(SyntaxKind::Rust);
      });
  }
  ASSERT_NE(seen[0], nullptr);
  EXPECT_EQ(seen[0]->kind, SyntaxKind::JavaScript);
  for (int i = 0; i < kThreads; ++i) {
    EXPECT_EQ(seen[i], seen[0]);
    EXPECT_EQ(broken[i], nullptr);
  }
  // The failing kind's three lines, once.
  EXPECT_EQ(count(capture, "syntax should be initialized"), 1u);
  EXPECT_EQ(count(capture, "syntax_name=Rust"), 1u);
  EXPECT_EQ(count(capture, "error=Tree sitter query cannot initialize"), 1u);
}

TEST(ConfigurationTable, AFailingKindLogsOnceAndStaysAbsent) {
  auto records = syntax::syntax_records();
  // With its record gone, Go fails at the lookup and not at query compilation, so the third
  // message differs from the one for broken Rust.
  records.erase(SyntaxKind::Go);
  syntax::ConfigurationTable table(std::move(records));
  xlog::ScopedCapture capture;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(table.get(SyntaxKind::Go), nullptr);
  // One failure writes three lines: the heading, the name and the error. Three calls that each
  // retried would give nine.
  ASSERT_EQ(capture.records().size(), 3u);
  EXPECT_EQ(capture.records()[0].message, "syntax should be initialized");
  EXPECT_EQ(capture.records()[1].message, "syntax_name=Go");
  EXPECT_EQ(capture.records()[2].message, "error=Syntax is not found in `SyntaxManager`, syntax_name=Go ");
  for (const auto& record : capture.records()) EXPECT_EQ(record.level, xlog::scale_level(xlog::Level::Error));
}

TEST(ConfigurationTable, KindsWithoutAGrammarFailOnceAsMissing) {
  syntax::ConfigurationTable table(syntax::syntax_records());
  xlog::ScopedCapture capture;
  for (SyntaxKind missing : {SyntaxKind::CMake, SyntaxKind::Diff, SyntaxKind::Proto})
    EXPECT_EQ(table.get(missing), nullptr);
  EXPECT_EQ(table.get(SyntaxKind::None), nullptr);
  EXPECT_EQ(table.get(SyntaxKind::Diff), nullptr);  // asked again: built once
  // Three missing kinds at three lines each make nine. None and the second request for Diff add
  // nothing. Diff was asked for second, so its lines are at indexes 3 to 5.
  ASSERT_EQ(capture.records().size(), 9u);
  EXPECT_EQ(capture.records()[3].message, "syntax should be initialized");
  EXPECT_EQ(capture.records()[4].message, "syntax_name=Diff");
  EXPECT_EQ(capture.records()[5].message, "error=Syntax is not found in `SyntaxManager`, syntax_name=Diff ");
}

TEST(ConfigurationTable, AGivenTableHoldsExactlyItsConfigurations) {
  // An empty configuration is enough, because the test compares its address and never runs its
  // query.
  auto json = std::make_shared<const syntax::HighlightConfiguration>();
  auto table = syntax::ConfigurationTable::of({{SyntaxKind::Json, json}});
  xlog::ScopedCapture capture;
  EXPECT_EQ(table->get(SyntaxKind::Json), json.get());
  // Unlike a table made from records, this one has nothing to build Rust from, and the absence is
  // not logged as a failure.
  EXPECT_EQ(table->get(SyntaxKind::Rust), nullptr);
  EXPECT_EQ(table->build_all().size(), 1u);
  EXPECT_TRUE(capture.records().empty());
}

TEST(SyntaxManager, CopiesShareTheBuiltTable) {
  auto manager = syntax::build_syntax_manager(syntax::default_light_syntax_theme());
  // The table is replaced before the copy is taken, so that both managers hold the same pointer.
  // Replacing it afterwards would leave the copy with the old table.
  manager.configurations = std::make_shared<syntax::ConfigurationTable>(records_with_broken_rust());
  const syntax::SyntaxManager copy = manager;
  xlog::ScopedCapture capture;
  const auto* built = copy.configuration(SyntaxKind::Python);
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(manager.configuration(SyntaxKind::Python), built);
  EXPECT_EQ(copy.configuration(SyntaxKind::Rust), nullptr);
  EXPECT_EQ(manager.configuration(SyntaxKind::Rust), nullptr);
  // Both managers asked for Rust, yet there is one failure in the log: the second request found
  // the stored outcome of the first.
  EXPECT_EQ(count(capture, "syntax should be initialized"), 1u);
  // None is looked up as Plain, in the same table.
  EXPECT_EQ(manager.configuration(SyntaxKind::None), copy.configuration(SyntaxKind::Plain));
  // A default-made manager answers null for a kind, so callers must check the pointer even for a
  // packaged grammar.
  EXPECT_EQ(syntax::SyntaxManager {}.configuration(SyntaxKind::Json), nullptr);
}

TEST(SyntaxManager, AThemeSwapKeepsTheBuiltConfigurations) {
  loom_testing::TestAppContext cx;
  cx.update([](loom::app::App& app) {
    ASSERT_TRUE(syntax::init(app, syntax::default_light_syntax_theme()));
    // The pointer is taken before the swap, since the comparison at the end proves something only
    // if Rust was already built by then.
    const auto* rust = app.global<syntax::SyntaxManager>().configuration(SyntaxKind::Rust);
    ASSERT_NE(rust, nullptr);
    xlog::ScopedCapture capture;
    app.update_global<syntax::SyntaxManager>([](syntax::SyntaxManager& manager, loom::app::App&) {
      manager.theme = syntax::default_dark_syntax_theme();
    });
    const auto& manager = app.global<syntax::SyntaxManager>();
    EXPECT_EQ(manager.theme.name.view(), "macOS Classic Dark");
    EXPECT_EQ(manager.configuration(SyntaxKind::Rust), rust);
  });
}

}  // namespace
