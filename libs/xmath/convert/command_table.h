#pragma once
// The converter's table of LaTeX commands: what each name stands for in the
// markup. Symbols map to the character (or the expression) they print,
// operators to `op(...)`, one-argument commands to a template whose "{}"
// takes the argument, switches to the wrapper of the rest of their group;
// the remaining commands have handlers of their own in the converter.
//
//   const Command* frac = find_command("frac");   // Kind::Special, Handler::Frac
//   const Command* alpha = find_command("alpha"); // Kind::Symbol, "α"

#include <cstdint>
#include <span>
#include <string_view>

namespace xmath::convert {

enum class Kind : std::uint8_t {
  Symbol,     // markup: a character or an expression
  Delimiter,  // markup: the delimiter character (a left-right group takes it raw)
  Operator,   // markup: the operator's name; limits: display limits
  Wrap,       // markup: a template, "{}" the converted argument
  TextWrap,   // markup: a template for a text argument; empty: the text itself
  Switch,     // markup: the template that wraps the rest of the group
  Space,      // markup
  Ignored,
  Special,
};

enum class Handler : std::uint8_t {
  None,
  Frac,       // markup: the template, "{}" and "{}" the two arguments
  Sqrt,
  Left,
  Right,
  Middle,
  Big,        // markup: the size in em, then the class ("l", "r", "m" or "")
  Begin,
  End,
  Operatorname,
  Overset,    // markup: "^" or "_"
  Xarrow,     // markup: the arrow
  Not,
  Color,
  TextColor,
  Label,
  Tag,
  Hspace,
  Kern,       // a length without braces
  Substack,
  Pmod,
  Bmod,
  Mod,
  Pod,
  Over,       // markup: the template of the infix form
  Limits,
  Nolimits,
  IncludeGraphics,
};

struct Command {
  std::string_view name;
  Kind kind { Kind::Symbol };
  std::string_view markup;
  Handler handler { Handler::None };
  bool limits { false };
};

// The command of `name` (without the backslash), or null.
const Command* find_command(std::string_view name);

// Every command, sorted by name.
std::span<const Command> commands();

}  // namespace xmath::convert
