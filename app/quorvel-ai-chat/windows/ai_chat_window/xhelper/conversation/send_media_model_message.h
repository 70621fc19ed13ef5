#pragma once
// send_image_model_message and send_video_model_message: one user message
// carried through a thread whose model makes images or a video. Both run
// the steps of every road (the rows, the reply bound to its key, the user
// content saved) and then their own:
//
//   request, built from the user content        main
//   generation job: images stored, or a video   runtime
//     job started, followed and downloaded
//   the new content shown, then saved (content  main, the save detached
//     first, then the provider id or video task id)
//   finish: the reply is Succeeded              main
//   outer: a failure shown once, in a toast     main
//
// The returned task is the outer one; dropping it (Stop generation) drops
// the job in flight, its waits and its download, and nothing is written.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "ai/provider/model_entry.h"
#include "ai/provider/provider.h"
#include "loom/app/app.h"
#include "models/thread/thread.h"
#include "scheduler/task.h"
#include "windows/ai_chat_window/message_task_manager.h"
#include "windows/ai_chat_window/xhelper/conversation/road_steps.h"
#include "windows/ai_chat_window/xhelper/conversation/send_settings.h"
#include "windows/ai_chat_window/xhelper/thread/compute_user_content.h"
#include "windows/ai_chat_window/xhelper/thread/create_user_assistant_messages.h"
#include "windows/xtoaster/xtoaster.h"
#include "xdb/sqlite/pool.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation {

inline constexpr std::string_view kSendImageModelTarget =
    "quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation::send_image_model_message";
inline constexpr std::string_view kSendVideoModelTarget =
    "quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation::send_video_model_message";

using MediaRoad = SendRoad;

using MediaCreationTask = scheduler::Task<xstd::Result<thread::UserAssistantMessages>>;

// The road of the model's kind: images for an image model, a video for a
// video model. Nothing runs before the returned task is first polled.
scheduler::Task<void> send_image_model_message(MediaRoad road, MediaCreationTask creation);
scheduler::Task<void> send_video_model_message(MediaRoad road, MediaCreationTask creation);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation
