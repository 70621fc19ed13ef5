/*
 * Checks how a window puts a question to the user and delivers the index of the chosen button
 * through a receiver. Two helpers open a window with an empty root view and issue one fixed
 * warning, so a test varies just the button labels and what it sets up beforehand. The question
 * goes to the application's prompt renderer if one is set, else to the platform's native prompt if
 * enabled, else it stays with the window until answer_prompt is called. The route is already
 * visible when the helper returns, so renderer and native support are set up before it is called.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loom/app/app.h"
#include "loom-testing/test_app_context.h"

namespace loom::tests {
namespace {

using app::App;
using window::PromptButton;
using window::PromptButtonKind;
using window::PromptLevel;
using window::PromptRequest;
using window::Window;

window::AnyWindowHandle open(loom_testing::TestAppContext& cx) {
  return cx.update([&](App& app) {
    window::WindowBuilder builder;
    builder.build_root_view = [](Window&, App&) -> Window::Renderer { return {}; };
    return app.open_window(std::move(builder)).value();
  });
}

scheduler::Receiver<std::size_t> prompt(loom_testing::TestAppContext& cx, window::AnyWindowHandle handle,
                                        std::vector<std::string> answers) {
  // The lambdas can capture by reference because both updates run them before returning. update
  // passes the lambda's result straight through, while update_window wraps it, hence the single
  // value() on the inner call.
  return cx.update([&](App& app) {
    return app
        .update_window(handle,
                       [&](Window& w, App& app) {
                         return w.prompt(PromptLevel::Warning, "Delete?", "It cannot be undone.", answers, app);
                       })
        .value();
  });
}

TEST(Prompt, LabelsOkAndCancelExactlyMakeTheStandardButtons) {
  // Matching is by exact case: "ok" is Ok but "OK" is Other, and an empty label is Other too.
  const std::pair<const char*, PromptButtonKind> cases[] = {
      {"ok", PromptButtonKind::Ok},        {"cancel", PromptButtonKind::Cancel}, {"OK", PromptButtonKind::Other},
      {"Cancel", PromptButtonKind::Other}, {"", PromptButtonKind::Other},        {"Retry", PromptButtonKind::Other},
  };
  for (const auto& [label, kind] : cases) {
    auto button = PromptButton::from_label(label);
    EXPECT_EQ(button.kind, kind) << label;
    // The label is kept unchanged for the standard kinds as well.
    EXPECT_EQ(button.label, label);
  }
}

TEST(Prompt, WithoutRendererOrNativePromptTheWindowKeepsItUntilAnswered) {
  loom_testing::TestAppContext cx;
  auto handle = open(cx);
  auto answer = prompt(cx, handle, {"ok", "Keep"});
  cx.update([&](App& app) {
    (void)app.update_window(handle, [](Window& w, App&) {
      // A failed ASSERT leaves just this lambda, not the test, but that is enough to keep the
      // dereference below from running on an empty prompt.
      ASSERT_TRUE(w.active_prompt());
      const auto& request = w.active_prompt()->request;
      EXPECT_EQ(request.level, PromptLevel::Warning);
      EXPECT_EQ(request.message, "Delete?");
      EXPECT_EQ(request.detail, "It cannot be undone.");
      EXPECT_EQ(request.buttons, (std::vector<PromptButton> {{PromptButtonKind::Ok, "ok"}, {PromptButtonKind::Other, "Keep"}}));
      // Index 1 is "Keep". Answering removes the prompt, so the second call finds nothing to
      // answer and returns false.
      EXPECT_TRUE(w.answer_prompt(1));
      EXPECT_FALSE(w.active_prompt());
      EXPECT_FALSE(w.answer_prompt(0));
    });
  });
  // The receiver carries the position in the answers list, not the button kind, and the refused
  // answer 0 has not replaced it.
  EXPECT_EQ(answer.try_receive(), 1u);
}

TEST(Prompt, ASecondPromptReplacesTheFirstWhoseReceiverGetsNothing) {
  loom_testing::TestAppContext cx;
  auto handle = open(cx);
  auto first = prompt(cx, handle, {"ok"});
  auto second = prompt(cx, handle, {"cancel"});
  // Ready means here that there is nothing left to wait for: the replaced prompt can no longer
  // answer, so the receiver reports ready and yields no value.
  EXPECT_TRUE(first.is_ready());
  EXPECT_EQ(first.try_receive(), std::nullopt);
  cx.update([&](App& app) {
    (void)app.update_window(handle, [](Window& w, App&) {
      EXPECT_EQ(w.active_prompt()->request.buttons[0].kind, PromptButtonKind::Cancel);
      w.answer_prompt(0);
    });
  });
  EXPECT_EQ(second.try_receive(), 0u);
}

TEST(Prompt, TheApplicationsRendererComesBeforeTheNativePrompt) {
  loom_testing::TestAppContext cx;
  auto handle = open(cx);
  // With native prompts enabled both routes are open, so the empty native list below shows which
  // one takes precedence.
  cx.platform().window(handle)->set_native_prompts(true);
  std::vector<std::string> rendered;
  cx.update([&](App& app) {
    app.set_prompt_renderer([&](const PromptRequest& request, Window& w, App&) {
      rendered.push_back(request.message);
      // This runs before the caller has its receiver, so the answer has to be kept until
      // try_receive asks for it.
      w.answer_prompt(0);  // answered at once
    });
  });
  auto answer = prompt(cx, handle, {"ok"});
  EXPECT_EQ(rendered, (std::vector<std::string> {"Delete?"}));
  EXPECT_TRUE(cx.platform().window(handle)->native_prompts().empty());
  EXPECT_EQ(answer.try_receive(), 0u);
}

TEST(Prompt, TheNativePromptAnswersThroughThePlatform) {
  loom_testing::TestAppContext cx;
  auto handle = open(cx);
  auto* platform_window = cx.platform().window(handle);
  platform_window->set_native_prompts(true);
  auto answer = prompt(cx, handle, {"ok", "cancel"});
  ASSERT_EQ(platform_window->native_prompts().size(), 1u);
  EXPECT_EQ(platform_window->native_prompts()[0].buttons.size(), 2u);
  // The platform holds the question on this route, so the window itself has no active prompt.
  cx.update([&](App& app) {
    (void)app.update_window(handle, [](Window& w, App&) { EXPECT_FALSE(w.active_prompt()); });
  });
  EXPECT_TRUE(platform_window->simulate_prompt_answer(1));
  EXPECT_EQ(answer.try_receive(), 1u);
}

}  // namespace
}  // namespace loom::tests
