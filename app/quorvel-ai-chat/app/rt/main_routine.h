#pragma once
// The program's entry, over a platform factory: logging (to standard output
// and the log file), one program per data folder, the old data folder, the
// crash reporter, the platform, the application context, and the
// platform's run routine with init_app as its launch callback. A platform
// that cannot be built, and a start that init_app cannot finish (a database
// or settings folder the program cannot use), show "Failed to launch" with
// the error's message and end with a non-zero status. A start on a data
// folder that another program uses hands over to it and ends.
//
//   return rt::main_entry([] { return make_linux_platform(); }, rt::stderr_failure_box);

#include <memory>
#include <string_view>

#include "app/init_app.h"
#include "app/rt/single_instance.h"
#include "loom/platform/platform.h"
#include "xstd/unique_function.h"
#include "xstd/result.h"

namespace quorvel_ai_chat::app::rt {

using PlatformFactory = xstd::UniqueFunction<xstd::Result<std::shared_ptr<loom::platform::Platform>>()>;
// Shows a system-modal error box and returns once it is closed.
using FailureBox = xstd::UniqueFunction<void(std::string_view caption, std::string_view message)>;

inline constexpr std::size_t kStackReserve = 20480;
inline constexpr int kLaunchFailureStatus = 1;
// A later start whose hand-over to the running program failed.
inline constexpr int kHandOverFailureStatus = 2;

// Steps 2 to 11 of the entry; the exit status. With `instance`, the later
// starts' requests show the chat window once it is open.
int main_routine(PlatformFactory factory, FailureBox failure_box, InitOptions options = {},
                 SingleInstance* instance = nullptr);

// The process entry: an alternate signal stack of at least kStackReserve
// bytes for reporting a stack overflow, the thread named "main", the
// session bus's address settled (none is ever started), the log file, the
// data folder's lock (or the hand-over to its holder), the main routine,
// one flush of standard output.
int main_entry(PlatformFactory factory, FailureBox failure_box);


// The box where there is no window system to show one: standard error.
void stderr_failure_box(std::string_view caption, std::string_view message);

}  // namespace quorvel_ai_chat::app::rt
