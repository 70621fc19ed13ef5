/*
 * Defines how the request types turn into JSON and into their diagnostic form. The enum tables
 * pair a wire text with a diagnostic name; the record tables give a record's diagnostic name and
 * its members, with the JSON key wherever it differs from the C++ name. to_json_body hands a
 * Request to xjson::to_json, and the tables nest from there: Request reaches generation_config,
 * which reaches thinking_config, which reaches thinking_level. Types used as members come before
 * the records that hold them, with Request last. The tables name members one by one, so a member
 * added to a struct in the header needs its entry here too.
 */
#include "ai/provider/google_ai/language_model/request.h"

#include "ai/provider/catalog_codec.h"
#include "xjson/record.h"

namespace ai::provider::google_ai {

// Unlike the enums below, the model has no table of texts here: its codec comes from the shared
// catalogue macro, so its ids are not spelled out in this place. The macro stands in the outer
// namespace to match the XJSON_DECLARE in the header, and ahead of the Request record, whose model
// member is written through it. Gemini2_5Flash, the default of that member, goes out as
// "gemini-2.5-flash".
AI_CATALOG_CODEC(GoogleAIModel)

}  // namespace ai::provider::google_ai

namespace ai::provider::google_ai::language_model {

// In each pair the first text goes on the wire and the second is the diagnostic name. No pair
// names its enumerator, so keep the pairs in the header's order, which they follow now. Keys
// marked skip_if_none vanish when unset: an ImageConfig with neither member set gives {}. Members
// without the mark, such as SafetySetting's two and FunctionDeclaration's three, are written even
// at their defaults. Tool is untagged: its alternatives stand in the variant's order and no kind
// is written beside them, so a GoogleSearchTool without settings is just {"googleSearch":{}}.
XJSON_ENUM(ResponseModality, { "TEXT", "Text" }, { "IMAGE", "Image" })
XJSON_ENUM(MediaResolution, { "MEDIA_RESOLUTION_UNSPECIFIED", "MediaResolutionUnspecified" },
           { "MEDIA_RESOLUTION_LOW", "MediaResolutionLow" }, { "MEDIA_RESOLUTION_MEDIUM", "MediaResolutionMedium" },
           { "MEDIA_RESOLUTION_HIGH", "MediaResolutionHigh" })
XJSON_ENUM(ThinkingLevel, { "minimal", "Minimal" }, { "low", "Low" }, { "medium", "Medium" }, { "high", "High" })

XJSON_RECORD(ImageConfig, "ImageConfig", XJSON_FIELD(aspect_ratio).rename("aspectRatio").skip_if_none(),
             XJSON_FIELD(image_size).rename("imageSize").skip_if_none())
XJSON_RECORD(ThinkingConfig, "ThinkingConfig", XJSON_FIELD(thinking_budget).rename("thinkingBudget").skip_if_none(),
             XJSON_FIELD(include_thoughts).rename("includeThoughts").skip_if_none(),
             XJSON_FIELD(thinking_level).rename("thinkingLevel").skip_if_none())
XJSON_RECORD(GenerationConfig, "GenerationConfig",
             XJSON_FIELD(response_modalities).rename("responseModalities").skip_if_none(),
             XJSON_FIELD(candidate_count).rename("candidateCount").skip_if_none(),
             XJSON_FIELD(stop_sequences).rename("stopSequences").skip_if_none(),
             XJSON_FIELD(max_output_tokens).rename("maxOutputTokens").skip_if_none(),
             XJSON_FIELD(temperature).skip_if_none(), XJSON_FIELD(top_p).rename("topP").skip_if_none(),
             XJSON_FIELD(top_k).rename("topK").skip_if_none(),
             XJSON_FIELD(frequency_penalty).rename("frequencyPenalty").skip_if_none(),
             XJSON_FIELD(presence_penalty).rename("presencePenalty").skip_if_none(), XJSON_FIELD(seed).skip_if_none(),
             XJSON_FIELD(response_mime_type).rename("responseMimeType").skip_if_none(),
             XJSON_FIELD(response_schema).rename("responseSchema").skip_if_none(),
             XJSON_FIELD(audio_timestamp).rename("audioTimestamp").skip_if_none(),
             XJSON_FIELD(media_resolution).rename("mediaResolution").skip_if_none(),
             XJSON_FIELD(image_config).rename("imageConfig").skip_if_none(),
             XJSON_FIELD(thinking_config).rename("thinkingConfig").skip_if_none())

XJSON_ENUM(HarmCategory, { "HARM_CATEGORY_UNSPECIFIED", "Unspecified" }, { "HARM_CATEGORY_DEROGATORY", "Derogatory" },
           { "HARM_CATEGORY_TOXICITY", "Toxicity" }, { "HARM_CATEGORY_VIOLENCE", "Violence" },
           { "HARM_CATEGORY_SEXUAL", "Sexual" }, { "HARM_CATEGORY_MEDICAL", "Medical" },
           { "HARM_CATEGORY_DANGEROUS", "Dangerous" }, { "HARM_CATEGORY_HARASSMENT", "Harassment" },
           { "HARM_CATEGORY_HATE_SPEECH", "HateSpeech" }, { "HARM_CATEGORY_SEXUALLY_EXPLICIT", "SexuallyExplicit" },
           { "HARM_CATEGORY_DANGEROUS_CONTENT", "DangerousContent" },
           { "HARM_CATEGORY_CIVIC_INTEGRITY", "CivicIntegrity" })
XJSON_ENUM(HarmBlockThreshold, { "HARM_BLOCK_THRESHOLD_UNSPECIFIED", "Unspecified" },
           { "BLOCK_LOW_AND_ABOVE", "BlockLowAndAbove" }, { "BLOCK_MEDIUM_AND_ABOVE", "BlockMediumAndAbove" },
           { "BLOCK_ONLY_HIGH", "BlockOnlyHigh" }, { "BLOCK_NONE", "BlockNone" }, { "OFF", "Off" })
XJSON_RECORD(SafetySetting, "SafetySetting", XJSON_FIELD(category), XJSON_FIELD(threshold))

XJSON_RECORD(GoogleSearchTool, "GoogleSearch", XJSON_FIELD(google_search).rename("googleSearch"))
XJSON_RECORD(EnterpriseWebSearchTool, "EnterpriseWebSearch",
             XJSON_FIELD(enterprise_web_search).rename("enterpriseWebSearch"))
XJSON_RECORD(UrlContextTool, "UrlContext", XJSON_FIELD(url_context).rename("urlContext"))
XJSON_RECORD(CodeExecutionTool, "CodeExecution", XJSON_FIELD(code_execution).rename("codeExecution"))
XJSON_RECORD(FileSearchTool, "FileSearch", XJSON_FIELD(file_search).rename("fileSearch"))
XJSON_RECORD(GoogleMapsTool, "GoogleMaps", XJSON_FIELD(google_maps).rename("googleMaps"))
XJSON_RECORD(RetrievalTool, "Retrieval", XJSON_FIELD(retrieval))
XJSON_RECORD(FunctionDeclaration, "FunctionDeclaration", XJSON_FIELD(name), XJSON_FIELD(description),
             XJSON_FIELD(parameters))
XJSON_RECORD(FunctionDeclarationsTool, "FunctionDeclarations",
             XJSON_FIELD(function_declarations).rename("functionDeclarations"))
XJSON_UNTAGGED(Tool, "Tool", xjson::fields("", "GoogleSearch"), xjson::fields("", "EnterpriseWebSearch"),
               xjson::fields("", "UrlContext"), xjson::fields("", "CodeExecution"), xjson::fields("", "FileSearch"),
               xjson::fields("", "GoogleMaps"), xjson::fields("", "Retrieval"), xjson::fields("", "FunctionDeclarations"))

XJSON_ENUM(FunctionCallingMode, { "AUTO", "Auto" }, { "ANY", "Any" }, { "NONE", "None" }, { "VALIDATED", "Validated" })
XJSON_RECORD(FunctionCallingConfig, "FunctionCallingConfig", XJSON_FIELD(mode),
             XJSON_FIELD(allowed_function_names).rename("allowedFunctionNames").skip_if_none())
XJSON_RECORD(LatLng, "LatLng", XJSON_FIELD(latitude), XJSON_FIELD(longitude))
XJSON_RECORD(RetrievalConfig, "RetrievalConfig", XJSON_FIELD(lat_lng).rename("latLng").skip_if_none())
XJSON_RECORD(ToolConfig, "ToolConfig", XJSON_FIELD(function_calling_config).rename("functionCallingConfig"),
             XJSON_FIELD(retrieval_config).rename("retrievalConfig").skip_if_none())

XJSON_RECORD(Request, "Request", XJSON_FIELD(model), XJSON_FIELD(contents),
             XJSON_FIELD(system_instruction).rename("systemInstruction").skip_if_none(),
             XJSON_FIELD(generation_config).rename("generationConfig").skip_if_none(),
             XJSON_FIELD(safety_settings).rename("safetySettings").skip_if_none(),
             XJSON_FIELD(tools).skip_if_none(), XJSON_FIELD(tool_config).rename("toolConfig").skip_if_none(),
             XJSON_FIELD(cached_content).rename("cachedContent").skip_if_none(), XJSON_FIELD(labels).skip_if_none())

std::string to_json_body(const Request& request) { return xjson::to_json(request); }

}  // namespace ai::provider::google_ai::language_model
