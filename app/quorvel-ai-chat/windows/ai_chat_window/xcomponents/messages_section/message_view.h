#pragma once
// The two row views of a thread's message list, over one message snapshot
// taken by the row renderer this frame:
// - UserMessage: a bubble at the right of the column, at most 70 % of it
//   wide (tinted in "Radicle", a thin border in "Shadow UI"), its action row
//   below it shown only while the pointer is over the message;
// - AssistantMessage: the reply across the column, a spinner below it while
//   it is being generated, its action row always shown.
// Both show their markdown with the message rich text from the row's own
// renderer, into which every change of the message writes the new
// markdown, converted once per change and only from where it changed, so
// a streamed reply grows under one renderer.
//
//   UserMessage(message, ElementId::integer(id), entity, openai, window_state, app_state).into_element();

#include <optional>
#include <string_view>
#include <vector>

#include "ai/provider/provider.h"
#include "app/app_state/app_state.h"
#include "headless/components/component.h"
#include "loom/app/app.h"
#include "models/message/message.h"
#include "windows/ai_chat_window/ai_chat_window_state.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::messages_section {

inline constexpr std::string_view kUserMessageTarget =
    "quorvel_ai_chat::windows::ai_chat_window::xcomponents::messages_section::user_message::user_message";
inline constexpr std::string_view kAssistantMessageTarget =
    "quorvel_ai_chat::windows::ai_chat_window::xcomponents::messages_section::assistant_message::assistant_message";
inline constexpr float kUserBubbleMaxWidth = 0.7f;

// The spinner's ten frames, 0.15 s each.
const std::vector<xstd::SharedString>& spinner_frames();

struct MessageViewProps {
  models::message::Message message;
  loom::element::ElementId id;
  loom::app::Entity<models::message::Message> entity;
  loom::app::Entity<ai::provider::Provider> openai;
  loom::app::Entity<AIChatWindowState> window_state;
  loom::app::Entity<app::app_state::AppState> app_state;
};

class UserMessage : public headless::components::Component<UserMessage> {
 public:
  explicit UserMessage(MessageViewProps props) : m_props(std::move(props)) {}
  std::optional<loom::element::ElementId> id() const { return m_props.id; }
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);

 private:
  MessageViewProps m_props;
};

class AssistantMessage : public headless::components::Component<AssistantMessage> {
 public:
  explicit AssistantMessage(MessageViewProps props) : m_props(std::move(props)) {}
  std::optional<loom::element::ElementId> id() const { return m_props.id; }
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);

 private:
  MessageViewProps m_props;
};

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::messages_section
