#pragma once
// A figure this process's /proc files give: the number after `key` in
// `file`, in the file's unit (kB for /proc/self/status), or -1.
//
//   const std::int64_t rss_kb = proc_value::read("/proc/self/status", "VmRSS:");

#include <cstdint>
#include <fstream>
#include <string>

namespace proc_value {

inline std::int64_t read(const char* file, const char* key) {
  std::ifstream in(file);
  std::string name;
  std::int64_t value = 0;
  while (in >> name) {
    if (name == key) {
      in >> value;
      return value;
    }
  }
  return -1;
}

}  // namespace proc_value
