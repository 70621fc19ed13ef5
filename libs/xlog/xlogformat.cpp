/*
 * Builds the text of one log line from a Record and decides whether colour applies.
 * Layout::format() takes the name and colour from the two level functions and keeps no state; the
 * caller adds the newline.
 */
#include "xlog/xlogformat.h"

#include <array>
#include <cstring>

namespace xlog::xlogformat {

std::string_view level_name(std::uint8_t level) {
  static constexpr std::array<std::string_view, 24> names = {
      "TRACE", "TRACE2", "TRACE3", "TRACE4", "DEBUG", "DEBUG2", "DEBUG3", "DEBUG4",
      "INFO",  "INFO2",  "INFO3",  "INFO4",  "WARN",  "WARN2",  "WARN3",  "WARN4",
      "ERROR", "ERROR2", "ERROR3", "ERROR4", "FATAL", "FATAL2", "FATAL3", "FATAL4"};
  // Levels outside 1 to 24 are clamped, which keeps the index below within the table.
  if (level < 1) level = 1;
  if (level > 24) level = 24;
  return names[level - 1];
}

int level_colour(std::uint8_t level) {
  static constexpr std::array<int, 6> colours = {35, 34, 32, 33, 31, 91};
  if (level < 1) level = 1;
  if (level > 24) level = 24;
  // Four neighbouring levels share a colour: 17 to 20 give index 4 and code 31.
  return colours[(level - 1) / 4];
}

std::string Layout::format(const Record& record, std::uint64_t elapsed_seconds, bool colour) const {
  std::string line;
  line.reserve(64 + record.message.size());
  std::string_view name = level_name(record.level);
  if (colour) line += fmt::format("\x1b[{}m", level_colour(record.level));
  // The length test keeps the unsigned subtraction from wrapping. Colour codes are not counted, so
  // the columns stay aligned.
  line.append(name.size() < 6 ? 6 - name.size() : 0, ' ');
  line += name;
  if (colour) line += "\x1b[0m";
  line += ' ';
  if (record.file) {
    std::string_view path(record.file);
    constexpr std::string_view marker = "/crates/";
    if (auto at = path.find(marker); at != std::string_view::npos) path.remove_prefix(at + marker.size());
    line += path;
  }
  line += ':';
  line += std::to_string(record.line);
  line += " [";
  line += std::to_string(elapsed_seconds);
  line += "] ";
  line += record.message;
  for (const auto& field : record.fields) {
    line += ' ';
    line += field.key;
    line += '=';
    line += field.value;
  }
  return line;
}

bool colour_enabled(const char* clicolor_force, const char* no_color, const char* clicolor, bool is_terminal) {
  // The order matters: a force value other than "0" beats no_color, and no_color turns colour off
  // even when it is empty.
  if (clicolor_force && std::strcmp(clicolor_force, "0") != 0) return true;
  if (no_color) return false;
  bool clicolor_allows = !clicolor || std::strcmp(clicolor, "0") != 0;
  return clicolor_allows && is_terminal;
}

}  // namespace xlog::xlogformat
