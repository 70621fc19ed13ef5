#include "xmath/typst_world.h"

#include <gtest/gtest.h>

#include "loom-testing/test_app_context.h"
#include "xlog/xlog.h"
#include "xmath/eval/library.h"
#include "xmath/font/builtin_fonts.h"
#include "xmath/xinit.h"

namespace {

TEST(TypstWorld, OffersTheMainFileAndTheManagersFontsOnly) {
  xmath::TypstManager manager = xmath::build_typst_manager();
  xmath::TypstWorld world(manager, "$x$");
  EXPECT_EQ(world.main().vpath, "/main.typ");
  EXPECT_EQ(*world.source(world.main()), "$x$");
  EXPECT_EQ(world.file(world.main())->size(), 3u);
  auto other = world.source(xmath::eval::resolve_path("lib/other.typ"));
  ASSERT_FALSE(other);
  EXPECT_EQ(other.error().message(), "file not found (searched at /lib/other.typ)");
  EXPECT_EQ(world.file({"/main.typ/x"}).error().message(), "file not found (searched at /main.typ/x)");
  EXPECT_EQ(world.font(6), manager.fonts->font(6));
  EXPECT_EQ(world.font(17), nullptr);
  EXPECT_FALSE(world.today(std::nullopt));
  EXPECT_FALSE(world.today(2));
  EXPECT_EQ(&world.library(), manager.library.get());
  EXPECT_EQ(&world.book(), manager.book.get());
  // A world shares the manager's parts, never copies them.
  EXPECT_EQ(manager.library.use_count(), 2);
}

TEST(ResolvePath, StaysInsideTheRoot) {
  EXPECT_EQ(xmath::eval::resolve_path("a.png").vpath, "/a.png");
  EXPECT_EQ(xmath::eval::resolve_path("/x/./y/../z").vpath, "/x/z");
  EXPECT_EQ(xmath::eval::resolve_path("../../etc/passwd").vpath, "/etc/passwd");
  EXPECT_EQ(xmath::eval::resolve_path("").vpath, "/");
}

TEST(XmathInit, StoresTheManagerAndLogs) {
  loom_testing::TestAppContext cx;
  xlog::ScopedCapture capture;
  cx.update([](loom::app::App& app) { xmath::init(app); });
  EXPECT_TRUE(capture.contains("xmath::xinit", "xmath is initialized"));
  cx.update([](loom::app::App& app) {
    const auto& manager = app.global<xmath::TypstManager>();
    EXPECT_EQ(manager.fonts->size(), 17u);
    EXPECT_TRUE(manager.library->math().find("frac"));
  });
}

TEST(XmathInitDeathTest, AMissingManagerStopsWithItsTypeName) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        loom_testing::TestAppContext cx;
        cx.update([](loom::app::App& app) { (void)app.global<xmath::TypstManager>(); });
      },
      "no global of type xmath::TypstManager exists");
}

}  // namespace
