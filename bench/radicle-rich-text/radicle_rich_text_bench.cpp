// A 400 KB reply (about 100k tokens) shown by the "Radicle" rich text on
// the bundled fonts through the real shaper, with the Theme and the syntax
// manager in place: the first frame of a new window, and the frame after
// one more token is appended to a reply already shown.
// Target: the redraw after one appended token under 8 ms.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "chat_corpus.h"
#include "loom-windows/text/ft_text_system.h"
#include "loom/components/any_view_render.h"
#include "loom/components/empty.h"
#include "loom/platform/test/test_app_context.h"
#include "loom/platform/test/test_platform.h"
#include "radicle/components/rich_text/rich_text.h"
#include "syntax/syntax_manager.h"
#include "testing/pinned_fonts.h"
#include "theme/theme.h"

namespace {

using Build = std::function<loom::element::AnyElement(loom::window::Window&, loom::app::App&)>;

const std::string& reply() {
  static const std::string text = markdown_bench::chat_corpus(400u << 10);
  return text;
}

const syntax::SyntaxManager& syntax_manager() {
  static const syntax::SyntaxManager m = syntax::build_syntax_manager(syntax::default_light_syntax_theme());
  return m;
}

struct Host {
  std::shared_ptr<Build> build;
  loom::element::AnyElement render(loom::window::Window& w, loom::app::App& app) { return (*build)(w, app); }
};

// A test window on the bundled fonts, holding a Theme and the syntax manager.
struct BenchWindow {
  testing_support::PinnedFonts fonts { QUORVEL_SOURCE_DIR };
  loom::platform::TestAppContext cx;
  loom::window::AnyWindowHandle handle;
  std::shared_ptr<Build> build = std::make_shared<Build>([](loom::window::Window&, loom::app::App&) {
    return loom::components::empty();
  });
  loom::entity::Entity<Host> host;

  BenchWindow() {
    cx.platform().set_text_system(
        loom_windows::text::FtTextSystem::create({.fontconfig_file = fonts.config_file().string()}).value());
    loom::window::WindowBuilder builder;
    builder.build_root_view = [](loom::window::Window&, loom::app::App&) -> loom::window::Window::Renderer {
      return {};
    };
    handle = cx.update([&](loom::app::App& app) { return app.open_window(std::move(builder)).value(); });
    cx.update([&](loom::app::App& app) {
      app.set_global(theme::Theme::create(0, std::nullopt, std::nullopt));
      app.set_global(syntax_manager());
      host = app.new_entity<Host>([&](loom::app::Context<Host>&) { return Host {build}; });
    });
    auto view = loom::components::AnyView::from(host);
    cx.update([&](loom::app::App& app) {
      app.update_window(handle, [&](loom::window::Window& w, loom::app::App&) {
           w.set_root([view](loom::window::Window&, loom::app::App&) { return view.into_element(); });
           w.request_redraw();
         })
          .value();
    });
  }
  ~BenchWindow() {
    *build = nullptr;
    host = {};
  }
  // Draws the reply `text`; the milliseconds the frame took.
  double draw(xstd::SharedString text) {
    *build = [text](loom::window::Window&, loom::app::App&) {
      return loom::components::div()
          .style([](loom::style::StyleRefinement& s) {
            s.display = loom::style::Display::Flex;
            s.flex_direction = loom::style::FlexDirection::Column;
            s.size.width = loom::geometry::Length(loom::geometry::px(800));
          })
          .child(radicle::components::rich_text::RichText(loom::element::ElementId::name("reply"), text).into_element())
          .into_element();
    };
    const auto started = std::chrono::steady_clock::now();
    cx.update([&](loom::app::App& app) { app.notify(host.entity_id()); });
    cx.platform().window(handle)->simulate_frame();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  }
};

void BM_RadicleReplyFirstFrame(benchmark::State& state) {
  const xstd::SharedString text {reply()};
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto window = std::make_unique<BenchWindow>();
    state.ResumeTiming();
    const double ms = window->draw(text);
    state.PauseTiming();
    total += ms;
    window.reset();
    state.ResumeTiming();
  }
  state.counters["frame_ms"] = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RadicleReplyFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

// Each iteration appends one token (a word and its space) and draws.
void BM_RadicleReplyRedrawAfterOneToken(benchmark::State& state) {
  BenchWindow window;
  std::string text = reply();
  window.draw(xstd::SharedString {text});
  double slowest = 0;
  for (auto _ : state) {
    text += " token";
    const double ms = window.draw(xstd::SharedString {text});
    slowest = std::max(slowest, ms);
  }
  state.counters["slowest_ms"] = slowest;
}
BENCHMARK(BM_RadicleReplyRedrawAfterOneToken)->Unit(benchmark::kMillisecond)->Iterations(50);

// The same frame with nothing changed.
void BM_RadicleReplyRedrawUnchanged(benchmark::State& state) {
  BenchWindow window;
  const xstd::SharedString text {reply()};
  window.draw(text);
  for (auto _ : state) window.draw(text);
}
BENCHMARK(BM_RadicleReplyRedrawUnchanged)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
