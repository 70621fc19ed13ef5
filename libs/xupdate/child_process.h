#pragma once
// The updater's child processes: programs started straight from an
// argument vector (never through a shell) and awaited by a task without
// blocking its thread. A detached thread per child reads its pipes and
// waits for it, so a child that outlives the wait, or the whole program, is
// neither killed nor waited for at exit.
//
//   auto ran = co_await xupdate::run_captured({installer, "/verysilent"});
//   if (ran.ok() && ran->exit_code != 0) log(ran->err);
//
//   auto exited = TRY(xupdate::start_inherited({helper, "--open", "false"}));
//   co_await exited;   // the exit code, once the helper has ended

#include <string>
#include <vector>

#include "scheduler/oneshot.h"
#include "scheduler/task.h"
#include "xstd/result.h"

namespace xupdate {

struct CapturedRun {
  // The exit status; 128 and the signal's number for a child killed by one.
  int exit_code { 0 };
  std::string out;
  std::string err;
};

// Starts argv[0] with standard input the null device and standard output
// and error pipes that are read to their ends while the child runs (so it
// never blocks on a full pipe). The environment and working folder are the
// program's. A child that cannot be started fails with the system's error.
scheduler::Task<xstd::Result<CapturedRun>> run_captured(std::vector<std::string> argv);

// Starts argv[0] with the program's standard streams, environment and
// working folder; the receiver gets the exit code once the child has ended.
xstd::Result<scheduler::Receiver<int>> start_inherited(std::vector<std::string> argv);

}  // namespace xupdate
