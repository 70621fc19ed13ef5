#pragma once
// The string enumerations of the Responses API records: each value reads
// from its wire string (or a one-key object naming it) and writes as that
// string; the diagnostic form prints the variant name.

#include "xjson/codec.h"

namespace ai::provider::open_ai::language_model::responses_api {

enum class ReasoningEffort { None, Minimal, Low, Medium, High, XHigh };
XJSON_DECLARE_ENUM(ReasoningEffort);

enum class ReasoningSummaryMode { Auto, Concise, Detailed };
XJSON_DECLARE_ENUM(ReasoningSummaryMode);

enum class ResponseStatus { Completed, Failed, InProgress, Cancelled, Queued, Incomplete };
XJSON_DECLARE_ENUM(ResponseStatus);

enum class ServiceTier { Auto, Default, Flex, Scale, Priority };
XJSON_DECLARE_ENUM(ServiceTier);

enum class Truncation { Auto, Disabled };
XJSON_DECLARE_ENUM(Truncation);

enum class Verbosity { Low, Medium, High };
XJSON_DECLARE_ENUM(Verbosity);

enum class ComputerEnvironment { Windows, Mac, Linux, Ubuntu, Browser };
XJSON_DECLARE_ENUM(ComputerEnvironment);

enum class SearchContextSize { Low, High, Medium };
XJSON_DECLARE_ENUM(SearchContextSize);

enum class UserLocationKind { Approximate };
XJSON_DECLARE_ENUM(UserLocationKind);
using UserLocationType = UserLocationKind;

enum class ImageSize { _1024x1024, _1024x1536, _1536x1024, Auto };
XJSON_DECLARE_ENUM(ImageSize);

enum class ImageQuality { Low, Medium, High, Auto };
XJSON_DECLARE_ENUM(ImageQuality);

enum class ImageOutputFormat { Png, Webp, Jpeg };
XJSON_DECLARE_ENUM(ImageOutputFormat);

enum class ImageBackground { Transparent, Opaque, Auto };
XJSON_DECLARE_ENUM(ImageBackground);

enum class ImageModeration { Auto, Low };
XJSON_DECLARE_ENUM(ImageModeration);

enum class InputFidelity { High, Low };
XJSON_DECLARE_ENUM(InputFidelity);
using ImageInputFidelity = InputFidelity;

enum class ImageAction { Generate, Edit, Auto };
XJSON_DECLARE_ENUM(ImageAction);

enum class ContainerMemoryLimit { OneGb, FourGb, SixteenGb, SixtyFourGb };
XJSON_DECLARE_ENUM(ContainerMemoryLimit);

enum class GrammarSyntax { Lark, Regex };
XJSON_DECLARE_ENUM(GrammarSyntax);

enum class ClickButton { Left, Right, Wheel, Back, Forward };
XJSON_DECLARE_ENUM(ClickButton);
using ComputerButton = ClickButton;

enum class ItemStatus { InProgress, Completed, Incomplete };
XJSON_DECLARE_ENUM(ItemStatus);

enum class SearchCallStatus { Completed, InProgress, Searching, Incomplete, Failed };
XJSON_DECLARE_ENUM(SearchCallStatus);
using FileSearchCallStatus = SearchCallStatus;

enum class CodeInterpreterStatus { InProgress, Completed, Incomplete, Interpreting, Failed };
XJSON_DECLARE_ENUM(CodeInterpreterStatus);
using CodeInterpreterCallStatus = CodeInterpreterStatus;

enum class ImageGenerationStatus { InProgress, Completed, Generating, Failed };
XJSON_DECLARE_ENUM(ImageGenerationStatus);
using ImageGenerationCallStatus = ImageGenerationStatus;

enum class DoneStatus { Completed, Failed };
XJSON_DECLARE_ENUM(DoneStatus);
using ApplyPatchCallOutputStatus = DoneStatus;

enum class CallProgressStatus { InProgress, Completed };
XJSON_DECLARE_ENUM(CallProgressStatus);
using ApplyPatchCallStatus = CallProgressStatus;

enum class MessagePhase { Commentary, FinalAnswer };
XJSON_DECLARE_ENUM(MessagePhase);

enum class OutputMessageRole { User, Assistant };
XJSON_DECLARE_ENUM(OutputMessageRole);
using MessageRole = OutputMessageRole;

enum class ComparisonOperator { Equals, NotEqual, GreaterThan, GreaterThanOrEqual, LessThan, LessThanOrEqual, In, NotIn };
XJSON_DECLARE_ENUM(ComparisonOperator);

enum class CompoundOperator { And, Or };
XJSON_DECLARE_ENUM(CompoundOperator);

}  // namespace ai::provider::open_ai::language_model::responses_api
