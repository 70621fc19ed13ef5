#include "windows/ai_chat_window/xhelper/conversation/send_settings.h"

#include <system_error>

#include "xdirs/xdirs.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation {

SendSettings send_settings(const loom::app::App& app) {
  if (app.has_global<SendSettings>()) return app.global<SendSettings>();
  SendSettings settings;
  settings.files_dir = xdirs::data_dir("Quorvel AI Chat") / "files";
  std::error_code ignored;  // a folder that cannot be made fails the first copy, with its reason
  std::filesystem::create_directories(settings.files_dir, ignored);
  return settings;
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation
