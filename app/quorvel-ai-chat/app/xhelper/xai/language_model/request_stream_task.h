#pragma once
// request_stream_task: one language-model request over the provider's road,
// chosen by one dispatch table on the provider kind; the result is the
// reply's event stream or the error the user sees. Runs on the async I/O
// runtime; dropping it drops the in-flight request.
//
//   auto stream = CO_TRY(co_await request_stream_task(std::move(request), provider));

#include <memory>

#include "ai/provider/provider.h"
#include "ai/provider/xresponse/provider_event_stream.h"
#include "app/xhelper/xai/language_model/request_from_message.h"
#include "scheduler/task.h"
#include "xstd/result.h"

namespace quorvel_ai_chat::app::xhelper::xai::language_model {

using StreamResult = xstd::Result<std::unique_ptr<ai::provider::xresponse::ProviderEventStream>>;

// Providers without language models fail at once with the provider's name
// and " does not support stream language request".
scheduler::Task<StreamResult> request_stream_task(LanguageModelRequest request, ai::provider::Provider provider);

}  // namespace quorvel_ai_chat::app::xhelper::xai::language_model
