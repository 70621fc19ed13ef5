/*
 * Records the addresses of the current call stack as bare pointers and puts off the costly part,
 * looking up and demangling names, until the trace is resolved to text.
 */
#include "loom/util/backtrace.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>

namespace loom {

Backtrace Backtrace::capture() {
  Backtrace trace;
  void* frames[64];
  // A stack deeper than 64 frames is cut to its innermost 64.
  int count = ::backtrace(frames, 64);
  trace.m_frames.assign(frames, frames + (count > 0 ? count : 0));
  return trace;
}

namespace {
std::string frame_name(void* address) {
  Dl_info info {};
  if (::dladdr(address, &info) && info.dli_sname) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status),
                                                     std::free);
    if (status == 0 && demangled) return demangled.get();
    return info.dli_sname;
  }
  char** symbols = ::backtrace_symbols(&address, 1);
  std::string text = symbols ? symbols[0] : "<unknown>";
  // The strings share one allocation with the array, so a single free releases both, and only
  // after the text has been copied.
  std::free(symbols);
  return text;
}
}  // namespace

std::string Backtrace::resolve(std::string_view skip_through) const {
  std::vector<std::string> names;
  names.reserve(m_frames.size());
  for (void* frame : m_frames) names.push_back(frame_name(frame));
  std::size_t first = 0;
  if (!skip_through.empty()) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i].starts_with(skip_through)) {
        // With names a, b, c and the prefix "b", first becomes 2 and the output is the single line
        // "   0: c".
        first = i + 1;
        break;
      }
    }
  }
  std::string out;
  for (std::size_t i = first; i < names.size(); ++i) {
    out += "   ";
    out += std::to_string(i - first);
    out += ": ";
    out += names[i];
    out += '\n';
  }
  return out;
}

}  // namespace loom
