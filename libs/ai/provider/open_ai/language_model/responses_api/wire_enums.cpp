#include "ai/provider/open_ai/language_model/responses_api/wire_enums.h"

#include "xjson/record.h"

namespace ai::provider::open_ai::language_model::responses_api {

XJSON_ENUM(ReasoningEffort, { "none", "None" }, { "minimal", "Minimal" }, { "low", "Low" }, { "medium", "Medium" }, { "high", "High" }, { "xhigh", "XHigh" })
XJSON_ENUM(ReasoningSummaryMode, { "auto", "Auto" }, { "concise", "Concise" }, { "detailed", "Detailed" })
XJSON_ENUM(ResponseStatus, { "completed", "Completed" }, { "failed", "Failed" }, { "in_progress", "InProgress" }, { "cancelled", "Cancelled" }, { "queued", "Queued" }, { "incomplete", "Incomplete" })
XJSON_ENUM(ServiceTier, { "auto", "Auto" }, { "default", "Default" }, { "flex", "Flex" }, { "scale", "Scale" }, { "priority", "Priority" })
XJSON_ENUM(Truncation, { "auto", "Auto" }, { "disabled", "Disabled" })
XJSON_ENUM(Verbosity, { "low", "Low" }, { "medium", "Medium" }, { "high", "High" })
XJSON_ENUM(ComputerEnvironment, { "windows", "Windows" }, { "mac", "Mac" }, { "linux", "Linux" }, { "ubuntu", "Ubuntu" }, { "browser", "Browser" })
XJSON_ENUM(SearchContextSize, { "low", "Low" }, { "high", "High" }, { "medium", "Medium" })
XJSON_ENUM(UserLocationKind, { "approximate", "Approximate" })
XJSON_ENUM(ImageSize, { "1024x1024", "_1024x1024" }, { "1024x1536", "_1024x1536" }, { "1536x1024", "_1536x1024" }, { "auto", "Auto" })
XJSON_ENUM(ImageQuality, { "low", "Low" }, { "medium", "Medium" }, { "high", "High" }, { "auto", "Auto" })
XJSON_ENUM(ImageOutputFormat, { "png", "Png" }, { "webp", "Webp" }, { "jpeg", "Jpeg" })
XJSON_ENUM(ImageBackground, { "transparent", "Transparent" }, { "opaque", "Opaque" }, { "auto", "Auto" })
XJSON_ENUM(ImageModeration, { "auto", "Auto" }, { "low", "Low" })
XJSON_ENUM(InputFidelity, { "high", "High" }, { "low", "Low" })
XJSON_ENUM(ImageAction, { "generate", "Generate" }, { "edit", "Edit" }, { "auto", "Auto" })
XJSON_ENUM(ContainerMemoryLimit, { "1g", "OneGb" }, { "4g", "FourGb" }, { "16g", "SixteenGb" }, { "64g", "SixtyFourGb" })
XJSON_ENUM(GrammarSyntax, { "lark", "Lark" }, { "regex", "Regex" })
XJSON_ENUM(ClickButton, { "left", "Left" }, { "right", "Right" }, { "wheel", "Wheel" }, { "back", "Back" }, { "forward", "Forward" })
XJSON_ENUM(ItemStatus, { "in_progress", "InProgress" }, { "completed", "Completed" }, { "incomplete", "Incomplete" })
XJSON_ENUM(SearchCallStatus, { "completed", "Completed" }, { "in_progress", "InProgress" }, { "searching", "Searching" }, { "incomplete", "Incomplete" }, { "failed", "Failed" })
XJSON_ENUM(CodeInterpreterStatus, { "in_progress", "InProgress" }, { "completed", "Completed" }, { "incomplete", "Incomplete" }, { "interpreting", "Interpreting" }, { "failed", "Failed" })
XJSON_ENUM(ImageGenerationStatus, { "in_progress", "InProgress" }, { "completed", "Completed" }, { "generating", "Generating" }, { "failed", "Failed" })
XJSON_ENUM(DoneStatus, { "completed", "Completed" }, { "failed", "Failed" })
XJSON_ENUM(CallProgressStatus, { "in_progress", "InProgress" }, { "completed", "Completed" })
XJSON_ENUM(MessagePhase, { "commentary", "Commentary" }, { "final_answer", "FinalAnswer" })
XJSON_ENUM(OutputMessageRole, { "user", "User" }, { "assistant", "Assistant" })
XJSON_ENUM(ComparisonOperator, { "eq", "Equals" }, { "ne", "NotEqual" }, { "gt", "GreaterThan" }, { "gte", "GreaterThanOrEqual" }, { "lt", "LessThan" }, { "lte", "LessThanOrEqual" }, { "in", "In" }, { "nin", "NotIn" })
XJSON_ENUM(CompoundOperator, { "and", "And" }, { "or", "Or" })

}  // namespace ai::provider::open_ai::language_model::responses_api
