// Typed text from SDL's text-input events reaches a text input through its
// input handler, the way a focused input registers it with its window.

#include <gtest/gtest.h>

#include "headless/components/text_input/input_handler.h"
#include "sdl_test_platform.h"
#include "text_input_fixture.h"

namespace headless::tests {
namespace {

using components::text_input::TextInputHandler;

TEST(SdlTypedTextTest, TextInputEventsEditTheFocusedInput) {
  auto created = create_sdl_test_platform();
  ASSERT_TRUE(created.ok()) << created.error().display_chain();
  auto platform = *created;
  loom::platform::WindowParams params;
  params.show = false;
  params.bounds = {{loom::platform::Pixels(0), loom::platform::Pixels(0)},
                   {loom::platform::Pixels(300), loom::platform::Pixels(200)}};
  auto opened = platform->open_window({}, params);
  ASSERT_TRUE(opened.ok()) << opened.error().display_chain();
  auto* window = dynamic_cast<loom_linux::platform::SdlWindow*>(opened->get());
  ASSERT_NE(window, nullptr);

  InputFixture f("ac");
  f.set_state(1);
  window->set_input_handler(std::make_unique<TextInputHandler>([&](const TextInputHandler::Work& work) {
    work(f.input, f.host);
  }));
  auto type = [&](const char* text) { send_text_input(*platform, *window, text); };
  type("b");
  type("\u00e9\U0001F600");
  EXPECT_EQ(f.input.text(), "ab\u00e9\U0001F600c");
  EXPECT_EQ(f.input.cursor(), 8u);
  // A composition: two editing steps, the second with its last character
  // selected, then the commit replaces the marked text.
  auto edit = [&](const char* text, int start, int length) { send_text_editing(*platform, *window, text, start, length); };
  edit("k", 1, 0);
  EXPECT_EQ(f.input.marked_range(), (OffsetRange {8, 9}));
  edit("\U0001F600\u304b", 1, 1);
  EXPECT_EQ(f.input.marked_range(), (OffsetRange {8, 15}));
  EXPECT_EQ(f.input.selected_range(), (OffsetRange {12, 15}));
  EXPECT_EQ(f.input.cursor(), 8u);
  type("\u304b");
  EXPECT_EQ(f.input.text(), "ab\u00e9\U0001F600\u304bc");
  EXPECT_FALSE(f.input.marked_range());
  EXPECT_EQ(f.input.cursor(), 11u);
  platform->run([&] { platform->quit(); });
}

}  // namespace
}  // namespace headless::tests
