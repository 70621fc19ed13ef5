#pragma once
// Captured call stacks, resolved to symbol names when printed.

#include <string>
#include <string_view>
#include <vector>

namespace loom {

class Backtrace {
 public:
  static Backtrace capture();
  // One frame per line, demangled. Frames up to and including the first one
  // whose name starts with `skip_through` are left out (all are kept when no
  // frame matches or `skip_through` is empty).
  std::string resolve(std::string_view skip_through = {}) const;
  bool empty() const { return m_frames.empty(); }

 private:
  std::vector<void*> m_frames;
};

}  // namespace loom
