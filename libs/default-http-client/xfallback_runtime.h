#pragma once
// The runtime for requests sent from threads that belong to no runtime: one
// worker, made on first need and kept until the process ends. Internal.

#include <cstddef>

#include "io-runtime/runtime.h"

namespace default_http_client {

io_runtime::Runtime& fallback_runtime();
// How many times the fallback runtime was made (0 or 1); for tests.
std::size_t fallback_runtime_creations();

}  // namespace default_http_client
