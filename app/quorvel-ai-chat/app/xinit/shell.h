#pragma once
// Finds the best PowerShell executable once per process, for operations that
// run a command-line script; falls back to the POSIX shell when there is
// none.
//
//   std::string shell = xinit::shell::find_shell();  // "/opt/microsoft/powershell/7/pwsh" or "/bin/sh"
//
// Search order, the first hit wins:
//   1. the highest stable version folder N under each installation root,
//      holding "pwsh" (roots in order; by default /opt/microsoft/powershell);
//   2. the highest preview folder "N-preview" under each root, holding "pwsh";
//   3. the per-user .NET tool shim ~/.dotnet/tools/pwsh;
//   4. "pwsh", then "powershell", as executables found through PATH (a PATH
//      entry whose first component is a lone "~" stands for HOME);
//   5. "/bin/sh".

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel_ai_chat::app::xinit::shell {

inline constexpr std::string_view kFallbackShell = "/bin/sh";

// What the search looks at; tests build their own.
struct SearchEnv {
  std::vector<std::filesystem::path> install_roots;
  std::optional<std::string> home;  // $HOME
  std::optional<std::string> path;  // $PATH
};

// The process environment, with the standard installation root.
SearchEnv process_search_env();

// Runs the search over `env` and logs what it found (under the target
// "xstd::shell", the name its log lines have always had).
std::string search_shell(const SearchEnv& env);

// The search over the process environment, run once; later calls (from any
// thread) return the first result.
std::string find_shell();

}  // namespace quorvel_ai_chat::app::xinit::shell
