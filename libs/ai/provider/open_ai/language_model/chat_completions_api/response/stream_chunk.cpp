/*
 * Turns the data text of one stream event into a chunk or an error body. A direct scan of the text
 * is tried first; if it does not succeed, the text is parsed again into a tree and read from
 * there. The second pass therefore has the last word on whether a payload is accepted, and it
 * supplies the error the caller gets. Both passes use the record descriptions listed here, so a
 * changed field affects both.
 */
#include "ai/provider/open_ai/language_model/chat_completions_api/response/stream_chunk.h"

#include "xjson/record.h"

namespace ai::provider::open_ai::language_model::chat_completions_api::response {

XJSON_ENUM(ChatRole, { "user", "User" }, { "assistant", "Assistant" }, { "system", "System" },
           { "developer", "Developer" }, { "tool", "Tool" })

XJSON_RECORD(DeltaToolCallFunction, "DeltaToolCallFunction", XJSON_FIELD(name), XJSON_FIELD(arguments))
XJSON_RECORD(DeltaToolCall, "DeltaToolCall", XJSON_FIELD(index), XJSON_FIELD(id), XJSON_FIELD(type), XJSON_FIELD(function))
XJSON_RECORD(UrlCitation, "UrlCitation", XJSON_FIELD(start_index), XJSON_FIELD(end_index), XJSON_FIELD(url),
             XJSON_FIELD(title))
XJSON_RECORD(Annotation, "Annotation", XJSON_FIELD(type), XJSON_FIELD(url_citation))
// The later additions last and defaulted, so that the array form keeps its places.
XJSON_RECORD(Delta, "Delta", XJSON_FIELD(role), XJSON_FIELD(content), XJSON_FIELD(tool_calls), XJSON_FIELD(annotations),
             XJSON_FIELD(refusal).defaulted())
XJSON_RECORD(TopLogProb, "TopLogProb", XJSON_FIELD(token), XJSON_FIELD(logprob))
XJSON_RECORD(ContentLogProb, "ContentLogProb", XJSON_FIELD(token), XJSON_FIELD(logprob), XJSON_FIELD(top_logprobs))
XJSON_RECORD(LogProbs, "LogProbs", XJSON_FIELD(content))
XJSON_RECORD(ChoiceDelta, "ChoiceDelta", XJSON_FIELD(index), XJSON_FIELD(delta), XJSON_FIELD(logprobs),
             XJSON_FIELD(finish_reason))
XJSON_RECORD(PromptTokensDetails, "PromptTokensDetails", XJSON_FIELD(cached_tokens))
XJSON_RECORD(CompletionTokensDetails, "CompletionTokensDetails", XJSON_FIELD(reasoning_tokens),
             XJSON_FIELD(accepted_prediction_tokens), XJSON_FIELD(rejected_prediction_tokens))
XJSON_RECORD(Usage, "Usage", XJSON_FIELD(prompt_tokens), XJSON_FIELD(completion_tokens), XJSON_FIELD(total_tokens),
             XJSON_FIELD(prompt_tokens_details), XJSON_FIELD(completion_tokens_details))
XJSON_RECORD(Error, "Error", XJSON_FIELD(message))
XJSON_RECORD(Chunk, "Chunk", XJSON_FIELD(created), XJSON_FIELD(model), XJSON_FIELD(choices), XJSON_FIELD(usage),
             XJSON_FIELD(error).defaulted())
XJSON_RECORD(ErrorBody, "ErrorBody", XJSON_FIELD(error))
XJSON_UNTAGGED(ResponseStream, "ResponseStream", xjson::wraps("", "Ok"), xjson::wraps("", "Err"))

xstd::Result<ResponseStream> deserialize_chat_completions_stream(std::string_view data) {
  {
    // The hot path: straight from the text, no tree.
    xjson::Scanner scanner(data);
    scanner.skip_blanks();
    // Local to this block: a scan that fails halfway may leave it partly filled, and the second
    // pass starts with a fresh one.
    ResponseStream out;
    // The order of the tests matters: peek turns away anything but an object before scanning, and
    // finish rejects text left over after the value, as in {...}{...}.
    if (scanner.peek() == '{' && xjson::scan(scanner, out) && scanner.finish()) return out;
  }
  xjson::ParseOptions options;
  // Repeated keys stay in the tree, so that the record reader meets both members of
  // {"model":"a","model":"b"} and can judge them itself.
  options.keep_duplicate_keys = true;
  // Text that is not JSON, such as a cut-off {"choices":[, returns from here with the parser's
  // error.
  xjson::Value doc = TRY(xjson::parse(data, options));
  // Both forms are objects: the array form of the records does not stand for a payload.
  if (!doc.is_object()) return xstd::error("data did not match any variant of untagged enum ResponseStream");
  xjson::Cx cx(data);
  ResponseStream out;
  // An object that fits neither a chunk nor an error body fails here, and cx holds the reason.
  if (!xjson::read(doc, out, cx)) return cx.take_error();
  return out;
}

}  // namespace ai::provider::open_ai::language_model::chat_completions_api::response
