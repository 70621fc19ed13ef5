/*
 * Builds a ProcessUsage from the text files under /proc/<pid>, taking CPU time from the process's
 * own stat line and summing context switches over its present threads.
 */
#include "testing/process_usage.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

ProcessUsage process_usage(pid_t pid) {
  ProcessUsage usage;
  const std::filesystem::path proc = "/proc/" + std::to_string(pid);
  std::ifstream stat(proc / "stat");
  const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The command name may itself hold spaces or parentheses, so only the last ')' surely ends it.
  const auto name_end = text.rfind(')');
  if (name_end == std::string::npos || name_end + 2 > text.size()) return usage;
  // Fields after the command's closing parenthesis: utime and stime are
  // the 14th and 15th of the line.
  std::istringstream fields(text.substr(name_end + 2));
  std::vector<std::string> values;
  for (std::string v; fields >> v;) values.push_back(v);
  // values[0] is the line's 3rd field, so the 14th and 15th are at 11 and 12; 250 ticks at 100 a
  // second make 2.5.
  if (values.size() > 13)
    usage.cpu_seconds = double(std::stol(values[11]) + std::stol(values[12])) / double(::sysconf(_SC_CLK_TCK));
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator(proc / "task", error)) {
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);) {
      if (line.starts_with("voluntary_ctxt_switches:") || line.starts_with("nonvoluntary_ctxt_switches:"))
        usage.context_switches += std::stol(line.substr(line.find(':') + 1));
    }
  }
  return usage;
}

}  // namespace testing_support
