/*
 * Looks for a PowerShell executable on disk and falls back to the plain shell when there is none.
 * The search environment is gathered into one struct first, so the search itself reads no
 * environment variables and depends only on that struct and the file system. Candidates are tried
 * from the most specific place to the most general, and the first hit ends the search. File system
 * errors count as "not here" and let the search go on. The process-wide entry point keeps its
 * first answer for the life of the process.
 */
#include "app/xinit/shell.h"

#include <cstdlib>
#include <system_error>

#include <unistd.h>

#include "xlog/xlog.h"
#include "xstd/string_utf.h"

namespace quorvel_ai_chat::app::xinit::shell {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTarget = "xstd::shell";
constexpr const char* kExecutable = "pwsh";

// Accepts ASCII digits only, so a sign, a dot or a suffix gives none. The limit of ten characters
// keeps the sum far below the 64-bit range, and the check after the loop then cuts it to 32 bits:
// "4294967295" passes, "4294967296" does not. Leading zeros are allowed, so "07" is 7.
std::optional<unsigned> parse_version(std::string_view text) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  unsigned long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<unsigned>(value);
}

// The version a folder name stands for: "7" for stable, "7-preview" for preview.
std::optional<unsigned> folder_version(std::string_view name, bool preview) {
  // A stable search rejects "7-preview" because of the dash. A preview search splits at the first
  // dash, so "7-preview" gives 7, while "7" and "7-preview-2" give none.
  if (!preview) return parse_version(name);
  auto dash = name.find('-');
  if (dash == std::string_view::npos || name.substr(dash + 1) != "preview") return std::nullopt;
  return parse_version(name.substr(0, dash));
}

bool path_exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

// Highest version folder under root holding the executable; on equal
// versions the later listed entry wins.
std::optional<fs::path> installed(const fs::path& root, bool preview) {
  std::error_code ec;
  fs::directory_iterator it(root, ec);
  // A root that does not exist or cannot be read ends here as "nothing installed", not as an
  // error.
  if (ec) return std::nullopt;
  std::optional<std::pair<unsigned, fs::path>> best;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::error_code type_ec;
    // Symbolic links do not count as version folders.
    if (!it->is_directory(type_ec) || it->is_symlink(type_ec)) continue;
    auto version = folder_version(it->path().filename().native(), preview);
    if (!version) continue;
    fs::path candidate = it->path() / kExecutable;
    if (!path_exists(candidate)) continue;
    // Versions are compared as numbers, so 10 beats 7 where a comparison of text would not. Equal
    // versions can occur, as with "7" and "07".
    if (!best || *version >= best->first) best = { *version, candidate };
  }
  if (!best) return std::nullopt;
  return best->second;
}

bool is_executable_file(const fs::path& path) {
  std::error_code ec;
  // Directories commonly carry the execute bit too, so access() alone would accept a folder named
  // like the program.
  return fs::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

std::optional<fs::path> on_path(const SearchEnv& env, std::string_view name) {
  if (!env.path) return std::nullopt;
  std::string_view rest = *env.path;
  while (true) {
    auto colon = rest.find(':');
    std::string_view entry = rest.substr(0, colon);
    // An empty entry would mean the working folder; it is not searched.
    if (!entry.empty()) {
      fs::path dir;
      if (entry == "~" || entry.starts_with("~/")) {
        // For "~" nothing is left after the cut and the folder is HOME itself; "~/bin" loses two
        // characters and gives HOME/bin. Without HOME, `dir` stays empty and the entry is skipped.
        // A form such as "~name/bin" is not expanded and is used literally.
        if (env.home) dir = fs::path(*env.home) / fs::path(entry.substr(entry.size() == 1 ? 1 : 2));
      } else {
        dir = fs::path(entry);
      }
      if (!dir.empty()) {
        fs::path candidate = dir / name;
        if (is_executable_file(candidate)) return candidate;
      }
    }
    // The last entry has no colon after it, so it must be searched before this exit.
    if (colon == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(colon + 1);
  }
}

std::string to_text(const fs::path& path) {
  const std::string text = xstd::string_utf::to_valid_utf8(path.native());
  return std::string(xstd::string_utf::trim_ascii_white_space(text));
}

std::optional<fs::path> search(const SearchEnv& env) {
  // Stable versions of every root come before any preview, so a stable 6 wins over a preview 7.
  // Versions are not compared between roots: the first root with a hit decides.
  for (const auto& root : env.install_roots)
    if (auto found = installed(root, false)) return found;
  for (const auto& root : env.install_roots)
    if (auto found = installed(root, true)) return found;
  if (env.home) {
    fs::path shim = fs::path(*env.home) / ".dotnet" / "tools" / kExecutable;
    if (path_exists(shim)) return shim;
  }
  if (auto found = on_path(env, "pwsh")) return found;
  if (auto found = on_path(env, "powershell")) return found;
  return std::nullopt;
}

std::optional<std::string> env_var(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

}  // namespace

SearchEnv process_search_env() {
  SearchEnv env;
  env.install_roots.push_back("/opt/microsoft/powershell");
  env.home = env_var("HOME");
  env.path = env_var("PATH");
  return env;
}

std::string search_shell(const SearchEnv& env) {
  if (auto found = search(env)) {
    std::string text = to_text(*found);
    XLOG_DEBUG(kTarget, "Found powershell in: {}", text);
    return text;
  }
  XLOG_DEBUG(kTarget, "Powershell not found, falling back to `sh`");
  return std::string(kFallbackShell);
}

std::string find_shell() {
  // The static local is initialised once, even when several threads arrive together. Later changes
  // to HOME or PATH, or a later installation, are not seen until the process restarts.
  static const std::string shell = search_shell(process_search_env());
  return shell;
}

}  // namespace quorvel_ai_chat::app::xinit::shell
