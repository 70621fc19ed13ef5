// A 400 KB reply (about 100k tokens) shown through the "Shadow UI" kit's
// rich text on the bundled fonts: the first frame of the whole reply
// (conversion, the kit's builders, code blocks highlighted, layout and
// paint), and the frame after one more token arrives at its end.
// Target: the redraw after one appended token under 8 ms. The headless
// rich text without a kit runs the same steps for comparison.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_window.h"
#include "chat_corpus.h"
#include "common/brief_run.h"
#include "headless/components/rich_text/rich_text/rich_text.h"
#include "shadow-ui/components/rich_text/rich_text.h"
#include "reply_globals.h"

namespace {

using rich_text_bench::BenchWindow;
using rich_text_bench::column;

const std::string& reply() {
  static const std::string text = markdown_bench::chat_corpus(400u << 10);
  return text;
}

// The bench window with the Shadow UI Theme and what the program sets up
// for a reply.
struct KitReplyWindow {
  BenchWindow window;

  KitReplyWindow() {
    window.cx.update([](loom::app::App& app) {
      rich_text_bench::set_reply_globals(app, static_cast<std::uint8_t>(theme::ThemeVariant::ShadowUI));
    });
  }
  void show(xstd::SharedString text, bool kit = true) {
    window.draw([text, kit](loom::window::Window&, loom::app::App&) {
      const auto id = loom::element::ElementId::name("reply");
      return column(kit ? shadow_ui::components::rich_text::RichText::make(id, text).into_element()
                        : headless::components::rich_text::rich_text::RichText(id, text).into_element());
    });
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
BENCHMARK(BM_ShadowUIReplyFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(brief_run::iterations(5));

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
BENCHMARK(BM_ShadowUIReplyRedrawAfterOneToken)->Unit(benchmark::kMillisecond)->Iterations(brief_run::iterations(40));
void BM_HeadlessReplyRedrawAfterOneToken(benchmark::State& state) { redraw_after_one_token(state, false); }
BENCHMARK(BM_HeadlessReplyRedrawAfterOneToken)->Unit(benchmark::kMillisecond)->Iterations(brief_run::iterations(40));

}  // namespace
