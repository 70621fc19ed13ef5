#pragma once
// The OpenAI provider record, its placeholder model entry and its speech
// request.

#include <optional>
#include <vector>

#include "ai/provider/model_entry.h"
#include "ai/provider/provider_record.h"
#include "ai/provider/speech_request.h"
#include "scheduler/task.h"
#include "xstd/result.h"

namespace ai::provider::open_ai {

struct OpenAIProvider : ProviderRecord {
  // The built-in catalogue list, filled when the provider is built.
  std::vector<ModelEntry> models;
};

// The disabled entry that stands for the provider while it cannot list models:
// id "open-ai", name "OpenAI Models", its hint as description.
ModelEntry placeholder_model();

// The speech of `request.input` in voice "alloy" as MP3: one body, unread.
// Without a key it fails before anything is sent; a failed status gives the
// API's message. The key goes only to the provider's own base URL.
scheduler::Task<xstd::Result<SpeechResponse>> request_speech(OpenAIProvider provider, SpeechRequest request);

}  // namespace ai::provider::open_ai
