/*
 * Raises a prompt in a window and checks which answer index reaches the receiver and where
 * keyboard focus goes before, during and after. The fixture focuses an input handle first, so a
 * test can tell a focus that was given back from one that was lost. The tests then answer by click
 * or by answer_prompt, or close the window, and read the outcome from the receiver and from
 * focused().
 */
#include <gtest/gtest.h>

#include "view_fixture.h"

namespace loom::tests {
namespace {

using window::PromptLevel;

struct PromptWindow : ViewWindow {
  std::optional<focus::FocusHandle> input;
  PromptWindow() {
    cx.update([&](app::App& app) { input = app.focus_handle(); });
    *root = [this](window::Window&, app::App&) { return swatch(50, 20).track_focus(*input).into_element(); };
    update([&](window::Window& w, app::App& app) { w.focus(*input, app); });
    frame();
  }
  scheduler::Receiver<std::size_t> ask(std::vector<std::string> answers) {
    std::optional<scheduler::Receiver<std::size_t>> out;
    update([&](window::Window& w, app::App& app) { out = w.prompt(PromptLevel::Info, "Sure?", std::nullopt, answers, app); });
    frame();
    return std::move(*out);
  }
  std::optional<focus::FocusId> focused() {
    std::optional<focus::FocusId> out;
    update([&](window::Window& w, app::App&) { out = w.focused(); });
    return out;
  }
  // Empty while no prompt is up.
  std::optional<focus::FocusId> prompt_focus() {
    std::optional<focus::FocusId> out;
    update([&](window::Window& w, app::App&) {
      if (w.prompt_focus()) out = w.prompt_focus()->id();
    });
    return out;
  }
  geometry::Size<geometry::Pixels> size() {
    geometry::Size<geometry::Pixels> out;
    update([&](window::Window& w, app::App&) { out = w.viewport_size(); });
    return out;
  }
};

TEST(FallbackPromptTest, AClickOnAButtonAnswersAndGivesTheFocusBack) {
  PromptWindow t;
  auto answer = t.ask({"ok", "cancel"});
  // Has to hold before the comparison below, since two empty optionals would also be equal.
  ASSERT_TRUE(t.prompt_focus());
  EXPECT_EQ(t.focused(), t.prompt_focus());
  // The panel (two 80-wide buttons, 8 apart, 16 of padding) is centred.
  const auto size = t.size();
  // Panel width is 16 + 80 + 8 + 80 + 16 = 200. The click at 16 + 80 + 8 + 40 = 144 from its left
  // edge lands in the middle of the second button, so the answer is index 1.
  const float x0 = (size.width.value - 200) / 2;
  const float y0 = (size.height.value - 60) / 2;
  t.press(x0 + 16 + 80 + 8 + 40, y0 + 30);
  t.release(x0 + 16 + 80 + 8 + 40, y0 + 30);
  EXPECT_EQ(answer.try_receive(), std::optional<std::size_t>(1));
  EXPECT_EQ(t.focused(), t.input->id());
  EXPECT_FALSE(t.prompt_focus());
}

TEST(FallbackPromptTest, AReplacedPromptHandsBackTheFocusFromBeforeTheFirst) {
  PromptWindow t;
  auto first = t.ask({"ok"});
  // Asked while the first prompt holds the focus, so what must be remembered is the input, not the
  // focus at this moment.
  auto second = t.ask({"cancel"});
  EXPECT_EQ(t.focused(), t.prompt_focus());
  t.update([](window::Window& w, app::App&) { EXPECT_TRUE(w.answer_prompt(0)); });
  EXPECT_EQ(t.focused(), t.input->id());
}

TEST(FallbackPromptTest, AFocusMovedWhileThePromptIsUpStaysWhereItWent) {
  PromptWindow t;
  std::optional<focus::FocusHandle> other;
  t.cx.update([&](app::App& app) { other = app.focus_handle(); });
  auto answer = t.ask({"ok"});
  t.update([&](window::Window& w, app::App& app) { w.focus(*other, app); });
  t.update([](window::Window& w, app::App&) { EXPECT_TRUE(w.answer_prompt(0)); });
  EXPECT_EQ(t.focused(), other->id());
}

TEST(FallbackPromptTest, AWindowClosedWithAPromptUpReleasesIt) {
  auto t = std::make_unique<PromptWindow>();
  auto answer = t->ask({"ok"});
  t->platform_window().simulate_close();
  t->cx.run_until_parked();
  // Ready with no value is how the asker learns that the prompt went away unanswered.
  EXPECT_TRUE(answer.is_ready());
  EXPECT_FALSE(answer.try_receive());
}

}  // namespace
}  // namespace loom::tests
