/*
 * Maps the increments of a streamed block to their JSON keys, in two unions of which one sits
 * inside the other. ContentDelta picks its record by "type", and its citation member holds a
 * Citation that picks again by a "type" of its own. So
 * {"type":"citations_delta","citation":{"type":"page_location",...}} ends as a PageLocation within
 * a CitationsDelta. Both tag tables follow the order of their variant's alternatives.
 */
#include "ai/provider/anthropic/language_model/response/content_delta.h"

#include "xjson/record.h"

namespace ai::provider::anthropic::language_model::response {

// The two document locations share their first three fields and differ in the unit of the range,
// pages or characters, so the tag must tell them apart.
XJSON_RECORD(WebSearchResultLocation, "WebSearchResultLocation", XJSON_FIELD(cited_text), XJSON_FIELD(url),
             XJSON_FIELD(title), XJSON_FIELD(encrypted_index))
XJSON_RECORD(PageLocation, "PageLocation", XJSON_FIELD(cited_text), XJSON_FIELD(document_index),
             XJSON_FIELD(document_title), XJSON_FIELD(start_page_number), XJSON_FIELD(end_page_number))
XJSON_RECORD(CharLocation, "CharLocation", XJSON_FIELD(cited_text), XJSON_FIELD(document_index),
             XJSON_FIELD(document_title), XJSON_FIELD(start_char_index), XJSON_FIELD(end_char_index))
XJSON_TAGGED(Citation, "Citation", "type", xjson::fields("web_search_result_location", "WebSearchResultLocation"),
             xjson::fields("page_location", "PageLocation"), xjson::fields("char_location", "CharLocation"))

XJSON_RECORD(TextDelta, "TextDelta", XJSON_FIELD(text))
XJSON_RECORD(ThinkingDelta, "ThinkingDelta", XJSON_FIELD(thinking))
XJSON_RECORD(SignatureDelta, "SignatureDelta", XJSON_FIELD(signature).debug_with(xjson::debug_cut<16>))
XJSON_RECORD(InputJsonDelta, "InputJsonDelta", XJSON_FIELD(partial_json))
XJSON_RECORD(CompactionDelta, "CompactionDelta", XJSON_FIELD(content))
XJSON_RECORD(CitationsDelta, "CitationsDelta", XJSON_FIELD(citation))
XJSON_TAGGED(ContentDelta, "ContentDelta", "type", xjson::fields("text_delta", "TextDelta"),
             xjson::fields("thinking_delta", "ThinkingDelta"), xjson::fields("signature_delta", "SignatureDelta"),
             xjson::fields("input_json_delta", "InputJsonDelta"), xjson::fields("compaction_delta", "CompactionDelta"),
             xjson::fields("citations_delta", "CitationsDelta"))

}  // namespace ai::provider::anthropic::language_model::response
