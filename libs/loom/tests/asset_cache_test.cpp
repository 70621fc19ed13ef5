/*
 * Tests the cache that lets requests for the same asset share one load. Small asset kinds with
 * predictable results stand in for real ones, and a counter shows how often a load has run. Loads
 * finish when the test context runs until parked, so a test can look at the state before and after
 * arrival. The later tests cover windows waiting on a load, files on disk and the byte hash used
 * for ids.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

#include "loom/asset/asset_key.h"
#include "loom/asset/poll_asset.h"
#include "loom/asset/shared_task.h"
#include "loom/asset/svg_file_asset.h"
#include "testing/temp_dir.h"
#include "view_fixture.h"

namespace loom::tests {
namespace {

using window::Window;

// A kind whose load counts its runs; odd sources fail.
struct CountingAsset {
  using Source = int;
  using Output = xstd::Result<int>;
  // Static because load has no object to count in; the fixture sets it back to zero for each test.
  static inline std::atomic<int> loads {0};
  static std::uint64_t hash(const Source& source) { return std::uint64_t(source); }
  static executor::Task<Output> load(Source source, app::App&) {
    ++loads;
    // Source 3 gives the error "odd source 3", while source 4 gives 40.
    if (source % 2) co_return xstd::Error("odd source " + std::to_string(source));
    co_return source * 10;
  }
};
// Another kind whose sources hash alike.
struct OtherAsset {
  using Source = int;
  using Output = int;
  // The same hash as CountingAsset gives, so that only the kind can tell the two keys apart.
  static std::uint64_t hash(const Source& source) { return std::uint64_t(source); }
  static executor::Task<Output> load(Source source, app::App&) { co_return -source; }
};

class AssetCacheTest : public ::testing::Test {
 protected:
  // Without this reset the counts would carry over from earlier tests in the same process.
  AssetCacheTest() { CountingAsset::loads = 0; }
  ViewWindow t;
};

TEST_F(AssetCacheTest, OneLoadPerKeySharedByEveryRequest) {
  // Placeholders to be overwritten in the update. The two flags start as the opposite of what is
  // expected, so a missing assignment would fail the test.
  asset::SharedTask<CountingAsset::Output> first = asset::SharedTask<CountingAsset::Output>::ready(0);
  asset::SharedTask<CountingAsset::Output> second = first;
  bool first_new = false;
  bool second_new = true;
  t.cx.update([&](app::App& app) {
    std::tie(first, first_new) = asset::asset_task<CountingAsset>(app, 4);
    std::tie(second, second_new) = asset::asset_task<CountingAsset>(app, 4);
  });
  EXPECT_TRUE(first_new);
  EXPECT_FALSE(second_new);
  EXPECT_TRUE(first.same_task(second));
  // Nothing has been run yet, so the result cannot be there.
  EXPECT_FALSE(first.poll());
  t.cx.run_until_parked();
  ASSERT_TRUE(first.poll());
  EXPECT_EQ(first.poll()->value(), 40);
  EXPECT_EQ(second.poll()->value(), 40);
  EXPECT_EQ(CountingAsset::loads.load(), 1);
  t.cx.update([&](app::App& app) {
    // A request after the load has finished finds the stored result at once and does not count as
    // new.
    auto [again, is_new] = asset::asset_task<CountingAsset>(app, 4);
    EXPECT_FALSE(is_new);
    EXPECT_EQ(again.poll()->value(), 40);
  });
  EXPECT_EQ(CountingAsset::loads.load(), 1);
}

// An error is kept like any other result: four polls in all, each after the earlier work has
// settled, and still one load.
TEST_F(AssetCacheTest, AFailedLoadStaysFailedWithoutANewLoad) {
  for (int round = 0; round < 3; ++round) {
    t.update([&](Window& w, app::App& app) { (void)asset::poll_asset<CountingAsset>(w, 3, app); });
    t.cx.run_until_parked();
  }
  t.update([&](Window& w, app::App& app) {
    auto out = asset::poll_asset<CountingAsset>(w, 3, app);
    ASSERT_TRUE(out);
    ASSERT_TRUE(out->is_error());
    EXPECT_EQ(out->error().message(), "odd source 3");
  });
  EXPECT_EQ(CountingAsset::loads.load(), 1);
}

TEST_F(AssetCacheTest, KindsWithEqualSourceHashesDoNotCollide) {
  t.cx.update([&](app::App& app) {
    (void)asset::asset_task<CountingAsset>(app, 8);
    (void)asset::asset_task<OtherAsset>(app, 8);
    // Two entries for source 8, one for each kind; a key made from the source hash alone would
    // give one.
    EXPECT_EQ(app.asset_tasks().size(), 2u);
  });
  t.cx.run_until_parked();
  t.cx.update([&](app::App& app) {
    EXPECT_EQ(asset::asset_task<CountingAsset>(app, 8).first.poll()->value(), 80);
    EXPECT_EQ(*asset::asset_task<OtherAsset>(app, 8).first.poll(), -8);
  });
}

// The root records what each draw gets from the poll: nothing on the first draw, then 60 once the
// load has arrived and caused a redraw.
TEST_F(AssetCacheTest, TheWindowThatAskedFirstIsRedrawnOnArrival) {
  std::vector<std::optional<int>> seen;
  *t.root = [&](Window& w, app::App& app) {
    auto out = asset::poll_asset<CountingAsset>(w, 6, app);
    seen.push_back(out ? std::optional(out->value()) : std::nullopt);
    return components::empty();
  };
  // Asks for a draw with the root just put in place.
  t.update([](Window& w, app::App&) { w.request_redraw(); });
  t.frame();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_FALSE(seen[0]);
  t.frame();  // nothing changed: no draw
  EXPECT_EQ(seen.size(), 1u);
  // The load finishes here, but the draw waits for the next frame.
  t.cx.run_until_parked();
  t.frame();  // the arrival's next-frame callback asks for the redraw
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1], 60);
  EXPECT_EQ(CountingAsset::loads.load(), 1);
}

// The window goes away while its load is pending. The load still completes and its result stays in
// the cache for later requests.
TEST_F(AssetCacheTest, AWindowClosedBeforeTheArrivalEndsTheWaitQuietly) {
  t.update([&](Window& w, app::App& app) { EXPECT_FALSE(asset::poll_asset<CountingAsset>(w, 2, app)); });
  t.update([](Window& w, app::App&) { w.remove_window(); });
  t.cx.run_until_parked();
  t.cx.update([&](app::App& app) {
    EXPECT_EQ(app.window_count(), 0u);
    EXPECT_EQ(asset::asset_task<CountingAsset>(app, 2).first.poll()->value(), 20);
  });
}

TEST_F(AssetCacheTest, SvgFilesAreReadWholeOrGiveTheSystemsError) {
  testing_support::TempDir dir;
  const std::string path = (dir / "icon.svg").string();
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // anything reads it.
  std::ofstream(path) << "<svg/>";
  // The first polls start both loads and find nothing yet; the results are checked after the run
  // below.
  t.update([&](Window& w, app::App& app) {
    EXPECT_FALSE(asset::poll_asset<asset::SvgFileAsset>(w, xstd::SharedString(path), app));
    EXPECT_FALSE(asset::poll_asset<asset::SvgFileAsset>(w, xstd::SharedString(path + ".missing"), app));
  });
  t.cx.run_until_parked();
  t.update([&](Window& w, app::App& app) {
    auto found = asset::poll_asset<asset::SvgFileAsset>(w, xstd::SharedString(path), app);
    ASSERT_TRUE(found && found->ok());
    EXPECT_EQ(std::string(found->value()->begin(), found->value()->end()), "<svg/>");
    auto missing = asset::poll_asset<asset::SvgFileAsset>(w, xstd::SharedString(path + ".missing"), app);
    ASSERT_TRUE(missing && missing->is_error());
    // A failed read carries the system's own text for a missing file.
    EXPECT_EQ(missing->error().message(), "No such file or directory");
  });
}

// The arrays differ by one trailing zero, which a hash that pads its last word with zeros could
// miss unless the length is mixed in.
TEST(FxHashBytes, EqualBytesGiveEqualIdsAndTheLengthCounts) {
  const std::uint8_t a[] = {1, 2, 3, 0};
  const std::uint8_t b[] = {1, 2, 3};
  EXPECT_EQ(asset::fx_hash_bytes(a), asset::fx_hash_bytes(std::span<const std::uint8_t>(a)));
  EXPECT_NE(asset::fx_hash_bytes(a), asset::fx_hash_bytes(b));
  EXPECT_NE(asset::fx_hash_bytes({}), asset::fx_hash_bytes(b));
}

}  // namespace
}  // namespace loom::tests
