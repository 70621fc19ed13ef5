/*
 * Registers the chat window's actions, each inside its own namespace because two of them share the
 * name Send.
 */
#include "windows/ai_chat_window/actions.h"

namespace quorvel_ai_chat::windows::ai_chat_window {
LOOM_REGISTER_ACTION(NewConversation);
}
namespace quorvel_ai_chat::windows::ai_chat_window::new_conversation_input {
LOOM_REGISTER_ACTION(Send);
}
namespace quorvel_ai_chat::windows::ai_chat_window::conversation_input {
LOOM_REGISTER_ACTION(Send);
}
