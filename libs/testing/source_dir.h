#pragma once
// The checkout's folder, for tests that read data files beside their
// sources. The build gives each test the path from its own executable's
// folder (never an absolute one, so that compiled tests do not depend on
// where the checkout lies); this resolves it, from whatever folder the test
// is started.
//
//   std::ifstream in(testing_support::source_dir() / "libs/markdown/tests/data/x.json");

#include <filesystem>
#include <system_error>

namespace testing_support {

inline std::filesystem::path source_dir() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return QUORVEL_SOURCE_DIR_FROM_BINARY;
  return (exe.parent_path() / QUORVEL_SOURCE_DIR_FROM_BINARY).lexically_normal();
}

}  // namespace testing_support
