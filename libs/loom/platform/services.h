#pragma once
// Records of the platform's system services: the file dialogs and the
// shell requests.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "xstd/result.h"

namespace loom::platform {

// What the open dialog may pick. `accepted_types` is a comma-separated list
// of extensions (".png, jpg") and media types (ignored by the dialog).
struct PathPromptOptions {
  bool files { true };
  bool directories { false };
  bool multiple { false };
  std::optional<std::string> prompt;
  std::optional<std::string> accepted_types;
  friend bool operator==(const PathPromptOptions&, const PathPromptOptions&) = default;
};

// None when the user cancelled.
using PathsAnswer = xstd::Result<std::optional<std::vector<std::filesystem::path>>>;
using NewPathAnswer = xstd::Result<std::optional<std::filesystem::path>>;

// The extensions of an accepted-types text, lower-case, without dots, in
// order: pieces that are media types ("image/png") or not plain ASCII
// letters and digits are left out.
std::vector<std::string> accepted_extensions(std::string_view accepted_types);

}  // namespace loom::platform
