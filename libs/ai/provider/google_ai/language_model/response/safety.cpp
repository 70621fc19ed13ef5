/*
 * Gives the JSON mapping for the safety, usage and prompt-feedback records of a Google AI reply.
 * PromptFeedback holds a list of SafetyRating, so its mapping rests on the first one here.
 */
#include "ai/provider/google_ai/language_model/response/safety.h"

#include "xjson/record.h"

namespace ai::provider::google_ai::language_model::response {

// The provider writes camelCase keys and the members are snake_case, so a member of more than one
// word needs a rename: probability_score is read from "probabilityScore". One-word members such as
// category and blocked match as they are.
XJSON_RECORD(SafetyRating, "SafetyRating", XJSON_FIELD(category), XJSON_FIELD(probability),
             XJSON_FIELD(probability_score).rename("probabilityScore"), XJSON_FIELD(severity),
             XJSON_FIELD(severity_score).rename("severityScore"), XJSON_FIELD(blocked))
XJSON_RECORD(UsageMetadata, "UsageMetadata", XJSON_FIELD(prompt_token_count).rename("promptTokenCount"),
             XJSON_FIELD(cached_content_token_count).rename("cachedContentTokenCount"),
             XJSON_FIELD(candidates_token_count).rename("candidatesTokenCount"),
             XJSON_FIELD(tool_use_prompt_token_count).rename("toolUsePromptTokenCount"),
             XJSON_FIELD(thoughts_token_count).rename("thoughtsTokenCount"),
             XJSON_FIELD(total_token_count).rename("totalTokenCount"),
             XJSON_FIELD(traffic_type).rename("trafficType"))
XJSON_RECORD(PromptFeedback, "PromptFeedback", XJSON_FIELD(block_reason).rename("blockReason"),
             XJSON_FIELD(safety_ratings).rename("safetyRatings"),
             XJSON_FIELD(block_reason_message).rename("blockReasonMessage"))

}  // namespace ai::provider::google_ai::language_model::response
