// A 400 KB reply (about 100k tokens) shown through the "Shadow UI" kit's
// rich text on the bundled fonts: the first frame of the whole reply
// (conversion, the kit's builders, code blocks highlighted, layout and
// paint), and the frame after one more token arrives at its end.
// Target: the redraw after one appended token under 8 ms. The headless
// rich text without a kit runs the same steps for comparison.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "chat_corpus.h"
#include "loom-windows/text/ft_text_system.h"
#include "loom/components/any_view_render.h"
#include "loom/components/empty.h"
#include "loom/platform/test/test_app_context.h"
#include "loom/platform/test/test_platform.h"
#include "shadow-ui/components/rich_text/rich_text.h"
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

// An 800 px wide window on the bundled fonts with the Shadow UI Theme.
struct KitReplyWindow {
  testing_support::PinnedFonts fonts {QUORVEL_SOURCE_DIR};
  loom::platform::TestAppContext cx;
  loom::window::AnyWindowHandle handle;
  std::shared_ptr<Build> build = std::make_shared<Build>([](loom::window::Window&, loom::app::App&) {
    return loom::components::empty();
  });
  loom::entity::Entity<Host> host;

  KitReplyWindow() {
    cx.platform().set_text_system(
        loom_windows::text::FtTextSystem::create({.fontconfig_file = fonts.config_file().string()}).value());
    loom::window::WindowBuilder builder;
    builder.build_root_view = [](loom::window::Window&, loom::app::App&) -> loom::window::Window::Renderer {
      return {};
    };
    handle = cx.update([&](loom::app::App& app) { return app.open_window(std::move(builder)).value(); });
    cx.update([&](loom::app::App& app) {
      app.set_global(theme::Theme::create(static_cast<std::uint8_t>(theme::ThemeVariant::ShadowUI), std::nullopt,
                                          std::nullopt));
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
  ~KitReplyWindow() {
    *build = nullptr;
    host = {};
  }
  void show(xstd::SharedString text, bool kit = true) {
    *build = [text, kit](loom::window::Window&, loom::app::App&) {
      auto reply = kit ? shadow_ui::components::rich_text::RichText::make(loom::element::ElementId::name("reply"), text)
                             .into_element()
                       : headless::components::rich_text::rich_text::RichText(loom::element::ElementId::name("reply"), text)
                             .into_element();
      return loom::components::div()
          .style([](loom::style::StyleRefinement& s) {
            s.display = loom::style::Display::Flex;
            s.flex_direction = loom::style::FlexDirection::Column;
            s.size.width = loom::geometry::Length(loom::geometry::px(800));
          })
          .child(std::move(reply))
          .into_element();
    };
    cx.update([&](loom::app::App& app) { app.notify(host.entity_id()); });
    cx.platform().window(handle)->simulate_frame();
  }
};

void BM_ShadowUIReplyFirstFrame(benchmark::State& state) {
  const xstd::SharedString text {reply()};
  for (auto _ : state) {
    state.PauseTiming();
    auto window = std::make_unique<KitReplyWindow>();
    state.ResumeTiming();
    window->show(text);
    state.PauseTiming();
    window.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ShadowUIReplyFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

// Each iteration appends one token (a word and its blank) to the last
// paragraph and draws.
void redraw_after_one_token(benchmark::State& state, bool kit) {
  KitReplyWindow window;
  std::string text = reply() + "\n\nThe last paragraph grows";
  window.show(xstd::SharedString(text), kit);
  for (auto _ : state) {
    text += " token";
    window.show(xstd::SharedString(text), kit);
  }
}
void BM_ShadowUIReplyRedrawAfterOneToken(benchmark::State& state) { redraw_after_one_token(state, true); }
BENCHMARK(BM_ShadowUIReplyRedrawAfterOneToken)->Unit(benchmark::kMillisecond)->Iterations(40);
void BM_HeadlessReplyRedrawAfterOneToken(benchmark::State& state) { redraw_after_one_token(state, false); }
BENCHMARK(BM_HeadlessReplyRedrawAfterOneToken)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace
