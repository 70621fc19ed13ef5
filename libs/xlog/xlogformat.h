#pragma once
// The text layout of one log line:
//   "ERROR" right-aligned in 6 columns, a blank, the source path cut after
//   the first "/crates/", ":" and the line, " [" elapsed whole seconds "] ",
//   the message, then " key=value" for each field.

#include <cstdint>
#include <string>
#include <string_view>

#include "xlog/xlog.h"

namespace xlog::xlogformat {

// "TRACE" .. "FATAL4" for levels 1 to 24.
std::string_view level_name(std::uint8_t level);
// The SGR colour code of the level's name (35, 34, 32, 33, 31, 91).
int level_colour(std::uint8_t level);

class Layout {
 public:
  std::string format(const Record& record, std::uint64_t elapsed_seconds, bool colour) const;
};

// Colour rule of the standard-output sink, from the environment and whether
// standard output is a terminal.
bool colour_enabled(const char* clicolor_force, const char* no_color, const char* clicolor, bool is_terminal);

}  // namespace xlog::xlogformat
