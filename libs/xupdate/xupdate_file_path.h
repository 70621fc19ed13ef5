#pragma once
// Where the installer goes: "<app_name> Setup" in the update folder.
//
//   xupdate_file_path(dir, "Quorvel AI Chat");   // dir / "Quorvel AI Chat Setup"

#include <filesystem>
#include <string_view>

namespace xupdate {

std::filesystem::path xupdate_file_path(const std::filesystem::path& update_dir, std::string_view app_name);

}  // namespace xupdate
