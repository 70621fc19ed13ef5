/*
 * Writes a Converse request as compact JSON, driven by tables that tie each struct member to its
 * JSON name. serialize_request starts at Request, and the writer follows the tables down through
 * messages to content blocks, including those nested in tool results. The blocks carry no tag: the
 * single member of each wrapper record, such as toolUse, supplies the key that tells the kinds
 * apart. A member left out of its table is not written, so a new field needs an entry here as well
 * as in the struct.
 */
#include "ai/provider/amazon_bedrock/language_model/request.h"

#include "xjson/record.h"

namespace ai::provider::amazon_bedrock::language_model {

// Each pair holds the JSON string and then the diagnostic name, so a CacheTtl of one hour is sent
// as "1h" but shown as OneHour. Keep the pairs in the order of the enumerators.
XJSON_ENUM(ConversationRole, { "user", "User" }, { "assistant", "Assistant" })
XJSON_ENUM(ImageFormat, { "png", "Png" }, { "jpeg", "Jpeg" }, { "gif", "Gif" }, { "webp", "Webp" })
XJSON_ENUM(DocumentFormat, { "pdf", "Pdf" }, { "csv", "Csv" }, { "doc", "Doc" }, { "docx", "Docx" },
           { "xls", "Xls" }, { "xlsx", "Xlsx" }, { "html", "Html" }, { "txt", "Txt" }, { "md", "Md" })
XJSON_ENUM(CachePointType, { "default", "Default" })
XJSON_ENUM(CacheTtl, { "5m", "FiveMinutes" }, { "1h", "OneHour" })

XJSON_RECORD(ImageSource, "ImageSource", XJSON_FIELD(bytes))
XJSON_RECORD(ImageBlock, "ImageBlock", XJSON_FIELD(format), XJSON_FIELD(source))
XJSON_RECORD(DocumentSource, "DocumentSource", XJSON_FIELD(bytes))
XJSON_RECORD(CitationConfig, "CitationConfig", XJSON_FIELD(enabled))
XJSON_RECORD(DocumentBlock, "DocumentBlock", XJSON_FIELD(format), XJSON_FIELD(name), XJSON_FIELD(source),
             XJSON_FIELD(citations).skip_if_none())
XJSON_RECORD(ToolUseBlock, "ToolUseBlock", XJSON_FIELD(tool_use_id).rename("toolUseId"), XJSON_FIELD(name),
             XJSON_FIELD(input))
XJSON_RECORD(ToolResultBlock, "ToolResultBlock", XJSON_FIELD(tool_use_id).rename("toolUseId"), XJSON_FIELD(content))
XJSON_RECORD(CachePoint, "CachePoint", XJSON_FIELD(type).debug_as("cache_type"), XJSON_FIELD(ttl).skip_if_none())

XJSON_RECORD(TextContent, "TextContent", XJSON_FIELD(text))
XJSON_RECORD(ImageContent, "ImageContent", XJSON_FIELD(image))
XJSON_RECORD(DocumentContent, "DocumentContent", XJSON_FIELD(document))
XJSON_RECORD(ToolUseContent, "ToolUseContent", XJSON_FIELD(tool_use).rename("toolUse"))
XJSON_RECORD(ToolResultContent, "ToolResultContent", XJSON_FIELD(tool_result).rename("toolResult"))
XJSON_RECORD(CachePointContent, "CachePointBlock", XJSON_FIELD(cache_point).rename("cachePoint"))

XJSON_UNTAGGED(ContentBlock, "ContentBlock", xjson::fields("", "Text"), xjson::fields("", "Image"),
               xjson::fields("", "Document"), xjson::fields("", "ToolUse"), xjson::fields("", "ToolResult"),
               xjson::wraps("", "CachePoint"))  // CachePoint(CachePointBlock { cache_point: .. })

XJSON_RECORD(Message, "Message", XJSON_FIELD(role), XJSON_FIELD(content))
XJSON_RECORD(SystemContent, "SystemContent", XJSON_FIELD(text))
XJSON_RECORD(InferenceConfig, "InferenceConfig", XJSON_FIELD(max_tokens).rename("maxTokens").skip_if_none(),
             XJSON_FIELD(temperature).skip_if_none(), XJSON_FIELD(top_p).rename("topP").skip_if_none(),
             XJSON_FIELD(stop_sequences).rename("stopSequences").skip_if_none())
XJSON_RECORD(Request, "Request", XJSON_FIELD(model_id).rename("modelId"), XJSON_FIELD(messages),
             XJSON_FIELD(system).skip_if_none(), XJSON_FIELD(inference_config).rename("inferenceConfig").skip_if_none())

std::string serialize_request(const Request& request) {
  std::string out;
  // Only a starting size; a request with a long history or base64 data grows past it.
  out.reserve(128);
  xjson::Writer writer(out);
  xjson::write(writer, request);
  return out;
}

}  // namespace ai::provider::amazon_bedrock::language_model
