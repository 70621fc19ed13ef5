/*
 * Models the settings of tools that run outside this program, as plain structs that own their
 * values. An optional member means "not specified" and drops out of the JSON, which differs from a
 * member set to zero or to an empty text. Enumerations and the variant-like options come from the
 * two included headers. Comparison is member by member, including the secrets of an MCP server.
 */
#pragma once
// The records of the hosted tool definitions: file search, computer use, web
// search, image generation, MCP servers and the code interpreter.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "xjson/codec.h"
#include "xstd/shared_string.h"
#include "ai/provider/open_ai/language_model/responses_api/wire_enums.h"
#include "ai/provider/open_ai/language_model/responses_api/tool_options.h"

namespace ai::provider::open_ai::language_model::responses_api {

// The relative weights of embedding and text matches; both start at 0, so set them when creating
// one.
struct HybridSearch {
  float embedding_weight { 0 };
  float text_weight { 0 };
  bool operator==(const HybridSearch&) const = default;
};
XJSON_DECLARE_RECORD(HybridSearch);

struct RankingOptions {
  std::optional<xstd::SharedString> ranker;
  // None leaves the threshold out, while 0 is sent as an explicit threshold.
  std::optional<float> score_threshold;
  std::optional<HybridSearch> hybrid_search;
  bool operator==(const RankingOptions&) const = default;
};
XJSON_DECLARE_RECORD(RankingOptions);

struct FileSearch {
  // Required, and written even when empty.
  std::vector<xstd::SharedString> vector_store_ids;
  std::optional<FileSearchFilters> filters;
  // Eight bits wide, so it holds 0 to 255; converting 300 would wrap to 44. Check the range before
  // assigning from a wider type.
  std::optional<std::uint8_t> max_num_results;
  std::optional<RankingOptions> ranking_options;
  bool operator==(const FileSearch&) const = default;
};
XJSON_DECLARE_RECORD(FileSearch);

// Describes the display that computer actions refer to. The sizes start at 0, so a default value
// describes no usable display.
struct ComputerUse {
  std::uint64_t display_height { 0 };
  std::uint64_t display_width { 0 };
  ComputerEnvironment environment {};
  bool operator==(const ComputerUse&) const = default;
};
XJSON_DECLARE_RECORD(ComputerUse);

struct UserLocation {
  // Written with every location, even when the city, country, region and timezone are all absent.
  UserLocationKind type {};
  std::optional<xstd::SharedString> city;
  std::optional<xstd::SharedString> country;
  std::optional<xstd::SharedString> region;
  std::optional<xstd::SharedString> timezone;
  bool operator==(const UserLocation&) const = default;
};
XJSON_DECLARE_RECORD(UserLocation);

// Differs from WebSearchNonPreview in having no filters member; a search limited by filters needs
// the other record.
struct WebSearch {
  std::optional<SearchContextSize> search_context_size;
  std::optional<UserLocation> user_location;
  bool operator==(const WebSearch&) const = default;
};
XJSON_DECLARE_RECORD(WebSearch);

struct WebSearchNonPreview {
  std::optional<WebSearchFilters> filters;
  std::optional<SearchContextSize> search_context_size;
  std::optional<UserLocation> user_location;
  bool operator==(const WebSearchNonPreview&) const = default;
};
XJSON_DECLARE_RECORD(WebSearchNonPreview);

// The mask image can be named by URL or by file id; each is left out when absent.
struct InputImageMask {
  std::optional<xstd::SharedString> image_url;
  std::optional<xstd::SharedString> file_id;
  bool operator==(const InputImageMask&) const = default;
};
XJSON_DECLARE_RECORD(InputImageMask);

// Every member is optional, so a default value requests image generation without specifying any
// setting.
struct ImageGeneration {
  std::optional<ImageAction> action;
  std::optional<ImageBackground> background;
  std::optional<InputFidelity> input_fidelity;
  std::optional<InputImageMask> input_image_mask;
  std::optional<xstd::SharedString> model;
  std::optional<ImageModeration> moderation;
  // Holds 0 to 255, like partial_images, which is wider than a percentage; the type itself
  // enforces no tighter limit.
  std::optional<std::uint8_t> output_compression;
  std::optional<ImageOutputFormat> output_format;
  std::optional<std::uint8_t> partial_images;
  std::optional<ImageQuality> quality;
  std::optional<ImageSize> size;
  bool operator==(const ImageGeneration&) const = default;
};
XJSON_DECLARE_RECORD(ImageGeneration);

// A remote MCP server; the diagnostic form shows neither its authorization nor
// its header values.
struct McpTool {
  // The one required member; the server may be named further by connector_id or server_url, both
  // optional.
  xstd::SharedString server_label;
  std::optional<McpAllowedTools> allowed_tools;
  std::optional<xstd::SharedString> authorization;
  std::optional<xstd::SharedString> connector_id;
  // Keyed by header name, so a name occurs once and iteration is sorted. Keys are compared by
  // case, so "Accept" and "accept" are two entries.
  std::optional<std::map<std::string, xstd::SharedString>> headers;
  std::optional<McpRequireApproval> require_approval;
  std::optional<xstd::SharedString> server_description;
  std::optional<xstd::SharedString> server_url;
  bool operator==(const McpTool&) const = default;
};
XJSON_DECLARE_RECORD(McpTool);

struct CodeInterpreterTool {
  // Not optional, so the container is written with the tool even when it was left at its default.
  CodeInterpreterContainer container {};
  bool operator==(const CodeInterpreterTool&) const = default;
};
XJSON_DECLARE_RECORD(CodeInterpreterTool);

}  // namespace ai::provider::open_ai::language_model::responses_api
