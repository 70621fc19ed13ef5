#include "xupdate/xupdate_file_path.h"

#include <fmt/format.h>

namespace xupdate {

std::filesystem::path xupdate_file_path(const std::filesystem::path& update_dir, std::string_view app_name) {
  return update_dir / fmt::format("{} Setup", app_name);
}

}  // namespace xupdate
