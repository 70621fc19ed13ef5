#pragma once
// What every provider answers alike: whether a base URL the user typed in
// the settings reads as an absolute URL. The check changes nothing; the
// caller stores the URL. Runs on the async I/O runtime, on a copy of the
// provider.
//
//   TRY(co_await validate_api_url(provider_copy, url));   // "API base should be a valid URL: ..."

#include "ai/provider/provider.h"
#include "scheduler/task.h"
#include "xstd/result.h"

namespace ai::provider {

inline constexpr std::string_view kInvalidApiUrl = "API base should be a valid URL";

scheduler::Task<xstd::Result<void>> validate_api_url(Provider provider, xstd::SharedString api_url);

}  // namespace ai::provider
