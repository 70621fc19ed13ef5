#include "ai/provider/google_ai/language_model/part.h"

#include "xjson/record.h"

namespace ai::provider::google_ai::language_model {

// Image bytes and signatures are cut in log lines.
XJSON_RECORD(InlineData, "InlineData", XJSON_FIELD(mime_type).rename("mimeType"),
             XJSON_FIELD(data).debug_with(xjson::debug_cut<96>),
             XJSON_FIELD(thought_signature).rename("thoughtSignature").skip_if_none().debug_with(xjson::debug_cut_optional<96>))
XJSON_RECORD(FileData, "FileData", XJSON_FIELD(mime_type).rename("mimeType"), XJSON_FIELD(file_uri).rename("fileUri"))
XJSON_RECORD(FunctionCall, "FunctionCall", XJSON_FIELD(name), XJSON_FIELD(args))
XJSON_RECORD(FunctionResponse, "FunctionResponse", XJSON_FIELD(name), XJSON_FIELD(response))
XJSON_RECORD(ExecutableCode, "ExecutableCode", XJSON_FIELD(language), XJSON_FIELD(code))
XJSON_RECORD(CodeExecutionResult, "CodeExecutionResult", XJSON_FIELD(outcome), XJSON_FIELD(output).skip_if_none())

XJSON_RECORD(TextPart, "TextPart", XJSON_FIELD(text), XJSON_FIELD(thought).skip_if_none(),
             XJSON_FIELD(thought_signature).rename("thoughtSignature").skip_if_none())
XJSON_RECORD(InlineDataPart, "InlineDataPart", XJSON_FIELD(inline_data).rename("inlineData"),
             XJSON_FIELD(thought_signature).rename("thoughtSignature").skip_if_none().debug_with(xjson::debug_cut_optional<96>))
XJSON_RECORD(FileDataPart, "FileDataPart", XJSON_FIELD(file_data).rename("fileData"),
             XJSON_FIELD(thought_signature).rename("thoughtSignature").skip_if_none())
XJSON_RECORD(FunctionCallPart, "FunctionCallPart", XJSON_FIELD(function_call).rename("functionCall"),
             XJSON_FIELD(thought_signature).rename("thoughtSignature").skip_if_none())
XJSON_RECORD(FunctionResponsePart, "FunctionResponsePart", XJSON_FIELD(function_response).rename("functionResponse"),
             XJSON_FIELD(thought_signature).rename("thoughtSignature").skip_if_none())
XJSON_RECORD(ExecutableCodePart, "ExecutableCodePart", XJSON_FIELD(executable_code).rename("executableCode"))
XJSON_RECORD(CodeExecutionResultPart, "CodeExecutionResultPart",
             XJSON_FIELD(code_execution_result).rename("codeExecutionResult"))
XJSON_RECORD(ThoughtPart, "ThoughtPart", XJSON_FIELD(thought),
             XJSON_FIELD(thought_signature).rename("thoughtSignature"))

XJSON_UNTAGGED(Part, "Part", xjson::wraps("", "TextPart"), xjson::wraps("", "InlineDataPart"),
               xjson::wraps("", "FileDataPart"), xjson::wraps("", "FunctionCallPart"),
               xjson::wraps("", "FunctionResponsePart"), xjson::wraps("", "ExecutableCodePart"),
               xjson::wraps("", "CodeExecutionResultPart"), xjson::wraps("", "ThoughtPart"))

}  // namespace ai::provider::google_ai::language_model
