/*
 * Builds the regenerate button's tooltip twice within one frame callback, which supplies the
 * window and app it needs, then turns each view back into its Tooltip entity and runs its content
 * to compare the text.
 */
#include "windows/ai_chat_window/xcomponents/messages_section/xcomponents/actions_section/xcomponents/regenerate_message_button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless/components/tooltip/tooltip.h"
#include "loom/text/span.h"
#include "loom/tests/element_fixture.h"

namespace {

using headless::components::tooltip::Tooltip;
using loom::app::App;
using loom::window::Window;
using quorvel_ai_chat::windows::ai_chat_window::xcomponents::messages_section::xcomponents::actions_section::xcomponents::
    regenerate_message_tooltip;

TEST(RegenerateMessageButton, EachTooltipIsANewEntityShowingTheText) {
  loom::tests::ElementWindow w;
  w.frame([](Window& win, App& app) {
    auto a = regenerate_message_tooltip(win, app);
    auto b = regenerate_message_tooltip(win, app);
    EXPECT_NE(a.entity_id(), b.entity_id());
    EXPECT_FALSE(a.cached_style());
    for (const auto& view : { a, b }) {
      auto entity = loom::entity::Entity<Tooltip>::from_any(view.entity());
      const Tooltip& tip = entity.read(app);
      // A failure here returns from the lambda, so an empty content is never called and the
      // remaining view goes unchecked.
      ASSERT_TRUE(tip.content);
      std::vector<std::string> texts;
      // Elements that are not a Span are passed over; a second Span would still fail the exact
      // comparison below.
      for (auto& e : (*tip.content)(win, app))
        if (auto* s = e.downcast<loom::text::Span>()) texts.emplace_back(s->text().view());
      EXPECT_EQ(texts, std::vector<std::string> { "Regenerate message" });
    }
  });
}

}  // namespace
