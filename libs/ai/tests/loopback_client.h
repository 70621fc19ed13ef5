#pragma once
// The real HTTP client against loopback test servers, and a bounded way to
// run a task to its end from a test.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "default-http-client/default_http_client.h"
#include "scheduler/block_on.h"

namespace ai::testing_loopback {

// Runs a task to its end on this thread; a task that does not finish within
// `limit` fails the test and stops it.
template <class T>
T run(scheduler::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  if (!scheduler::block_on_for(task, limit)) {
    ADD_FAILURE() << "task did not finish in time";
    std::abort();
  }
  return task.take_output();
}

// A client that ignores the process's proxy variables.
inline std::shared_ptr<default_http_client::DefaultHttpClient> make_client(
    std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
  default_http_client::DefaultHttpClientOptions options;
  options.proxy_environment = default_http_client::ProxyEnvironment {};
  options.timeout = timeout;
  return default_http_client::DefaultHttpClient::create(std::move(options));
}

}  // namespace ai::testing_loopback
