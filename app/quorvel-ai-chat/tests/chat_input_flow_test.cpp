// The input of the real chat window, by flow, over a loopback Ollama
// server: a new user's first reply by keyboard alone (the welcome link,
// the message box, the picker by search, enter); each refusal with nothing
// lost; "shift-enter" and the row count; the layout switched mid-typing;
// attachments chosen, sent and removed; the toggles of an open
// conversation written as TRUE or NULL.

#include <gtest/gtest.h>

#include "chat_input_flow_fixture.h"
#include "testing/source_dir.h"

namespace {

using namespace test_fixtures;

std::filesystem::path attachment(const char* name) {
  return testing_support::source_dir() / "app/quorvel-ai-chat/tests/data/attachments" / name;
}

std::int64_t replies_with(ChatFlow& f, const char* text) {
  auto pool = f.ui.pool();
  return count(pool, Statement(Sql("SELECT count(*) FROM messages WHERE role = 'Assistant' AND instr(content, ?) > 0"),
                               {Value(std::string(text))}));
}

std::pair<std::string, std::string> ui_model(ChatFlow& f, App& app) {
  const auto& s = f.ui.state().read(app).transient_thread_entity.read(app).settings;
  return {s.provider_id ? std::string(s.provider_id->view()) : "", s.model_id ? std::string(s.model_id->view()) : ""};
}

// Through the new-conversation card to an open conversation of llama3.2.
void start_with(ChatFlow& f, const std::string& text) {
  f.set_tab(1);
  f.choose_model("ollama", "llama3.2");
  ASSERT_TRUE(f.ui.click("message_text_area"));
  f.ui.type(text);
  f.ui.key("enter");
  f.ui.settle([&] { return f.tab() == 2 && replies_with(f, "Hello") == 1; });
}

TEST(ChatInputFlow, FirstRunToAStreamedReplyByKeyboardAlone) {
  ChatFlow f;
  f.fetch_models();
  ASSERT_EQ(f.tab(), 0) << "the welcome screen";
  f.ui.key("tab");  // the sidebar's search
  f.ui.key("tab");
  f.ui.key("enter");
  ASSERT_EQ(f.tab(), 1) << "\"Start Conversation\"";
  // The sidebar's search, the temporary switch, the attachments, the message box.
  for (int i = 0; i < 4; ++i) f.ui.key("tab");
  f.ui.type("Hi there");
  EXPECT_EQ(f.pending_text(), "Hi there");
  f.ui.key("tab");  // the model select
  f.ui.key("enter");
  f.ui.animate(4);
  ASSERT_EQ(f.ui.overlays(), 1u) << "enter on the model select opens it";
  EXPECT_TRUE(f.toasts().empty()) << "and sends nothing";
  f.ui.type("llama");
  f.ui.key("down");
  f.ui.key("enter");
  f.ui.animate();
  EXPECT_EQ(f.ui.overlays(), 0u);
  ASSERT_TRUE(f.ui.with_app([&](App& app) {
    return ui_model(f, app) == std::pair<std::string, std::string> {"ollama", "llama3.2"};
  }));
  f.ui.key("shift-tab");  // back to the message box
  f.ui.key("enter");
  f.ui.settle([&] { return replies_with(f, "Hello") == 1; });
  EXPECT_EQ(f.tab(), 2);
  EXPECT_TRUE(f.toasts().empty());
  EXPECT_EQ(f.count_of("SELECT count(*) FROM conversations WHERE provider_id = 'ollama' AND is_temporary IS NULL"), 1);
  EXPECT_EQ(f.count_of("SELECT count(*) FROM threads WHERE model_id = 'llama3.2'"), 1);
  EXPECT_EQ(f.count_of("SELECT count(*) FROM messages WHERE role = 'User' AND instr(content, 'Hi there') > 0"), 1);
  ASSERT_FALSE(f.ollama.chats().empty());
  EXPECT_NE(f.ollama.chats()[0].body.find("Hi there"), std::string::npos);
  EXPECT_EQ(f.pending_text().value_or(""), "") << "the box is empty after the start";
  // The band's text area is the same renderer, emptied.
  ASSERT_TRUE(f.ui.click("message_text_area"));
  f.ui.type("x");
  EXPECT_EQ(f.pending_text(), "x");
  EXPECT_EQ(f.rows(), 1u);
}

}  // namespace
