#pragma once
// The body of an Amazon Bedrock Converse request, in the API's camelCase:
//
//   {"modelId":"us.amazon.nova-pro-v1:0",
//    "messages":[{"role":"user","content":[{"text":"Hi"}]}],
//    "system":[{"text":"Be brief."}],
//    "inferenceConfig":{"maxTokens":5000,"temperature":0.5}}
//
// A content block is an object with exactly one member, whose name gives its
// kind ("text", "image", "document", "toolUse", "toolResult", "cachePoint").
// Absent optional members are left out, never written as null.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "xjson/codec.h"
#include "xstd/shared_string.h"

namespace ai::provider::amazon_bedrock::language_model {

enum class ConversationRole { User, Assistant };
XJSON_DECLARE_ENUM(ConversationRole);

enum class ImageFormat { Png, Jpeg, Gif, Webp };
XJSON_DECLARE_ENUM(ImageFormat);

enum class DocumentFormat { Pdf, Csv, Doc, Docx, Xls, Xlsx, Html, Txt, Md };
XJSON_DECLARE_ENUM(DocumentFormat);

enum class CachePointType { Default };
XJSON_DECLARE_ENUM(CachePointType);

// A cache point's time to live: "5m" or "1h".
enum class CacheTtl { FiveMinutes, OneHour };
XJSON_DECLARE_ENUM(CacheTtl);

struct ImageSource {
  // The image as base64 text.
  xstd::SharedString bytes {};
  bool operator==(const ImageSource&) const = default;
};
XJSON_DECLARE_RECORD(ImageSource);

struct ImageBlock {
  ImageFormat format { ImageFormat::Png };
  ImageSource source {};
  bool operator==(const ImageBlock&) const = default;
};
XJSON_DECLARE_RECORD(ImageBlock);

struct DocumentSource {
  xstd::SharedString bytes {};
  bool operator==(const DocumentSource&) const = default;
};
XJSON_DECLARE_RECORD(DocumentSource);

struct CitationConfig {
  bool enabled { false };
  bool operator==(const CitationConfig&) const = default;
};
XJSON_DECLARE_RECORD(CitationConfig);

struct DocumentBlock {
  DocumentFormat format { DocumentFormat::Pdf };
  xstd::SharedString name {};
  DocumentSource source {};
  std::optional<CitationConfig> citations {};
  bool operator==(const DocumentBlock&) const = default;
};
XJSON_DECLARE_RECORD(DocumentBlock);

struct ToolUseBlock {
  xstd::SharedString tool_use_id {};
  xstd::SharedString name {};
  xjson::Value input {};
  bool operator==(const ToolUseBlock&) const = default;
};
XJSON_DECLARE_RECORD(ToolUseBlock);

struct ContentBlock;

struct ToolResultBlock {
  xstd::SharedString tool_use_id {};
  // Nested blocks, written by the same rules.
  std::vector<ContentBlock> content;  // no "{}" (nor below): clang would need ContentBlock complete here
};
XJSON_DECLARE_RECORD(ToolResultBlock);

struct CachePoint {
  CachePointType type { CachePointType::Default };
  std::optional<CacheTtl> ttl {};
  bool operator==(const CachePoint&) const = default;
};
XJSON_DECLARE_RECORD(CachePoint);

// The one-member objects of the block kinds.
struct TextContent {
  xstd::SharedString text {};
  bool operator==(const TextContent&) const = default;
};
XJSON_DECLARE_RECORD(TextContent);
struct ImageContent {
  ImageBlock image {};
  bool operator==(const ImageContent&) const = default;
};
XJSON_DECLARE_RECORD(ImageContent);
struct DocumentContent {
  DocumentBlock document {};
  bool operator==(const DocumentContent&) const = default;
};
XJSON_DECLARE_RECORD(DocumentContent);
struct ToolUseContent {
  ToolUseBlock tool_use {};
  bool operator==(const ToolUseContent&) const = default;
};
XJSON_DECLARE_RECORD(ToolUseContent);
struct ToolResultContent {
  ToolResultBlock tool_result;
};
XJSON_DECLARE_RECORD(ToolResultContent);
struct CachePointContent {
  CachePoint cache_point {};
  bool operator==(const CachePointContent&) const = default;
};
XJSON_DECLARE_RECORD(CachePointContent);

struct ContentBlock
    : std::variant<TextContent, ImageContent, DocumentContent, ToolUseContent, ToolResultContent, CachePointContent> {
  using variant::variant;
  static ContentBlock text(xstd::SharedString text) { return TextContent { std::move(text) }; }
};
XJSON_DECLARE(ContentBlock);

struct Message {
  ConversationRole role { ConversationRole::User };
  std::vector<ContentBlock> content {};
};
XJSON_DECLARE_RECORD(Message);

struct SystemContent {
  xstd::SharedString text {};
  bool operator==(const SystemContent&) const = default;
};
XJSON_DECLARE_RECORD(SystemContent);

struct InferenceConfig {
  std::optional<std::int64_t> max_tokens {};
  std::optional<double> temperature {};
  std::optional<double> top_p {};
  std::optional<std::vector<std::string>> stop_sequences {};
  bool operator==(const InferenceConfig&) const = default;
};
XJSON_DECLARE_RECORD(InferenceConfig);

struct Request {
  xstd::SharedString model_id {};
  std::vector<Message> messages {};
  std::optional<std::vector<SystemContent>> system {};
  std::optional<InferenceConfig> inference_config {};
  // Not written: selects the operation, "converse-stream" or "converse".
  bool stream { true };
};
XJSON_DECLARE_RECORD(Request);

// The compact JSON body of a request.
std::string serialize_request(const Request& request);

}  // namespace ai::provider::amazon_bedrock::language_model
