/*
 * Holds the items a response reports for hosted tool runs and for the model's reasoning. Each item
 * has an id and a status, and its results hang below it as vectors of records or variants. Most
 * results are optional, so callers must test for none before reading them, and none is kept
 * distinct from an empty list.
 */
#pragma once
// File search, code interpreter, reasoning and image generation items.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "xjson/codec.h"
#include "xstd/shared_string.h"
#include "ai/provider/open_ai/language_model/responses_api/wire_enums.h"

namespace ai::provider::open_ai::language_model::responses_api {

struct CodeInterpreterOutputLogs {
  xstd::SharedString logs;
  bool operator==(const CodeInterpreterOutputLogs&) const = default;
};
XJSON_DECLARE_RECORD(CodeInterpreterOutputLogs);

struct CodeInterpreterOutputImage {
  xstd::SharedString url;
  bool operator==(const CodeInterpreterOutputImage&) const = default;
};
XJSON_DECLARE_RECORD(CodeInterpreterOutputImage);

// One piece of output, either log text or an image given by its url. A default-built value holds
// logs.
struct CodeInterpreterOutput : std::variant<CodeInterpreterOutputLogs, CodeInterpreterOutputImage> {
  using variant::variant;
};
XJSON_DECLARE(CodeInterpreterOutput);

struct CodeInterpreterCall {
  xstd::SharedString id;
  std::optional<xstd::SharedString> code;
  xstd::SharedString container_id;
  // None is written as null, whereas an interpreter run with an empty list is written as [].
  std::optional<std::vector<CodeInterpreterOutput>> outputs;
  CodeInterpreterStatus status {};
  bool operator==(const CodeInterpreterCall&) const = default;
};
XJSON_DECLARE_RECORD(CodeInterpreterCall);

struct ReasoningSummaryText {
  xstd::SharedString text;
  bool operator==(const ReasoningSummaryText&) const = default;
};
XJSON_DECLARE_RECORD(ReasoningSummaryText);

// A variant of one alternative still reads and writes the "type" tag, and leaves room for further
// kinds of summary.
struct ReasoningSummary : std::variant<ReasoningSummaryText> {
  using variant::variant;
};
XJSON_DECLARE(ReasoningSummary);

struct ReasoningContentText {
  xstd::SharedString text;
  bool operator==(const ReasoningContentText&) const = default;
};
XJSON_DECLARE_RECORD(ReasoningContentText);

struct ReasoningContent : std::variant<ReasoningContentText> {
  using variant::variant;
};
XJSON_DECLARE(ReasoningContent);

// The reasoning output item (the reasoning settings are settings::Reasoning).
struct Reasoning {
  xstd::SharedString id;
  std::vector<ReasoningSummary> summary;
  // Written as null when none, unlike content and encrypted_content, whose keys are left out.
  std::optional<ItemStatus> status;
  std::optional<std::vector<ReasoningContent>> content;
  // Opaque text to this code, which carries it along without decoding it.
  std::optional<xstd::SharedString> encrypted_content;
  bool operator==(const Reasoning&) const = default;
};
XJSON_DECLARE_RECORD(Reasoning);

// A run of the hosted image generation; `result` is the image as base64 text
// (cut to 8 characters in the diagnostic form).
struct ImageGenerationCall {
  xstd::SharedString id;
  ImageGenerationStatus status {};
  std::optional<xstd::SharedString> result;
  std::optional<xstd::SharedString> revised_prompt;
  std::optional<ImageSize> size;
  std::optional<ImageOutputFormat> output_format;
  // Unlike size and output_format, a quality of none is written as null.
  std::optional<ImageQuality> quality;
  bool operator==(const ImageGenerationCall&) const = default;
};
XJSON_DECLARE_RECORD(ImageGenerationCall);

// Numbers are held as double, so whole numbers are exact only up to 2^53: 9007199254740993 becomes
// 9007199254740992.
struct FileSearchAttributeValue : std::variant<xstd::SharedString, double, bool> {
  using variant::variant;
};
XJSON_DECLARE(FileSearchAttributeValue);

struct FileSearchResult {
  // Keys are unique and iterate in sorted order, so the order they had in the JSON is not kept.
  std::optional<std::map<std::string, FileSearchAttributeValue>> attributes;
  std::optional<xstd::SharedString> file_id;
  std::optional<xstd::SharedString> filename;
  // Compared exactly by the defaulted equality, so two results whose scores differ by rounding are
  // unequal.
  std::optional<float> score;
  std::optional<xstd::SharedString> text;
  bool operator==(const FileSearchResult&) const = default;
};
XJSON_DECLARE_RECORD(FileSearchResult);

struct FileSearchCall {
  xstd::SharedString id;
  std::vector<xstd::SharedString> queries;
  SearchCallStatus status {};
  // None leaves the key out; an empty vector instead records a result list with no entries.
  std::optional<std::vector<FileSearchResult>> results;
  bool operator==(const FileSearchCall&) const = default;
};
XJSON_DECLARE_RECORD(FileSearchCall);

}  // namespace ai::provider::open_ai::language_model::responses_api
