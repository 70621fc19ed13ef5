#pragma once
// Where a release's archive is downloaded: "quorvel-ai-chat-<version>.tar.gz"
// in the update folder.
//
//   xupdate_file_path(dir, version);   // dir / "quorvel-ai-chat-0.16.0.tar.gz"

#include <filesystem>

#include "xupdate/semantic_version.h"

namespace xupdate {

std::filesystem::path xupdate_file_path(const std::filesystem::path& update_dir, const SemanticVersion& version);

}  // namespace xupdate
