/*
 * Describes the JSON form of the code interpreter, reasoning, image generation and file search
 * items. Output and reasoning parts are chosen by their "type" tag, while a file search attribute
 * has no tag and is told apart by its JSON kind: text, number or boolean. Optionals differ in how
 * none is written: those with skip_if_none vanish, but the interpreter's code and outputs, the
 * reasoning status and the image quality stay as null keys.
 */
#include "ai/provider/open_ai/language_model/responses_api/tool_calls.h"

#include "xjson/record.h"

namespace ai::provider::open_ai::language_model::responses_api {

// The quoted name only has to match the entry in the union's list below, so it may recur
// elsewhere: both reasoning records are called "Text" and are separated by their tags,
// "summary_text" and "reasoning_text". A new kind of output needs its own record, an alternative
// in the header's variant and an entry at the same position in the list.
XJSON_RECORD(CodeInterpreterOutputLogs, "Logs",
             XJSON_FIELD(logs))

XJSON_RECORD(CodeInterpreterOutputImage, "Image",
             XJSON_FIELD(url))

XJSON_TAGGED(CodeInterpreterOutput, "CodeInterpreterOutput", "type",
             xjson::fields("logs", "Logs"),
             xjson::fields("image", "Image"))

XJSON_RECORD(CodeInterpreterCall, "CodeInterpreterCall",
             XJSON_FIELD(id),
             XJSON_FIELD(code),
             XJSON_FIELD(container_id),
             XJSON_FIELD(outputs),
             XJSON_FIELD(status))

XJSON_RECORD(ReasoningSummaryText, "Text",
             XJSON_FIELD(text))

XJSON_TAGGED(ReasoningSummary, "ReasoningSummary", "type",
             xjson::fields("summary_text", "Text"))

XJSON_RECORD(ReasoningContentText, "Text",
             XJSON_FIELD(text))

XJSON_TAGGED(ReasoningContent, "ReasoningContent", "type",
             xjson::fields("reasoning_text", "Text"))

XJSON_RECORD(Reasoning, "Reasoning",
             XJSON_FIELD(id),
             XJSON_FIELD(summary),
             XJSON_FIELD(status),
             XJSON_FIELD(content).skip_if_none(),
             XJSON_FIELD(encrypted_content).skip_if_none())

XJSON_RECORD(ImageGenerationCall, "ImageGenerationCall",
             XJSON_FIELD(id),
             XJSON_FIELD(status),
             XJSON_FIELD(result).debug_with(xjson::debug_cut_optional<8>).skip_if_none(),
             XJSON_FIELD(revised_prompt).skip_if_none(),
             XJSON_FIELD(size).skip_if_none(),
             XJSON_FIELD(output_format).skip_if_none(),
             XJSON_FIELD(quality))

XJSON_UNTAGGED(FileSearchAttributeValue, "FileSearchAttributeValue",
               xjson::wraps("", "String"),
               xjson::wraps("", "Number"),
               xjson::wraps("", "Boolean"))

XJSON_RECORD(FileSearchResult, "FileSearchResult",
             XJSON_FIELD(attributes).skip_if_none(),
             XJSON_FIELD(file_id).skip_if_none(),
             XJSON_FIELD(filename).skip_if_none(),
             XJSON_FIELD(score).skip_if_none(),
             XJSON_FIELD(text).skip_if_none())

XJSON_RECORD(FileSearchCall, "FileSearchCall",
             XJSON_FIELD(id),
             XJSON_FIELD(queries),
             XJSON_FIELD(status),
             XJSON_FIELD(results).skip_if_none())

}  // namespace ai::provider::open_ai::language_model::responses_api
