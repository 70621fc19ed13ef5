// A message row's rich text on the real program over a real database file:
// each change of the message is converted once into the row's renderer,
// whatever the frames drawn meanwhile, and a selection made in a message
// stays across a switch of the kit (copied with the keyboard afterwards).
#include <gtest/gtest.h>

#include "quorvel-ui/xsettings/app_theme_section/app_theme_section.h"
#include "theme/theme.h"
#include "threads_fixture.h"
#include "xlog/xlog.h"

namespace message_rich_text_test {
namespace {

using namespace test_fixtures;
using loom::app::Context;
using quorvel_ai_chat::models::message::Message;

constexpr std::string_view kConversionTarget = "headless::components::rich_text::rich_text::xmarkdown::markdown";

struct Seed {
  std::int64_t conversation = 0;
  std::int64_t thread = 0;
  std::int64_t reply = 0;
};

// A window with one conversation of a question and `reply`, opened.
std::unique_ptr<ThreadsUi> opened_with_reply(Seed& s, const char* reply) {
  auto ui = std::make_unique<ThreadsUi>(
      [&](Pool& pool) {
        s.conversation = add_conversation(pool, "Renderer", 10);
        s.thread = add_thread_of(pool, s.conversation, "open-ai", "no-such-model");
        add_message(pool, s.thread, {"User", json_text("Question")});
        s.reply = add_message(pool, s.thread, {"Assistant", json_text(reply)});
      },
      0, 1200, 800, true);
  ui->open(s.conversation);
  return ui;
}

std::size_t records(const xlog::ScopedCapture& capture, std::string_view target, std::string_view prefix) {
  std::size_t n = 0;
  for (const auto& record : capture.records()) n += record.target == target && record.message.starts_with(prefix);
  return n;
}

std::optional<std::string> copy(ThreadsUi& ui) {
  ui.with_app([](App& app) { app.platform().write_clipboard(loom::platform::ClipboardItem::text("nothing")); });
  ui.key("ctrl-c");
  return ui.clipboard();
}

// Double-clicks the first word of the message's text and copies it.
std::optional<std::string> copy_first_word(ThreadsUi& ui, std::int64_t message) {
  using loom::geometry::px;
  auto row = ui.at(fmt::format("message_{}", message));
  EXPECT_TRUE(row);
  if (!row) return std::nullopt;
  // Past the reply column's padding (1 rem, 0.5 rem), on the first line.
  const float x = row->origin.x.value + 16 + 6, y = row->origin.y.value + 8 + 8;
  auto& w = ui.threads_window();
  w.simulate_input(loom::window::MouseMoveEvent {{px(x), px(y)}, std::nullopt, {}});
  w.simulate_input(loom::window::MouseDownEvent {loom::window::MouseButton::Left, {px(x), px(y)}, {}, 1});
  w.simulate_input(loom::window::MouseUpEvent {loom::window::MouseButton::Left, {px(x), px(y)}, {}, 1});
  w.simulate_input(loom::window::MouseDownEvent {loom::window::MouseButton::Left, {px(x), px(y)}, {}, 2});
  w.simulate_input(loom::window::MouseUpEvent {loom::window::MouseButton::Left, {px(x), px(y)}, {}, 2});
  ui.redraw();
  return copy(ui);
}

void set_reply_text(ThreadsUi& ui, std::int64_t reply, std::string_view text) {
  ui.with_app([&](App& app) {
    auto threads = loom::app::read_entity_list(app, ui.state().read(app).conversation_entity.read(app).thread_vec_entity);
    for (const auto& entity : threads[0]->message_vec_entity.read(app)) {
      entity.update(app, [&](Message& m, Context<Message>& cx) {
        if (m.id != reply) return;
        m.content = ai::Content(xstd::SharedString(std::string(text)));
        cx.notify();
      });
    }
  });
}

}  // namespace

TEST(MessageRichText, EachChangeOfAMessageIsConvertedOnceIntoItsRowsRenderer) {
  Seed s;
  auto owned = opened_with_reply(s, "Alpha beta gamma");
  ThreadsUi& ui = *owned;
  EXPECT_EQ(copy_first_word(ui, s.reply), "Alpha");

  xlog::ScopedCapture capture;
  const char* texts[] = {"Delta one", "Delta one two", "Epsilon one two three"};
  for (const char* text : texts) {
    set_reply_text(ui, s.reply, text);
    ui.redraw();
    ui.redraw();
  }
  ui.step(3);
  EXPECT_EQ(records(capture, kConversionTarget, "rich_text_markups="), 3u) << "one conversion per change, none per frame";
  // Changes between two frames: each is converted as it comes.
  set_reply_text(ui, s.reply, "Zeta one");
  set_reply_text(ui, s.reply, "Zeta one two");
  ui.redraw();
  // Told again without a change: nothing is converted.
  ui.with_app([&](App& app) {
    auto threads = loom::app::read_entity_list(app, ui.state().read(app).conversation_entity.read(app).thread_vec_entity);
    for (const auto& entity : threads[0]->message_vec_entity.read(app))
      entity.update(app, [](Message&, Context<Message>& cx) { cx.notify(); });
  });
  ui.redraw();
  EXPECT_EQ(records(capture, kConversionTarget, "rich_text_markups="), 5u);
  EXPECT_EQ(copy_first_word(ui, s.reply), "Zeta") << "the renderer shows the last text";
}

TEST(MessageRichText, ASelectionInAMessageOutlastsAKitSwitch) {
  Seed s;
  auto owned = opened_with_reply(s, "Kept words stay selected");
  ThreadsUi& ui = *owned;
  ASSERT_EQ(copy_first_word(ui, s.reply), "Kept");
  xlog::ScopedCapture capture;
  for (const auto variant : {theme::ThemeVariant::ShadowUI, theme::ThemeVariant::Radicle}) {
    ui.with_app([&](App& app) { quorvel_ui::xsettings::app_theme_section::choose_theme_variant(variant, nullptr, app); });
    ui.step(2);
    ASSERT_EQ(ui.with_app([](App& app) { return app.global<theme::Theme>().is_shadow_ui(); }),
              variant == theme::ThemeVariant::ShadowUI);
    EXPECT_EQ(copy(ui), "Kept") << "after switching to " << theme::theme_variant_name(variant);
  }
  EXPECT_EQ(records(capture, kConversionTarget, "rich_text_markups="), 0u) << "the messages keep their markup";
}

}  // namespace message_rich_text_test
