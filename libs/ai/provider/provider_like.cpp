/*
 * Runs the absolute-URL check and, on failure, adds kInvalidApiUrl as context to the checker's own
 * error, so both reach the caller.
 */
#include "ai/provider/provider_like.h"

#include "ai/provider/xurl/absolute_url.h"

namespace ai::provider {

scheduler::Task<xstd::Result<void>> validate_api_url(Provider provider, xstd::SharedString api_url) {
  (void)provider;
  auto checked = xurl::check_absolute_url(api_url.view());
  if (checked.is_error()) co_return std::move(checked).error().with_context(std::string(kInvalidApiUrl));
  co_return xstd::ok();
}

}  // namespace ai::provider
