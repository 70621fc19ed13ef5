/*
 * Runs the set-up in a test app under a log capture, then checks that its closing line was logged
 * and the manager's "syntax should be initialized" line was not.
 */
#include "syntax/xinit.h"

#include <gtest/gtest.h>

#include "loom-testing/test_app_context.h"
#include "syntax/syntax_manager.h"
#include "xlog/xlog.h"

namespace {

TEST(SyntaxInit, BuildsNoConfigurationItself) {
  loom_testing::TestAppContext cx;
  xlog::ScopedCapture capture;
  cx.update([](loom::app::App& app) { ASSERT_TRUE(syntax::init(app, syntax::default_light_syntax_theme())); });
  cx.run_until_parked();
  EXPECT_FALSE(capture.contains("syntax::syntax_manager", "syntax should be initialized"));
  EXPECT_TRUE(capture.contains("syntax::xinit", "syntax is initialized"));
}

}  // namespace
