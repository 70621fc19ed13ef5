#pragma once
// The Google AI part: one piece of a content record, the same records in
// requests and replies. A part object carries no tag; it is recognised by
// its members, tried in the declaration order of the variants (an object
// with a usable "text" is always a TextPart):
//
//   {"text":"Hi"}                                        TextPart
//   {"inlineData":{"mimeType":"image/png","data":"iVBO..."}}  InlineDataPart
//   {"thought":true,"thoughtSignature":"sig"}            ThoughtPart
//
// Written compactly with the members in declaration order; an optional
// member that is none is left out.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "xjson/codec.h"
#include "xstd/shared_string.h"

namespace ai::provider::google_ai::language_model {

// Data carried in the part itself, as base64 text.
struct InlineData {
  xstd::SharedString mime_type {};
  xstd::SharedString data {};
  std::optional<xstd::SharedString> thought_signature {};
  bool operator==(const InlineData&) const = default;
};
XJSON_DECLARE_RECORD(InlineData);

// A file held by the provider.
struct FileData {
  xstd::SharedString mime_type {};
  xstd::SharedString file_uri {};
  bool operator==(const FileData&) const = default;
};
XJSON_DECLARE_RECORD(FileData);

struct FunctionCall {
  std::string name {};
  xjson::Value args {};
  bool operator==(const FunctionCall&) const = default;
};
XJSON_DECLARE_RECORD(FunctionCall);

struct FunctionResponse {
  std::string name {};
  xjson::Value response {};
  bool operator==(const FunctionResponse&) const = default;
};
XJSON_DECLARE_RECORD(FunctionResponse);

struct ExecutableCode {
  std::string language {};
  std::string code {};
  bool operator==(const ExecutableCode&) const = default;
};
XJSON_DECLARE_RECORD(ExecutableCode);

struct CodeExecutionResult {
  // The provider's outcome text, as sent.
  std::string outcome {};
  std::optional<std::string> output {};
  bool operator==(const CodeExecutionResult&) const = default;
};
XJSON_DECLARE_RECORD(CodeExecutionResult);

struct TextPart {
  xstd::SharedString text {};
  // True for a thought summary.
  std::optional<bool> thought {};
  std::optional<xstd::SharedString> thought_signature {};
  bool operator==(const TextPart&) const = default;
};
XJSON_DECLARE_RECORD(TextPart);

struct InlineDataPart {
  InlineData inline_data {};
  // The part's own signature, beside (not inside) inline_data.
  std::optional<xstd::SharedString> thought_signature {};
  bool operator==(const InlineDataPart&) const = default;
};
XJSON_DECLARE_RECORD(InlineDataPart);

struct FileDataPart {
  FileData file_data {};
  std::optional<xstd::SharedString> thought_signature {};
  bool operator==(const FileDataPart&) const = default;
};
XJSON_DECLARE_RECORD(FileDataPart);

struct FunctionCallPart {
  FunctionCall function_call {};
  std::optional<xstd::SharedString> thought_signature {};
  bool operator==(const FunctionCallPart&) const = default;
};
XJSON_DECLARE_RECORD(FunctionCallPart);

struct FunctionResponsePart {
  FunctionResponse function_response {};
  std::optional<xstd::SharedString> thought_signature {};
  bool operator==(const FunctionResponsePart&) const = default;
};
XJSON_DECLARE_RECORD(FunctionResponsePart);

struct ExecutableCodePart {
  ExecutableCode executable_code {};
  bool operator==(const ExecutableCodePart&) const = default;
};
XJSON_DECLARE_RECORD(ExecutableCodePart);

struct CodeExecutionResultPart {
  CodeExecutionResult code_execution_result {};
  bool operator==(const CodeExecutionResultPart&) const = default;
};
XJSON_DECLARE_RECORD(CodeExecutionResultPart);

struct ThoughtPart {
  bool thought { false };
  xstd::SharedString thought_signature {};
  bool operator==(const ThoughtPart&) const = default;
};
XJSON_DECLARE_RECORD(ThoughtPart);

// A part that matches no variant fails with "data did not match any variant
// of untagged enum Part".
struct Part : std::variant<TextPart, InlineDataPart, FileDataPart, FunctionCallPart, FunctionResponsePart,
                           ExecutableCodePart, CodeExecutionResultPart, ThoughtPart> {
  using variant::variant;
};
XJSON_DECLARE(Part);

}  // namespace ai::provider::google_ai::language_model
