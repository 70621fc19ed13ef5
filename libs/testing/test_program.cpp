#include "testing/test_program.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace testing_support {

void write_file(const std::filesystem::path& path, std::string_view text) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> lines_of(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void write_program(const std::filesystem::path& path, std::string_view body) {
  write_file(path, "#!/bin/sh\n" + std::string(body));
  ::chmod(path.c_str(), 0755);
}

std::string recording_script(const std::filesystem::path& record, int code, std::string_view err,
                             std::string_view extra) {
  std::string text = "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record.string() + "'\n";
  if (!err.empty()) {
    std::string quoted;
    for (char c : err)
      if (c != '\'') quoted += c;
    text += "printf '%s' '" + quoted + "' >&2\n";
  }
  text += std::string(extra);
  return text + "exit " + std::to_string(code) + "\n";
}

}  // namespace testing_support
