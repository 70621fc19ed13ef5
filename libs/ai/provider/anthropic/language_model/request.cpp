/*
 * Describes the Anthropic request types to the JSON codec and writes a whole Request as text.
 * Small records such as the content sources come first and are built up through Part and Message
 * to Request. Tagged types put a "type" text beside the members of the chosen alternative, while
 * untagged ones write the alternative alone, so a message content is either a bare string or a
 * list. The tags stand in the order of the variant's alternatives in the header, and the two must
 * be kept in step. The debug options change only the logged form, so image data cut short in a log
 * is still sent in full.
 */
#include "ai/provider/anthropic/language_model/request.h"

#include "xjson/record.h"

namespace ai::provider::anthropic::language_model {

// Each pair holds the wire text and the enumerator it stands for: CacheTtl::FiveMinutes is written
// as "5m".
XJSON_ENUM(Role, { "user", "User" }, { "assistant", "Assistant" })
XJSON_ENUM(CacheTtl, { "5m", "FiveMinutes" }, { "1h", "OneHour" })
XJSON_ENUM(CacheControlType, { "ephemeral", "Ephemeral" })
XJSON_RECORD(CacheControl, "CacheControl", XJSON_FIELD(type).debug_as("cache_type"), XJSON_FIELD(ttl).skip_if_none())

XJSON_RECORD(Base64Source, "Base64", XJSON_FIELD(media_type), XJSON_FIELD(data).debug_with(xjson::debug_cut<16>))
XJSON_RECORD(UrlSource, "Url", XJSON_FIELD(url))
XJSON_RECORD(TextSource, "Text", XJSON_FIELD(media_type), XJSON_FIELD(data).debug_with(xjson::debug_cut<96>))
XJSON_TAGGED(ContentSource, "ContentSource", "type", xjson::fields("base64", "Base64"), xjson::fields("url", "Url"),
             xjson::fields("text", "Text"))

XJSON_RECORD(Citations, "Citations", XJSON_FIELD(enabled))

XJSON_RECORD(TextResultPart, "Text", XJSON_FIELD(text))
XJSON_RECORD(ImageResultPart, "Image", XJSON_FIELD(source))
XJSON_RECORD(DocumentResultPart, "Document", XJSON_FIELD(source))
XJSON_RECORD(ToolReferencePart, "ToolReference", XJSON_FIELD(tool_name))
XJSON_TAGGED(ToolResultPart, "ToolResultPart", "type", xjson::fields("text", "Text"), xjson::fields("image", "Image"),
             xjson::fields("document", "Document"), xjson::fields("tool_reference", "ToolReference"))
XJSON_UNTAGGED(ToolResultContent, "ToolResultContent", xjson::wraps("", "Text"), xjson::wraps("", "Parts"))

XJSON_RECORD(TextPart, "Text", XJSON_FIELD(text), XJSON_FIELD(cache_control).skip_if_none())
XJSON_RECORD(ThinkingPart, "Thinking", XJSON_FIELD(thinking), XJSON_FIELD(signature).debug_with(xjson::debug_cut<16>))
XJSON_RECORD(RedactedThinkingPart, "RedactedThinking", XJSON_FIELD(data).debug_with(xjson::debug_cut<16>))
XJSON_RECORD(ImagePart, "Image", XJSON_FIELD(source), XJSON_FIELD(cache_control).skip_if_none())
XJSON_RECORD(DocumentPart, "Document", XJSON_FIELD(source), XJSON_FIELD(title).skip_if_none(),
             XJSON_FIELD(context).skip_if_none(), XJSON_FIELD(citations).skip_if_none(),
             XJSON_FIELD(cache_control).skip_if_none())
XJSON_RECORD(ToolUsePart, "ToolUse", XJSON_FIELD(id), XJSON_FIELD(name), XJSON_FIELD(input),
             XJSON_FIELD(cache_control).skip_if_none())
XJSON_RECORD(ToolResultPartBlock, "ToolResult", XJSON_FIELD(tool_use_id), XJSON_FIELD(is_error).skip_if_none(),
             XJSON_FIELD(content), XJSON_FIELD(cache_control).skip_if_none())
XJSON_TAGGED(Part, "Part", "type", xjson::fields("text", "Text"), xjson::fields("thinking", "Thinking"),
             xjson::fields("redacted_thinking", "RedactedThinking"), xjson::fields("image", "Image"),
             xjson::fields("document", "Document"), xjson::fields("tool_use", "ToolUse"),
             xjson::fields("tool_result", "ToolResult"))
XJSON_UNTAGGED(MessageContent, "MessageContent", xjson::wraps("", "Text"), xjson::wraps("", "Parts"))
XJSON_RECORD(Message, "Message", XJSON_FIELD(role), XJSON_FIELD(content))

XJSON_RECORD(ThinkingEnabled, "Enabled", XJSON_FIELD(budget_tokens).skip_if_none())
XJSON_TAGGED(Thinking, "Thinking", "type", xjson::fields("enabled", "Enabled"), xjson::unit("adaptive", "Adaptive"),
             xjson::unit("disabled", "Disabled"))

XJSON_ENUM(Speed, { "fast", "Fast" }, { "standard", "Standard" })
XJSON_ENUM(Effort, { "low", "Low" }, { "medium", "Medium" }, { "high", "High" }, { "max", "Max" })
XJSON_RECORD(OutputConfig, "OutputConfig", XJSON_FIELD(effort).skip_if_none())

namespace {

// Messages show as the variant of their role: User { content: .. }.
void debug_messages(xjson::DebugWriter& d, const std::vector<Message>& messages) {
  d.begin_list();
  for (const Message& message : messages) {
    d.item();
    // The role becomes the record's name, so no separate role field is shown. Anything that is not
    // User shows as Assistant, which covers the enum's two values.
    d.begin_record(message.role == Role::User ? "User" : "Assistant");
    d.field("content");
    // Goes through the content's own description, so the cuts on long data and signatures also
    // apply inside messages.
    xjson::debug(d, message.content);
    d.end_record();
  }
  d.end_list();
}

}  // namespace

// The order here is the order of the body's members. No field is renamed, so changing a C++
// member's name would change the JSON key sent. model, messages, max_tokens and stream have no
// skip and are written even when empty, 0 or false; the other eight are left out when unset.
XJSON_RECORD(Request, "Request", XJSON_FIELD(model), XJSON_FIELD(messages).debug_with(debug_messages),
             XJSON_FIELD(max_tokens),
             XJSON_FIELD(stream), XJSON_FIELD(thinking).skip_if_none(), XJSON_FIELD(system).skip_if_none(),
             XJSON_FIELD(temperature).skip_if_none(), XJSON_FIELD(top_p).skip_if_none(),
             XJSON_FIELD(top_k).skip_if_none(), XJSON_FIELD(stop_sequences).skip_if_none(),
             XJSON_FIELD(speed).skip_if_none(), XJSON_FIELD(output_config).skip_if_none())

std::string to_json_body(const Request& request) {
  std::string out;
  // Sets aside capacity only: the text still starts empty, and a longer body makes it grow.
  out.reserve(128);
  // The writer fills out directly, so out must be declared before it and is complete only after
  // the write below.
  xjson::Writer writer(out);
  xjson::write(writer, request);
  return out;
}

}  // namespace ai::provider::anthropic::language_model
