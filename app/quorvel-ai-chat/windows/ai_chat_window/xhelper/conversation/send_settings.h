#pragma once
// SendSettings: where a send keeps copied and generated files and which
// search engine web search asks. An application global; without one the
// files go to the data folder's "files" and search asks DuckDuckGo.

#include <filesystem>

#include "app/xhelper/xai/content/web_search.h"
#include "loom/app/app.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation {

struct SendSettings {
  std::filesystem::path files_dir;
  app::xhelper::xai::content::WebSearchEngine web_search;
};

// The global, or the defaults (the files folder created on the way).
SendSettings send_settings(const loom::app::App& app);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation
