/*
 * Maps the JSON keys of one reply candidate to its members; the nested content, safety and
 * grounding values are read through the codecs of their own types.
 */
#include "ai/provider/google_ai/language_model/response/candidate.h"

#include "xjson/record.h"

namespace ai::provider::google_ai::language_model::response {

// No entry has skip_if_none, since these fields are for reading; a missing key leaves its optional
// member none.
XJSON_RECORD(Candidate, "Candidate", XJSON_FIELD(index), XJSON_FIELD(content),
             XJSON_FIELD(finish_reason).rename("finishReason"), XJSON_FIELD(finish_message).rename("finishMessage"),
             XJSON_FIELD(safety_ratings).rename("safetyRatings"),
             XJSON_FIELD(citation_metadata).rename("citationMetadata"),
             XJSON_FIELD(grounding_metadata).rename("groundingMetadata"),
             XJSON_FIELD(url_context_metadata).rename("urlContextMetadata"))

}  // namespace ai::provider::google_ai::language_model::response
