#include "windows/ai_chat_window/xhelper/conversation/send_settings.h"

#include <system_error>

#include "app/app_folders.h"
#include "xdirs/xdirs.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation {

SendSettings send_settings(const loom::app::App& app) {
  if (app.has_global<SendSettings>()) return app.global<SendSettings>();
  SendSettings settings;
  settings.files_dir = app::data_dir() / "files";
  // A folder that cannot be made fails the first copy, with its reason.
  std::error_code ec;
  xdirs::make_private_dir(settings.files_dir.parent_path(), ec);
  if (!ec) xdirs::make_private_dir(settings.files_dir, ec);
  return settings;
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation
