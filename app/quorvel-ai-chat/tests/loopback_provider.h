#pragma once
// Test helpers of the request tests: a provider of one kind pointed at a
// loopback server with a fixed key, and running a task to its end.

#include <chrono>
#include <cstdlib>
#include <string>

#include "ai/provider/provider.h"
#include "default-http-client/default_http_client.h"
#include "scheduler/block_on.h"

namespace test_support {

template <class T>
T run(scheduler::Task<T> task) {
  if (!scheduler::block_on_for(task, std::chrono::seconds(20))) std::abort();
  return task.take_output();
}

template <ai::provider::ProviderKind K>
ai::provider::Provider loopback_provider(const std::string& url, const char* key) {
  default_http_client::DefaultHttpClientOptions options;
  options.proxy_environment = default_http_client::ProxyEnvironment {};
  ai::provider::Provider::Record<K> record;
  record.id = xstd::SharedString(std::string(ai::provider::provider_kind_id(K)));
  record.name = xstd::SharedString(std::string(ai::provider::provider_kind_name(K)));
  record.api_url = xstd::SharedString(url);
  record.api_key = xstd::SharedString(std::string(key));
  record.http_client = default_http_client::DefaultHttpClient::create(std::move(options));
  return ai::provider::Provider::make<K>(std::move(record));
}

}  // namespace test_support
