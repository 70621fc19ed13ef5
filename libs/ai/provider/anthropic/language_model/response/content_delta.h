#pragma once
// The piece that one "content_block_delta" event appends to the block at its
// index: text, thinking text, the thinking signature, a fragment of a tool
// call's input JSON, compaction content, or one citation of a text block.
// Read only.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "xjson/codec.h"

namespace ai::provider::anthropic::language_model::response {

struct WebSearchResultLocation {
  std::string cited_text;
  std::string url;
  std::string title;
  std::string encrypted_index;
  bool operator==(const WebSearchResultLocation&) const = default;
};
XJSON_DECLARE_RECORD(WebSearchResultLocation);

struct PageLocation {
  std::string cited_text;
  std::uint32_t document_index { 0 };
  std::optional<std::string> document_title;
  std::uint32_t start_page_number { 0 };
  std::uint32_t end_page_number { 0 };
  bool operator==(const PageLocation&) const = default;
};
XJSON_DECLARE_RECORD(PageLocation);

struct CharLocation {
  std::string cited_text;
  std::uint32_t document_index { 0 };
  std::optional<std::string> document_title;
  std::uint32_t start_char_index { 0 };
  std::uint32_t end_char_index { 0 };
  bool operator==(const CharLocation&) const = default;
};
XJSON_DECLARE_RECORD(CharLocation);

// Tagged by "type": "web_search_result_location", "page_location",
// "char_location".
struct Citation : std::variant<WebSearchResultLocation, PageLocation, CharLocation> {
  using variant::variant;
};
XJSON_DECLARE(Citation);

struct TextDelta {
  std::string text;
  bool operator==(const TextDelta&) const = default;
};
XJSON_DECLARE_RECORD(TextDelta);

struct ThinkingDelta {
  std::string thinking;
  bool operator==(const ThinkingDelta&) const = default;
};
XJSON_DECLARE_RECORD(ThinkingDelta);

struct SignatureDelta {
  std::string signature;
  bool operator==(const SignatureDelta&) const = default;
};
XJSON_DECLARE_RECORD(SignatureDelta);

// Raw JSON text, kept unparsed: a fragment need not be valid on its own.
struct InputJsonDelta {
  std::string partial_json;
  bool operator==(const InputJsonDelta&) const = default;
};
XJSON_DECLARE_RECORD(InputJsonDelta);

struct CompactionDelta {
  std::optional<std::string> content;
  bool operator==(const CompactionDelta&) const = default;
};
XJSON_DECLARE_RECORD(CompactionDelta);

struct CitationsDelta {
  Citation citation;
  bool operator==(const CitationsDelta&) const = default;
};
XJSON_DECLARE_RECORD(CitationsDelta);

// Tagged by "type": "text_delta", "thinking_delta", "signature_delta",
// "input_json_delta", "compaction_delta", "citations_delta".
struct ContentDelta
    : std::variant<TextDelta, ThinkingDelta, SignatureDelta, InputJsonDelta, CompactionDelta, CitationsDelta> {
  using variant::variant;
};
XJSON_DECLARE(ContentDelta);

}  // namespace ai::provider::anthropic::language_model::response
