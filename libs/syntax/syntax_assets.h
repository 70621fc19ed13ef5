#pragma once
// The text assets of the highlighter, compiled into the program: query
// files under "queries/" (and the texts a grammar package publishes, under
// "grammar/NAME/") and the code-theme packs under "syntax_theme_packs/".

#include <string_view>
#include <vector>

namespace syntax {

struct TextAsset {
  std::string_view key;
  std::string_view text;
};

// Every asset, sorted by key.
const std::vector<TextAsset>& text_assets();
// The text under `key`, or "" when no asset has it.
std::string_view text_asset(std::string_view key);

}  // namespace syntax
