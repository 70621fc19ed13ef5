#pragma once
// SendSettings: where a send keeps copied and generated files, which
// search engine web search asks, and how a video job is waited for. An
// application global; without one the files go to the data folder's
// "files", search asks DuckDuckGo and a video job is checked every 5 s.

#include <filesystem>
#include <memory>

#include "ai/provider/video_job.h"
#include "app/xhelper/xai/content/web_search.h"
#include "loom/app/app.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation {

struct SendSettings {
  std::filesystem::path files_dir;
  app::xhelper::xai::content::WebSearchEngine web_search;
  // The waits between a video job's status checks; none waits on the
  // runtime's timers.
  std::shared_ptr<ai::provider::Sleeper> video_sleeper;
  ai::provider::VideoPolling video_polling;
};

// The global, or the defaults (the files folder created on the way).
SendSettings send_settings(const loom::app::App& app);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation
