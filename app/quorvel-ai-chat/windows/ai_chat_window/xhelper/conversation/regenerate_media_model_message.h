#pragma once
// regenerate_image_model_message and regenerate_video_model_message: new
// images or a new video in place of an assistant message, made from the
// nearest older user message's stored content:
//
//   prepare: the old answer cleared on screen, the user message found,   main
//            the request built
//   clear:   the old answer's row set to NULL content and token count    runtime
//   job:     images asked for and stored, or a video job started,        runtime
//            followed and downloaded (the same jobs as a send)
//   apply:   the new content shown, its save detached                    main
//   finish:  a failure logged and shown once, the message Succeeded      main
//
// Dropping the returned task (Stop generation) drops the job in flight.

#include <string_view>

#include "scheduler/task.h"
#include "windows/ai_chat_window/xhelper/conversation/regenerate_language_model_message.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation {

inline constexpr std::string_view kRegenerateImageModelTarget =
    "quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation::regenerate_image_model_message";
inline constexpr std::string_view kRegenerateVideoModelTarget =
    "quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation::regenerate_video_model_message";

// The regeneration's settings carry the video sleeper (set by the entry).
scheduler::Task<void> regenerate_image_model_message(Regeneration regeneration);
scheduler::Task<void> regenerate_video_model_message(Regeneration regeneration);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation
