#pragma once
// The chat window's actions that the global key bindings name (registered
// in app/xinit/key_bindings.cpp, which binds them).

#include "loom/action/action.h"

namespace quorvel_ai_chat::windows::ai_chat_window {
LOOM_ACTION(NewConversation, "ai_chat_window::NewConversation");
}  // namespace quorvel_ai_chat::windows::ai_chat_window

namespace quorvel_ai_chat::windows::ai_chat_window::new_conversation_input {
LOOM_ACTION(Send, "new_conversation_input::Send");
}  // namespace quorvel_ai_chat::windows::ai_chat_window::new_conversation_input

namespace quorvel_ai_chat::windows::ai_chat_window::conversation_input {
LOOM_ACTION(Send, "conversation_input::Send");
}  // namespace quorvel_ai_chat::windows::ai_chat_window::conversation_input
