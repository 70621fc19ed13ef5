#pragma once
// CodeBlock: a piece of source code with syntax highlighting: a header with
// the language's label and an optional trailing element (the kits put
// actions there), and a body with the code as one styled text in the
// colours, weights and slants of the code theme in use. Highlighting runs
// the syntax manager's grammars and queries, with one level of injected
// languages. Every box style comes from the three modifier lists the kits
// fill; the block sets only what its structure needs.
//
//   auto block = CodeBlock::make(ElementId::name("code"));
//   block.text = "fn main() {}";
//   block.language = static_cast<std::uint8_t>(syntax::SyntaxKind::Rust);
//   parent.child(std::move(block).into_element());
//
// What highlighting derived is kept in the block's layout cell (see
// highlight_cache.h): an unchanged block is not parsed again on the next
// frame, a block that grew (a streaming reply redraws every frame) is
// parsed again incrementally, and only the rows near the window are
// queried and styled.

#include <cstdint>
#include <optional>
#include <vector>

#include "headless/components/component.h"
#include "loom/components/div.h"
#include "loom/style/style_modifiers.h"
#include "loom/text/span_layout.h"
#include "theme/theme.h"
#include "xstd/shared_string.h"

namespace headless::components::code_block {

// The language byte of a block without one.
inline constexpr std::uint8_t kNoLanguage = 33;
// The language byte of a fence's syntax name; kNoLanguage for none or one
// the syntax manager does not know.
std::uint8_t language_byte(const std::optional<xstd::SharedString>& syntax_name);

struct FlattenedRun;

class CodeBlock : public Component<CodeBlock> {
 public:
  // An empty block whose outer box carries `id`, with a fresh layout cell.
  static CodeBlock make(loom::element::ElementId id);

  xstd::SharedString text;
  // The syntax manager's language number; 33 for none.
  std::uint8_t language { kNoLanguage };
  // Read by the kits' renders, not by the block.
  theme::RadiusKind radius { theme::RadiusKind::Medium };
  float custom_radius { 0 };
  theme::ColorRole role { theme::ColorRole::Muted };
  // The outer box: its element id and interactivity.
  loom::components::Div base;
  loom::style::StyleModifiers outer_style_modifiers;
  loom::style::StyleModifiers header_style_modifiers;
  loom::style::StyleModifiers body_style_modifiers;
  std::optional<loom::element::AnyElement> header_trailing;
  // Shared with the owner (a rich text's code tag) across frames.
  loom::text::SpanLayout span_layout;

  std::optional<loom::element::ElementId> id() const;
  // Stops the program when the syntax manager global is missing, or with
  // "Error loading language" when the parser refuses the host grammar.
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);
};

// The highlighted runs the last render kept in `cell`: none before a render,
// or when the language has no grammar.
const std::vector<FlattenedRun>* highlighted_runs(const loom::text::SpanLayoutState& cell);

}  // namespace headless::components::code_block
