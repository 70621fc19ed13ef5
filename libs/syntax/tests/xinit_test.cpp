#include "syntax/xinit.h"

#include <gtest/gtest.h>

#include <string>

#include "loom-testing/test_app_context.h"
#include "syntax/syntax_manager.h"
#include "xlog/xlog.h"

namespace {

using syntax::SyntaxKind;

// Only a build logs these, so they show which grammar-less kinds were built.
bool built_kinds_without_grammar(const xlog::ScopedCapture& capture) {
  for (SyntaxKind kind : {SyntaxKind::Cmake, SyntaxKind::Diff, SyntaxKind::Graphql, SyntaxKind::Proto})
    if (!capture.contains("syntax::syntax_manager", "syntax_name=" + std::string(syntax::variant_name(kind))))
      return false;
  return true;
}

TEST(SyntaxInit, BuildsNoConfigurationItself) {
  loom_testing::TestAppContext cx;
  xlog::ScopedCapture capture;
  cx.update([](loom::app::App& app) { ASSERT_TRUE(syntax::init(app, syntax::default_light_syntax_theme())); });
  cx.run_until_parked();
  EXPECT_FALSE(capture.contains("syntax::syntax_manager", "syntax should be initialized"));
  EXPECT_TRUE(capture.contains("syntax::xinit", "syntax is initialized"));
}

TEST(SyntaxWarm, BuildsEveryKindOffTheCall) {
  loom_testing::TestAppContext cx;
  xlog::ScopedCapture capture;
  cx.update([](loom::app::App& app) {
    ASSERT_TRUE(syntax::init(app, syntax::default_light_syntax_theme()));
    syntax::warm_in_background(app);
  });
  // Nothing is built inside the call: one queued task builds them in turn.
  EXPECT_FALSE(capture.contains("syntax::syntax_manager", "syntax should be initialized"));
  EXPECT_EQ(cx.platform().pending_background(), 1u);
  cx.run_until_parked();
  EXPECT_TRUE(built_kinds_without_grammar(capture));
  EXPECT_FALSE(capture.contains("syntax::syntax_manager", "syntax_name=Rust"));
  cx.update([](loom::app::App& app) {
    EXPECT_NE(app.global<syntax::SyntaxManager>().configuration(SyntaxKind::Javascript), nullptr);
  });
}

TEST(SyntaxWarm, AReplacedManagerIsNotBuilt) {
  loom_testing::TestAppContext cx;
  xlog::ScopedCapture capture;
  cx.update([](loom::app::App& app) {
    ASSERT_TRUE(syntax::init(app, syntax::default_light_syntax_theme()));
    syntax::warm_in_background(app);
    app.set_global(syntax::SyntaxManager {});
  });
  cx.run_until_parked();
  EXPECT_FALSE(capture.contains("syntax::syntax_manager", "syntax should be initialized"));
}

TEST(SyntaxWarm, AQuitWhileWarmingDropsTheQueuedBuilds) {
  // Run under the leak checker: the queued tasks and the table go with the app.
  xlog::ScopedCapture capture;
  {
    loom_testing::TestAppContext cx;
    cx.update([](loom::app::App& app) {
      ASSERT_TRUE(syntax::init(app, syntax::default_light_syntax_theme()));
      syntax::warm_in_background(app);
    });
    cx.release();
  }
  EXPECT_FALSE(capture.contains("syntax::syntax_manager", "syntax should be initialized"));
}

TEST(SyntaxWarm, AManagerWithoutConfigurationsSpawnsNothing) {
  loom_testing::TestAppContext cx;
  cx.update([](loom::app::App& app) {
    app.set_global(syntax::SyntaxManager {});
    syntax::warm_in_background(app);
  });
  EXPECT_EQ(cx.platform().pending_background(), 0u);
}

}  // namespace
