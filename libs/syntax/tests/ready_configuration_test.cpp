#include "syntax/ready_configuration.h"

#include <gtest/gtest.h>

#include <string>

#include "loom-testing/test_app_context.h"
#include "syntax/syntax_manager.h"
#include "syntax/xinit.h"
#include "xlog/xlog.h"

namespace {

using syntax::SyntaxKind;

// A build that fails logs this line with the kind's name: it shows which
// kinds were built.
bool built(const xlog::ScopedCapture& capture, SyntaxKind kind) {
  return capture.contains("syntax::syntax_manager", "syntax_name=" + std::string(syntax::variant_name(kind)));
}

struct Fixture {
  loom_testing::TestAppContext cx;
  loom::window::AnyWindowHandle window;
  std::shared_ptr<int> renders = std::make_shared<int>(0);

  Fixture() {
    cx.update([&](loom::app::App& app) {
      EXPECT_TRUE(syntax::init(app, syntax::default_light_syntax_theme()));
      loom::window::WindowBuilder builder;
      builder.build_root_view = [count = renders](loom::window::Window&, loom::app::App&) -> loom::window::Window::Renderer {
        return [count](loom::window::Window&, loom::app::App&) { ++*count; };
      };
      window = app.open_window(std::move(builder)).value();
    });
    cx.run_until_parked();
    draw();
  }

  std::optional<const syntax::HighlightConfiguration*> ready(SyntaxKind kind) {
    return cx.update([&](loom::app::App& app) { return syntax::ready_configuration(app, kind); });
  }
  // Draws the window if it asked for a frame; the times its root rendered.
  int draw() {
    cx.platform().window(window)->simulate_frame();
    return *renders;
  }
};

TEST(ReadyConfiguration, TheFirstAskStartsOneBuildOffTheMainThreadAndTheWindowsDrawWhenItIsDone) {
  xlog::ScopedCapture capture;
  Fixture f;
  const int drawn = f.draw();
  EXPECT_EQ(f.ready(SyntaxKind::CMake), std::nullopt);
  EXPECT_EQ(f.ready(SyntaxKind::CMake), std::nullopt);
  EXPECT_FALSE(built(capture, SyntaxKind::CMake));
  EXPECT_EQ(f.draw(), drawn);
  f.cx.run_until_parked();
  EXPECT_TRUE(built(capture, SyntaxKind::CMake));
  EXPECT_EQ(f.draw(), drawn + 1);
  // Built once: the second ask started nothing more.
  std::size_t builds = 0;
  for (const auto& record : capture.records()) builds += record.message == "syntax_name=CMake" ? 1 : 0;
  EXPECT_EQ(builds, 1u);
  EXPECT_NE(f.ready(SyntaxKind::JavaScript), std::optional<const syntax::HighlightConfiguration*>(nullptr));
}

TEST(ReadyConfiguration, OnlyTheKindsAskedForAndTheKindsTheyEmbedAreBuilt) {
  xlog::ScopedCapture capture;
  Fixture f;
  EXPECT_EQ(f.ready(SyntaxKind::CMake), std::nullopt);
  f.cx.run_until_parked();
  // A kind without a grammar settles as no highlighting, logged once.
  EXPECT_EQ(f.ready(SyntaxKind::CMake), std::optional<const syntax::HighlightConfiguration*>(nullptr));
  EXPECT_TRUE(built(capture, SyntaxKind::CMake));
  EXPECT_FALSE(built(capture, SyntaxKind::Diff));
  // Html embeds JavaScript and CSS: those are ready with it.
  EXPECT_EQ(f.ready(SyntaxKind::Html), std::nullopt);
  f.cx.run_until_parked();
  EXPECT_NE(f.ready(SyntaxKind::Html).value_or(nullptr), nullptr);
  EXPECT_NE(f.ready(SyntaxKind::JavaScript).value_or(nullptr), nullptr);
  EXPECT_NE(f.ready(SyntaxKind::Css).value_or(nullptr), nullptr);
}

TEST(ReadyConfiguration, NoneIsPlain) {
  Fixture f;
  EXPECT_EQ(f.ready(SyntaxKind::None), std::nullopt);
  f.cx.run_until_parked();
  EXPECT_TRUE(f.ready(SyntaxKind::Plain).has_value());
  EXPECT_EQ(f.ready(SyntaxKind::None), f.ready(SyntaxKind::Plain));
}

TEST(ReadyConfiguration, AManagerReplacedBeforeTheBuildRanBuildsNothing) {
  xlog::ScopedCapture capture;
  Fixture f;
  EXPECT_EQ(f.ready(SyntaxKind::CMake), std::nullopt);
  f.cx.update([](loom::app::App& app) { app.set_global(syntax::SyntaxManager {}); });
  f.cx.run_until_parked();
  EXPECT_FALSE(built(capture, SyntaxKind::CMake));
}

TEST(ReadyConfiguration, AQuitWhileBuildingDropsTheBuild) {
  // Run under the leak checker: the queued build and the table go with the app.
  xlog::ScopedCapture capture;
  {
    Fixture f;
    EXPECT_EQ(f.ready(SyntaxKind::CMake), std::nullopt);
    f.cx.release();
  }
  EXPECT_FALSE(built(capture, SyntaxKind::CMake));
}

TEST(ReadyConfiguration, AManagerWithoutConfigurationsHasNoneAndBuildsNothing) {
  loom_testing::TestAppContext cx;
  auto ready = cx.update([](loom::app::App& app) {
    app.set_global(syntax::SyntaxManager {});
    return syntax::ready_configuration(app, SyntaxKind::Rust);
  });
  EXPECT_EQ(ready, std::optional<const syntax::HighlightConfiguration*>(nullptr));
  EXPECT_EQ(cx.platform().pending_background(), 0u);
}

}  // namespace
