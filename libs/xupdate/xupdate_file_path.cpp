#include "xupdate/xupdate_file_path.h"

#include "xupdate/install_layout.h"

namespace xupdate {

std::filesystem::path xupdate_file_path(const std::filesystem::path& update_dir, const SemanticVersion& version) {
  // NOTE: a version's text is letters, digits, '.', '-' and '+' only.
  return update_dir / (std::string(kProgramName) + "-" + version.to_string() + ".tar.gz");
}

}  // namespace xupdate
