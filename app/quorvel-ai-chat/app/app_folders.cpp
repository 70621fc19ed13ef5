#include "app/app_folders.h"

#include "xdirs/xdirs.h"

namespace quorvel_ai_chat::app {

std::filesystem::path data_dir() { return xdirs::data_dir(kFolderName); }

}  // namespace quorvel_ai_chat::app
