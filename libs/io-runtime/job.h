#pragma once
// Job: a move-only callable run once, for work queued on the runtime's
// pools (it may own move-only state, which std::function cannot hold).

#include "xstd/unique_function.h"

namespace io_runtime {

using Job = xstd::UniqueFunction<void()>;

}  // namespace io_runtime
