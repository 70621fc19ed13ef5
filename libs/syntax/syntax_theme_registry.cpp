// The list of built-in code themes and its two defaults, each built once.

#include "syntax/syntax_assets.h"
#include "syntax/syntax_theme.h"
#include "xlog/xlog.h"
#include "xstd/panic.h"
#include "xstd/string_utf.h"

namespace syntax {

namespace {

constexpr std::string_view kThemeTarget = "syntax::syntax_theme::syntax_theme";
// The trailing slash matters: it makes the remainder after the prefix a bare file name, which the
// folder filter relies on.
constexpr std::string_view kPackFolder = "syntax_theme_packs/";

// The top-level files of the pack folder, in ascending byte order of their
// names (the assets are sorted by key).
std::vector<ThemePackFile> embedded_pack_files() {
  std::vector<ThemePackFile> files;
  for (const TextAsset& asset : text_assets()) {
    if (!asset.key.starts_with(kPackFolder)) continue;
    // Both views point into the asset's own key and text, so nothing is copied here. A key
    // "syntax_theme_packs/a.json" yields the name "a.json".
    const std::string_view name = asset.key.substr(kPackFolder.size());
    // A remainder that still holds a slash, such as "old/a.json", lies in a subfolder and is
    // skipped, as is the bare folder key.
    if (name.empty() || name.find('/') != std::string_view::npos) continue;
    files.push_back({name, asset.text});
  }
  return files;
}

// The result points into the process-wide list, so it stays valid after the call. When two themes
// share a name the earlier one wins, which makes pack order significant.
const SyntaxTheme* find_in_list(std::string_view name) {
  for (const SyntaxTheme& theme : syntax_themes())
    if (theme.name.view() == name) return &theme;
  return nullptr;
}

SyntaxTheme required_theme(std::string_view name, const char* missing) {
  std::optional<SyntaxTheme> theme = syntax_theme_clone(find_in_list(name));
  // A failed lookup reaches this point as a null pointer that the clone turned into none.
  if (!theme) xstd::panic(missing);
  return std::move(*theme);
}

}  // namespace

std::vector<SyntaxTheme> load_syntax_themes(const std::vector<ThemePackFile>& files) {
  std::vector<SyntaxThemePack> packs;
  for (const ThemePackFile& file : files) {
    XLOG_DEBUG(kThemeTarget, "path={}", file.path);
    // The path is logged before this check, so a file that is not UTF-8 leaves a path line with no
    // pack line after it.
    if (!xstd::string_utf::is_valid_utf8(file.bytes)) continue;
    xstd::Result<SyntaxThemePack> pack = parse_syntax_theme_pack(file.bytes);
    XLOG_DEBUG(kThemeTarget, "syntax_theme_pack={}", debug_text(pack));
    if (pack) packs.push_back(std::move(*pack));
  }
  XLOG_DEBUG(kThemeTarget, "syntax_theme_packs={}", debug_text(packs));
  std::vector<SyntaxTheme> themes;
  // The themes are moved out of their packs, so the packs must be logged before this loop;
  // afterwards they hold only moved-from themes.
  for (SyntaxThemePack& pack : packs)
    for (SyntaxTheme& theme : pack.syntax_themes) themes.push_back(std::move(theme));
  XLOG_DEBUG(kThemeTarget, "syntax_themes.len={}", themes.size());
  return themes;
}

std::vector<SyntaxTheme> load_syntax_themes() { return load_syntax_themes(embedded_pack_files()); }

const std::vector<SyntaxTheme>& syntax_themes() {
  // The language runs this initialiser once and makes concurrent callers wait. Code reached from
  // load_syntax_themes must therefore not call syntax_themes, or it would re-enter the
  // initialisation.
  static const std::vector<SyntaxTheme> themes = load_syntax_themes();
  return themes;
}

std::optional<SyntaxTheme> find_syntax_theme(std::string_view name) { return syntax_theme_clone(find_in_list(name)); }

const SyntaxTheme& default_light_syntax_theme() {
  static const SyntaxTheme theme = required_theme("macOS Classic Light", "macOS Classic Light syntax theme must be provided");
  return theme;
}

const SyntaxTheme& default_dark_syntax_theme() {
  static const SyntaxTheme theme = required_theme("macOS Classic Dark", "macOS Classic Dark syntax theme must be provided");
  return theme;
}

}  // namespace syntax
