// A thread's messages and settings as a LanguageModelRequest: the message
// window, the settings kept for reasoning models only, and the one
// conversion into the provider layer's settings.

#include <gtest/gtest.h>

#include "app/xhelper/xai/language_model/request_from_message.h"

namespace {

namespace lm = quorvel_ai_chat::app::xhelper::xai::language_model;
using quorvel_ai_chat::models::message::Message;
using quorvel_ai_chat::models::message::MessageRole;

// Without a text the content stays unset, which is how a test makes an empty message.
Message message(std::int64_t id, MessageRole role, std::optional<std::string> text, std::optional<std::string> provider_id = {}) {
  Message m;
  m.id = id;
  m.role = role;
  if (text) m.content = ai::Content(xstd::SharedString(*text));
  if (provider_id) m.provider_message_id = xstd::SharedString(*provider_id);
  return m;
}

// Dereferences each text unchecked, so it suits only messages that hold text content.
std::vector<std::string> texts(const std::vector<lm::RequestMessage>& messages) {
  std::vector<std::string> out;
  for (const auto& m : messages) out.emplace_back(m.content.text()->view());
  return out;
}

// Each text is the message's own id, so an expected list such as 8, 9, 10 names the messages kept.
// Odd ids are the user's, even ones the assistant's. An unset argument equals no id, so all ten
// then have content.
std::vector<Message> ten(std::optional<int> without_content = {}) {
  std::vector<Message> out;
  for (int i = 1; i <= 10; ++i) {
    auto role = i % 2 ? MessageRole::User : MessageRole::Assistant;
    out.push_back(message(i, role, i == without_content ? std::nullopt : std::optional(std::to_string(i))));
  }
  return out;
}

// The pointers lead into the given vector, which must stay alive and unchanged while they are
// used.
std::vector<const Message*> refs(const std::vector<Message>& messages) {
  std::vector<const Message*> out;
  for (const auto& m : messages) out.push_back(&m);
  return out;
}

TEST(RequestMessages, TheWindowKeepsTheNewestLimitPlusOne) {
  struct Case {
    const char* name;
    std::optional<std::int64_t> limit;
    std::optional<int> without_content;
    std::vector<std::string> expected;
  };
  // The window is cut first and empty messages are dropped after. Limit 2 takes the last three, 8
  // to 10; when 9 has no content the result is 8 and 10, and 7 is not pulled in to fill the gap.
  const std::vector<Case> cases = {
    { "limit 2", 2, {}, { "8", "9", "10" } },
    { "no limit", std::nullopt, {}, { "1", "2", "3", "4", "5", "6", "7", "8", "9", "10" } },
    { "limit past the list", 19, {}, { "1", "2", "3", "4", "5", "6", "7", "8", "9", "10" } },
    { "limit 0: the message answered", 0, {}, { "10" } },
    { "an empty message keeps its place", 2, 9, { "8", "10" } },
    { "a negative limit as 0", -3, {}, { "10" } },
  };
  for (const auto& c : cases) {
    auto messages = ten(c.without_content);
    auto r = refs(messages);
    EXPECT_EQ(texts(lm::request_messages(r, c.limit)), c.expected) << c.name;
  }
  EXPECT_TRUE(lm::request_messages({}, std::nullopt).empty());
}

TEST(RequestMessages, RolesAndProviderIds) {
  // The user's message carries a provider id on purpose: only an assistant message may pass its id
  // on, so "stray" must vanish while "resp_1" stays.
  std::vector<Message> messages = { message(1, MessageRole::User, "a", "stray"), message(2, MessageRole::Assistant, "b", "resp_1"),
                                    message(3, MessageRole::Assistant, "c") };
  auto out = lm::request_messages(refs(messages), std::nullopt);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].role, ai::provider::ContextRole::User);
  EXPECT_FALSE(out[0].provider_message_id);
  EXPECT_EQ(out[1].role, ai::provider::ContextRole::Assistant);
  EXPECT_EQ(out[1].provider_message_id->view(), "resp_1");
  EXPECT_FALSE(out[2].provider_message_id);
}

ai::provider::ModelEntry language_model(bool reasoning) {
  ai::provider::LanguageModel m;
  m.id = xstd::SharedString("model-x");
  m.is_reasoning_supported = reasoning;
  return m;
}

// Fills each setting the tests look at. The numbers all differ, the two penalties by sign, so a
// value copied into the wrong field shows up.
quorvel_ai_chat::db::thread::ThreadRow full_thread() {
  quorvel_ai_chat::db::thread::ThreadRow t;
  t.reasoning_effort = xstd::SharedString("TWO");
  t.system_prompt = xstd::SharedString("be brief");
  t.output_token_limit = 300;
  t.temperature = 0.4;
  t.presence_penalty = -0.5;
  t.frequency_penalty = 0.5;
  t.top_p = 0.9;
  t.top_k = 40;
  return t;
}

// Follows the settings through both steps: thread row to request, then request to provider
// settings. The stored effort text "TWO" must become the enum level on the way.
TEST(RequestFromMessage, SettingsAndTheirConversion) {
  std::vector<Message> messages = { message(1, MessageRole::User, "hi") };
  auto request = lm::request_from_message(refs(messages), language_model(true), full_thread(), true);
  EXPECT_EQ(request.model_id.view(), "model-x");
  EXPECT_TRUE(request.is_web_search_enabled);
  EXPECT_EQ(request.reasoning_effort, ai::provider::ReasoningEffortLevel::Two);
  EXPECT_EQ(request.top_k, 40);
  auto s = lm::thread_settings_of(request);
  EXPECT_EQ(s.model_id.view(), "model-x");
  EXPECT_EQ(s.max_output_tokens, 300);
  EXPECT_EQ(s.temperature, 0.4);
  EXPECT_EQ(s.presence_penalty, -0.5);
  EXPECT_EQ(s.frequency_penalty, 0.5);
  EXPECT_EQ(s.top_p, 0.9);
  EXPECT_EQ(s.top_k, 40);
  EXPECT_EQ(s.system_prompt->view(), "be brief");
  EXPECT_EQ(s.reasoning_effort, ai::provider::ReasoningEffortLevel::Two);
  // The debug text must not contain even the word "key", in a field name or a value.
  EXPECT_EQ(lm::request_debug(request).find("key"), std::string::npos);
}

TEST(RequestFromMessage, ReasoningAndTopKOnlyForReasoningModels) {
  // The same full row as above, so the missing effort and top_k can only come from the model's
  // lack of reasoning support; the temperature shows that the other settings still pass.
  auto request = lm::request_from_message({}, language_model(false), full_thread(), false);
  EXPECT_FALSE(request.reasoning_effort);
  EXPECT_FALSE(request.top_k);
  EXPECT_EQ(request.temperature, 0.4);
  // An empty row must leave the settings unset, with no defaults filled in, even for a model that
  // supports reasoning.
  auto empty = lm::request_from_message({}, language_model(true), {}, false);
  EXPECT_FALSE(empty.reasoning_effort || empty.top_k || empty.temperature || empty.output_token_limit ||
               empty.presence_penalty || empty.frequency_penalty || empty.top_p || empty.system_prompt);
}

}  // namespace
