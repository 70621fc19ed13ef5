#pragma once
// The program that the tests starting it as a user does start: the one
// built beside the test program, or another build (the Release one) that
// QUORVEL_TRIAL_PROGRAM names, so that the same suites try the shipped
// program too.

#include <cstdlib>
#include <filesystem>

namespace program_under_test {

inline std::filesystem::path program() {
  if (const char* other = std::getenv("QUORVEL_TRIAL_PROGRAM"); other && *other) return other;
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "quorvel-ai-chat";
}

// The build tree the program was built in: <tree>/app/quorvel-ai-chat/quorvel-ai-chat.
inline std::filesystem::path build_tree() { return program().parent_path().parent_path().parent_path(); }

}  // namespace program_under_test
