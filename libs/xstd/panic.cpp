/*
 * Ends the process on a broken invariant. The hook held in the atomic global runs first, while the
 * process is still alive; the report then goes to stderr in a single write.
 */
#include "xstd/panic.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace xstd {

namespace {
std::atomic<PanicHook> g_panic_hook { nullptr };
}

void set_panic_hook(PanicHook hook) { g_panic_hook.store(hook); }

void panic(std::string_view text, std::source_location where) {
  if (auto hook = g_panic_hook.load()) hook(text, where);
  std::string line = "panicked at ";
  line += where.file_name();
  line += ':';
  line += std::to_string(where.line());
  line += ":\n";
  line += text;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  std::abort();
}

}  // namespace xstd
