#pragma once
// TestAppContext: an application over the headless TestPlatform, for tests.
//
//   loom_testing::TestAppContext cx;
//   auto counter = cx.update([](App& app) { return app.new_entity<Counter>(...); });
//   cx.run_until_parked();

#include <memory>
#include <utility>

#include "loom/app/app.h"
#include "loom-testing/test_platform.h"

namespace loom_testing {

class TestAppContext {
 public:
  TestAppContext() : m_platform(std::make_shared<TestPlatform>()), m_cell(app::AppCell::create(m_platform)) {}
  ~TestAppContext() { release(); }
  TestAppContext(const TestAppContext&) = delete;
  TestAppContext& operator=(const TestAppContext&) = delete;

  // Runs `f(App&)` as an update entry point: borrow, run, flush effects,
  // process window requests.
  template <class F>
  auto update(F&& f) {
    auto result = app::WeakApp(m_cell, m_platform->background_executor(), m_platform->foreground_executor())
                      .update(std::forward<F>(f));
    if constexpr (std::is_void_v<std::invoke_result_t<F&, app::App&>>) {
      result.value();
    } else {
      return std::move(result).value();
    }
  }
  void run_until_parked() { m_platform->run_until_parked(); }
  void advance_clock(Duration delta) { m_platform->advance_clock(delta); }
  TestPlatform& platform() { return *m_platform; }
  app::WeakApp to_async() const {
    return app::WeakApp(m_cell, m_platform->background_executor(), m_platform->foreground_executor());
  }
  const std::shared_ptr<app::AppCell>& cell() const { return m_cell; }
  // Drops queued work, then the application (its leak check runs here).
  void release() {
    if (!m_cell) return;
    m_platform->shutdown();
    m_cell.reset();
  }

 private:
  std::shared_ptr<TestPlatform> m_platform;
  std::shared_ptr<app::AppCell> m_cell;
};

}  // namespace loom_testing
