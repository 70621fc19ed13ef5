#pragma once
// Small real programs that tests write and the code under test starts: a
// shell script that records its arguments, one a line, and exits as told,
// standing in for programs that come from elsewhere (an installer, a
// helper). Also the file reads and writes such tests need.
//
//   write_program(dir / "setup", recording_script(dir / "args", 2, "disk full"));
//   ... the code under test runs dir / "setup" ...
//   lines_of(dir / "args");   // its arguments

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// Writes the text whole, making the folders above it.
void write_file(const std::filesystem::path& path, std::string_view text);
// The file's bytes; empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);
// The file's lines, without their line feeds; none when it is missing.
std::vector<std::string> lines_of(const std::filesystem::path& path);

// "#!/bin/sh" and `body`, written to `path` and made executable.
void write_program(const std::filesystem::path& path, std::string_view body);
// A script body: writes its arguments to `record` (one a line), then `err`
// to standard error (single quotes left out of it), then `extra` shell
// lines, and exits with `code`.
std::string recording_script(const std::filesystem::path& record, int code = 0, std::string_view err = {},
                             std::string_view extra = {});

}  // namespace testing_support
