#pragma once
// Test helpers of the request tests: a provider of one kind pointed at a
// loopback server with a fixed key, running a task to its end, and the
// text a reply streams.

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "ai/provider/provider.h"
#include "ai/provider/xresponse/provider_event_stream.h"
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

// The text a started reply streams, "|E:" and the error that ends it, or
// "failed: " and the error the request failed with.
inline std::string streamed_text(xstd::Result<std::unique_ptr<ai::provider::xresponse::ProviderEventStream>> started) {
  if (!started) return "failed: " + started.error().display_chain();
  std::string text;
  while (auto next = run(started.value()->next())) {
    if (!next->ok()) return text + "|E:" + next->error().display();
    if (next->value().content && next->value().content->text()) text += next->value().content->text()->view();
  }
  return text;
}

}  // namespace test_support
