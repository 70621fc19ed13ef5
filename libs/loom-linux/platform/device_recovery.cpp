/*
 * Adds the final context to the last recovery error, then panics with the error's display chain.
 */
#include "loom-linux/platform/device_recovery.h"

#include "xstd/panic.h"

namespace loom_linux::platform {

void stop_after_failed_recovery(xstd::Error error) {
  error.add_context("GlRenderer failed to recover from lost device after multiple attempts");
  xstd::panic("Device lost: " + error.display_chain());
}

}  // namespace loom_linux::platform
