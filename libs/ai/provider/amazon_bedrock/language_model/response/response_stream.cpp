#include "ai/provider/amazon_bedrock/language_model/response/response_stream.h"

#include <string_view>

#include <fmt/format.h>

namespace ai::provider::amazon_bedrock::language_model::response {

namespace {

xstd::Error exception_error(std::string_view prefix, const StreamError& error, std::string_view fallback) {
  return xstd::Error(fmt::format("{}{}", prefix, error.message ? std::string_view(*error.message) : fallback));
}

}  // namespace

std::optional<xstd::Result<xstd::SharedString>> event_step(const StreamEvent& event) {
  using Step = xstd::Result<xstd::SharedString>;
  if (event.internal_server_exception)
    return Step(exception_error("Bedrock internal server error: ", *event.internal_server_exception, "Unknown error"));
  if (event.model_stream_error_exception)
    return Step(exception_error("Bedrock model stream error: ", *event.model_stream_error_exception, "Unknown error"));
  if (event.throttling_exception)
    return Step(exception_error("Bedrock throttling: ", *event.throttling_exception, "Request throttled"));
  if (event.validation_exception)
    return Step(exception_error("Bedrock validation error: ", *event.validation_exception, "Validation error"));
  if (event.content_block_delta && event.content_block_delta->delta && event.content_block_delta->delta->text)
    return Step(xstd::SharedString(*event.content_block_delta->delta->text));
  return std::nullopt;
}

}  // namespace ai::provider::amazon_bedrock::language_model::response
