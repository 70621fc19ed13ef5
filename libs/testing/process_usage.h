#pragma once
// What another process has used so far, read from /proc as a user's tools
// read it: its CPU time (every thread's, those that ended included) and how
// often its threads were switched off a core (voluntary and not: each
// wake-up of a sleeping thread ends in one).
//
//   const auto before = testing_support::process_usage(pid);
//   ... wait ...
//   const double cpu_share = (process_usage(pid).cpu_seconds - before.cpu_seconds) / seconds;

#include <sys/types.h>

namespace testing_support {

struct ProcessUsage {
  double cpu_seconds { 0 };
  long context_switches { 0 };
};

// Zero when the process is gone.
ProcessUsage process_usage(pid_t pid);

}  // namespace testing_support
