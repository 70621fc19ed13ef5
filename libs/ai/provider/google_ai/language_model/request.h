/*
 * Declares the tree of plain values a caller fills in to describe one request, and the function
 * that turns it into text. Request is the root; its optional branches hold generation settings,
 * safety settings, tools and tool choice, and nothing here checks one branch against another.
 * Optional members tell "not given" from a given default, so a zero, false or Unspecified that was
 * set is still sent. The XJSON declarations beside the types are matched by the tables in
 * request.cpp, and both sides must change together.
 */
#pragma once
// The Google AI generateContent request: the whole body of a streamed
// reply. Members are written in camel case in declaration order; an unset
// member is left out, never written as null.
//
//   Request r;
//   r.model = GoogleAIModel::Gemini2_5Flash;
//   r.contents.push_back(Content { { TextPart { .text = "Hi" } }, Role::User });
//   to_json_body(r);   // {"model":"gemini-2.5-flash","contents":[{"parts":[{"text":"Hi"}],"role":"user"}]}
//
// The diagnostic form names the model by its catalogue entry
// (Gemini25Flash), never by its id.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ai/provider/google_ai/language_model/content.h"
#include "ai/provider/google_ai/models.h"
#include "xjson/codec.h"
#include "xstd/shared_string.h"

namespace ai::provider::google_ai {
// Declared in the outer namespace, apart from the records below, because the definition in
// request.cpp stands there as well.
XJSON_DECLARE(GoogleAIModel);
}  // namespace ai::provider::google_ai

namespace ai::provider::google_ai::language_model {

enum class ResponseModality : std::uint8_t { Text, Image };
XJSON_DECLARE_ENUM(ResponseModality);

// Unspecified is a value like the others: setting it writes "MEDIA_RESOLUTION_UNSPECIFIED",
// whereas leaving GenerationConfig's media_resolution unset writes no key.
enum class MediaResolution : std::uint8_t {
  MediaResolutionUnspecified,
  MediaResolutionLow,
  MediaResolutionMedium,
  MediaResolutionHigh,
};
XJSON_DECLARE_ENUM(MediaResolution);

// The wire texts are lower case ("minimal"), unlike the upper-case ones of the other enums in this
// header.
enum class ThinkingLevel : std::uint8_t { Minimal, Low, Medium, High };
XJSON_DECLARE_ENUM(ThinkingLevel);

struct ImageConfig {
  std::optional<xstd::SharedString> aspect_ratio {};
  std::optional<xstd::SharedString> image_size {};
  bool operator==(const ImageConfig&) const = default;
};
XJSON_DECLARE_RECORD(ImageConfig);

struct ThinkingConfig {
  // Budget and level are independent here; if both are set, both are written.
  std::optional<std::int64_t> thinking_budget {};
  std::optional<bool> include_thoughts {};
  std::optional<ThinkingLevel> thinking_level {};
  bool operator==(const ThinkingConfig&) const = default;
};
XJSON_DECLARE_RECORD(ThinkingConfig);

// Each member is optional, so a default-constructed config that is set in a Request gives
// "generationConfig":{}, while an unset one gives no key.
struct GenerationConfig {
  std::optional<std::vector<ResponseModality>> response_modalities {};
  std::optional<std::int64_t> candidate_count {};
  // An empty list that was set is not the same as none: only none drops the key.
  std::optional<std::vector<xstd::SharedString>> stop_sequences {};
  std::optional<std::int64_t> max_output_tokens {};
  // A set 0.0 is written; it does not count as unset.
  std::optional<double> temperature {};
  std::optional<double> top_p {};
  std::optional<std::int64_t> top_k {};
  std::optional<double> frequency_penalty {};
  std::optional<double> presence_penalty {};
  std::optional<std::int64_t> seed {};
  std::optional<xstd::SharedString> response_mime_type {};
  // Free-form JSON, so the schema's shape is not checked by this type.
  std::optional<xjson::Value> response_schema {};
  std::optional<bool> audio_timestamp {};
  std::optional<MediaResolution> media_resolution {};
  std::optional<ImageConfig> image_config {};
  std::optional<ThinkingConfig> thinking_config {};
  // Compares member by member. A NaN in one of the double members makes a config unequal even to
  // its own copy.
  bool operator==(const GenerationConfig&) const = default;
};
XJSON_DECLARE_RECORD(GenerationConfig);

enum class HarmCategory : std::uint8_t {
  Unspecified,
  Derogatory,
  Toxicity,
  Violence,
  Sexual,
  Medical,
  Dangerous,
  Harassment,
  HateSpeech,
  SexuallyExplicit,
  DangerousContent,
  CivicIntegrity,
};
XJSON_DECLARE_ENUM(HarmCategory);

enum class HarmBlockThreshold : std::uint8_t {
  Unspecified,
  BlockLowAndAbove,
  BlockMediumAndAbove,
  BlockOnlyHigh,
  BlockNone,
  Off,
};
XJSON_DECLARE_ENUM(HarmBlockThreshold);

// Neither member is optional, so a default setting still writes both keys, each with its
// "_UNSPECIFIED" text.
struct SafetySetting {
  HarmCategory category { HarmCategory::Unspecified };
  HarmBlockThreshold threshold { HarmBlockThreshold::Unspecified };
  bool operator==(const SafetySetting&) const = default;
};
XJSON_DECLARE_RECORD(SafetySetting);

// The settings object of a search-like tool ({} for the defaults).
using ToolSettings = std::map<std::string, xjson::Value>;

struct GoogleSearchTool {
  // The key is written even when the map is empty, since its presence is what tells the tool's
  // kind.
  ToolSettings google_search;
  bool operator==(const GoogleSearchTool&) const = default;
};
XJSON_DECLARE_RECORD(GoogleSearchTool);
struct EnterpriseWebSearchTool {
  ToolSettings enterprise_web_search;
  bool operator==(const EnterpriseWebSearchTool&) const = default;
};
XJSON_DECLARE_RECORD(EnterpriseWebSearchTool);
struct UrlContextTool {
  ToolSettings url_context;
  bool operator==(const UrlContextTool&) const = default;
};
XJSON_DECLARE_RECORD(UrlContextTool);
struct CodeExecutionTool {
  ToolSettings code_execution;
  bool operator==(const CodeExecutionTool&) const = default;
};
XJSON_DECLARE_RECORD(CodeExecutionTool);
struct FileSearchTool {
  ToolSettings file_search;
  bool operator==(const FileSearchTool&) const = default;
};
XJSON_DECLARE_RECORD(FileSearchTool);
struct GoogleMapsTool {
  ToolSettings google_maps;
  bool operator==(const GoogleMapsTool&) const = default;
};
XJSON_DECLARE_RECORD(GoogleMapsTool);
struct RetrievalTool {
  // Holds a whole JSON value instead of a settings map, so the caller supplies everything under
  // the "retrieval" key.
  xjson::Value retrieval;
  bool operator==(const RetrievalTool&) const = default;
};
XJSON_DECLARE_RECORD(RetrievalTool);

// All three members are written even when empty, as none of them is optional.
struct FunctionDeclaration {
  xstd::SharedString name;
  xstd::SharedString description;
  xjson::Value parameters;
  bool operator==(const FunctionDeclaration&) const = default;
};
XJSON_DECLARE_RECORD(FunctionDeclaration);
struct FunctionDeclarationsTool {
  // One tool object can carry several functions, so they need not be split over several Tool
  // entries.
  std::vector<FunctionDeclaration> function_declarations;
  bool operator==(const FunctionDeclarationsTool&) const = default;
};
XJSON_DECLARE_RECORD(FunctionDeclarationsTool);

// One tool object, holding exactly the member that names its kind.
struct Tool : std::variant<GoogleSearchTool, EnterpriseWebSearchTool, UrlContextTool, CodeExecutionTool, FileSearchTool,
                           GoogleMapsTool, RetrievalTool, FunctionDeclarationsTool> {
  using variant::variant;
};
// Tool has no operator== of its own, so comparing two uses the one of std::variant: they are equal
// when they hold the same alternative with equal values. A new alternative therefore needs
// operator== too, or Request's defaulted comparison stops working.
XJSON_DECLARE(Tool);

enum class FunctionCallingMode : std::uint8_t { Auto, Any, None, Validated };
XJSON_DECLARE_ENUM(FunctionCallingMode);

struct FunctionCallingConfig {
  FunctionCallingMode mode { FunctionCallingMode::Auto };
  // Unset leaves "allowedFunctionNames" out; the list is not tied to a particular mode here.
  std::optional<std::vector<xstd::SharedString>> allowed_function_names {};
  bool operator==(const FunctionCallingConfig&) const = default;
};
XJSON_DECLARE_RECORD(FunctionCallingConfig);

// The defaults make a real point, 0,0, so "no location" has to be said by leaving
// RetrievalConfig's lat_lng unset.
struct LatLng {
  double latitude { 0.0 };
  double longitude { 0.0 };
  bool operator==(const LatLng&) const = default;
};
XJSON_DECLARE_RECORD(LatLng);

// Without a location it is written as the empty object.
struct RetrievalConfig {
  std::optional<LatLng> lat_lng {};
  bool operator==(const RetrievalConfig&) const = default;
};
XJSON_DECLARE_RECORD(RetrievalConfig);

struct ToolConfig {
  // Not optional: a ToolConfig made only to carry a location still writes
  // "functionCallingConfig":{"mode":"AUTO"} before it.
  FunctionCallingConfig function_calling_config;
  std::optional<RetrievalConfig> retrieval_config {};
  bool operator==(const ToolConfig&) const = default;
};
XJSON_DECLARE_RECORD(ToolConfig);

struct Request {
  GoogleAIModel model { GoogleAIModel::Gemini2_5Flash };
  // Written even when empty, unlike the optional members below.
  std::vector<Content> contents;
  std::optional<SystemInstruction> system_instruction {};
  std::optional<GenerationConfig> generation_config {};
  std::optional<std::vector<SafetySetting>> safety_settings {};
  std::optional<std::vector<Tool>> tools {};
  std::optional<ToolConfig> tool_config {};
  std::optional<xstd::SharedString> cached_content {};
  // The map iterates in key order, so the order in which labels were added does not matter.
  std::optional<std::map<std::string, xstd::SharedString>> labels {};
  bool operator==(const Request&) const = default;
};
XJSON_DECLARE_RECORD(Request);

// The compact JSON body.
std::string to_json_body(const Request& request);

}  // namespace ai::provider::google_ai::language_model
