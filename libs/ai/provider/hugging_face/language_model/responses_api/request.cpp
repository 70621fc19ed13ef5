/*
 * Turns a Hugging Face Responses request into its JSON body, from the tool records up to the whole
 * request.
 */
#include "ai/provider/hugging_face/language_model/responses_api/request.h"

#include "xjson/record.h"

namespace ai::provider::hugging_face::language_model::responses_api {

// An unset description is left out, while parameters is written for every tool. ToolChoice carries
// no tag, so its form tells the cases apart: a mode is a bare string such as "auto", a function is
// an object such as {"type":"function","function":{"name":"f"}}.
XJSON_RECORD(FunctionTool, "FunctionTool",
             XJSON_FIELD(type),
             XJSON_FIELD(name),
             XJSON_FIELD(description).skip_if_none(),
             XJSON_FIELD(parameters))

XJSON_RECORD(ToolChoiceFunctionName, "ToolChoiceFunctionName",
             XJSON_FIELD(name))

XJSON_RECORD(ToolChoiceFunction, "ToolChoiceFunction",
             XJSON_FIELD(type),
             XJSON_FIELD(function))

XJSON_UNTAGGED(ToolChoice, "ToolChoice",
               xjson::wraps("", "Mode"),
               xjson::wraps("", "Function"))

XJSON_RECORD(Request, "Request",
             XJSON_FIELD(model),
             XJSON_FIELD(input),
             XJSON_FIELD(stream),
             XJSON_FIELD(temperature).skip_if_none(),
             XJSON_FIELD(top_p).skip_if_none(),
             XJSON_FIELD(max_output_tokens).skip_if_none(),
             XJSON_FIELD(text).skip_if_none(),
             XJSON_FIELD(metadata).skip_if_none(),
             XJSON_FIELD(instructions).skip_if_none(),
             XJSON_FIELD(tools).skip_if_none(),
             XJSON_FIELD(tool_choice).skip_if_none(),
             XJSON_FIELD(reasoning).skip_if_none())

std::string serialize_request(const Request& request) {
  // The writer works on this string, so it must be declared first.
  std::string body;
  // Only a starting capacity; longer bodies make the string grow.
  body.reserve(128);
  xjson::Writer writer(body);
  xjson::write(writer, request);
  return body;
}

}  // namespace ai::provider::hugging_face::language_model::responses_api
