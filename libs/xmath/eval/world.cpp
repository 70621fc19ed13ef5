/*
 * Resolves a path to a rooted virtual path by text alone, one slash-separated part at a time, and
 * words the error for a file that is not found.
 */
#include "xmath/eval/world.h"

#include <vector>

namespace xmath::eval {

FileId resolve_path(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t i = 0;
  while (i <= path.size()) {
    std::size_t slash = path.find('/', i);
    if (slash == std::string_view::npos) slash = path.size();
    std::string_view part = path.substr(i, slash - i);
    if (part == "..") {
      // With nothing left to pop, ".." is dropped, so "../a/./b//c" gives "/a/b/c".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = slash + 1;
  }
  std::string vpath;
  for (std::string_view part : parts) {
    vpath += '/';
    vpath += part;
  }
  if (vpath.empty()) vpath = "/";
  return {std::move(vpath)};
}

xstd::Error file_not_found(const FileId& id) { return xstd::Error("file not found (searched at " + id.vpath + ")"); }

}  // namespace xmath::eval
