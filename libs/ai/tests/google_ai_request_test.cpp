// The Google AI generateContent request: whole bodies byte for byte, the
// URL and headers, the order of the key and model checks, the top-level
// encoder and the request's debug form.
#include <gtest/gtest.h>

#include "ai/provider/google_ai/language_model/generate_content_stream.h"
#include "stream_test_support.h"
#include "xjson/parse.h"
#include "xlog/xlog.h"

namespace ai::provider::google_ai::language_model {
namespace {

using stream_test::run;

// Passing std::nullopt gives a provider without a key, which the check tests need. The default key
// is the text that the header test expects and that the debug test searches the log for, so these
// three places have to change together. The base URL has no trailing slash; the expected request
// URLs continue it with "/models/".
Provider google_provider(std::optional<xstd::SharedString> key = xstd::SharedString("AIza-secret")) {
  Provider::Record<ProviderKind::GoogleAI> record;
  record.id = "google-ai";
  record.name = "GoogleAI";
  record.api_url = "https://gl.example/v1beta";
  record.api_key = std::move(key);
  return Provider::make<ProviderKind::GoogleAI>(std::move(record));
}

// Sets the model id and nothing else, so whatever else turns up in a body built from it comes from
// the defaults or from the request builder.
ThreadSettings settings_of(std::string_view model) {
  ThreadSettings s;
  s.model_id = xstd::SharedString(std::string(model));
  return s;
}

ContextMessage user(const char* text) { return ContextMessage::user(ai::Content(xstd::SharedString(std::string(text)))); }
// Carries a response id as well as the text. The expected bodies show the text under the role
// "model" and the id nowhere.
ContextMessage assistant(const char* text) {
  return ContextMessage::assistant(ai::Content(xstd::SharedString(std::string(text))), xstd::SharedString("resp-1"));
}

// Builds a request and reads its body back as text. A build failure is turned into text too: it
// starts with "failed: ", so it can't equal an expected JSON body, and the mismatch prints the
// error chain instead of reading a request that isn't there.
std::string body_of(const ThreadSettings& settings, const std::vector<ContextMessage>& context, bool web_search = false) {
  auto request = generate_content_http_request(google_provider(), settings, context, web_search);
  if (!request) return "failed: " + request.error().display_chain();
  return run(request->body.read_to_string(http_client::kJsonAnswerBytes)).value();
}

// Bodies are compared as whole strings, so the order of members, the spelling of numbers and the
// absence of unset members are all fixed here. A harmless-looking reorder in the encoder fails
// this test.
TEST(GoogleAIRequest, WholeBodies) {
  ThreadSettings sampled = settings_of("gemini-2.5-flash");
  sampled.temperature = 1.5;
  sampled.top_p = 0.95;
  sampled.top_k = 40;
  // Zero counts as no limit: the expected body has no maxOutputTokens at all, rather than one of
  // 0.
  sampled.max_output_tokens = 0;
  // Set before the frequency penalty, yet written after it: the order in the body is the
  // encoder's, not that of the assignments.
  sampled.presence_penalty = -0.5;
  sampled.frequency_penalty = 0.4;
  // The effort level becomes a thinkingBudget: Three gives 20000, Two gives 10000 and One gives
  // 5000. Without a level the thinkingConfig member is left out.
  sampled.reasoning_effort = ReasoningEffortLevel::Three;
  // The inner quotes check the escaping; they must reach the body as \" inside the JSON string.
  sampled.system_prompt = xstd::SharedString("Be \"brief\".");
  ThreadSettings medium = settings_of("gemini-2.5-pro");
  medium.reasoning_effort = ReasoningEffortLevel::Two;
  ThreadSettings low = settings_of("gemini-2.5-pro");
  low.reasoning_effort = ReasoningEffortLevel::One;
  // For this model the system prompt doesn't become a systemInstruction. It travels in the
  // contents as a text part of its own, "S" followed by two newlines.
  ThreadSettings gemma = settings_of("gemma-3-27b-it");
  gemma.system_prompt = xstd::SharedString("S");
  // One part of each kind in a single message. Two come out, the text and the image, in their
  // original order; only the image part carries a thoughtSignature. The link leaves no trace, not
  // even an empty part.
  const std::vector<ContextMessage> image_turn = {
      ContextMessage::user(ai::Content(std::vector<ai::Part> { ai::Part::text("Look"), ai::Base64FilePart { ai::Base64File { "iVBORw0" } },
                                                           ai::LinkPart { ai::Link { "https://a.b", "page" } } })),
  };
  // The name is printed when a case fails, which is the only way to tell which row of the loop
  // went wrong.
  struct Case {
    const char* name;
    ThreadSettings settings;
    std::vector<ContextMessage> context;
    bool web_search;
    const char* body;
  };
  // The expected bodies are raw literals, joined by the compiler without a break, so \" and \n in
  // them are the two-character JSON escapes. Note that "tools" is written as [] when web search is
  // off, and "contents" as [] when there are no messages. In the gemma rows the prompt goes to the
  // front of the first user content even if a model turn comes before it; with no user content, a
  // new one is put ahead of everything.
  const Case cases[] = {
      { "minimal", settings_of("gemini-2.5-flash"), { user("Hi") }, false,
        R"({"model":"gemini-2.5-flash","contents":[{"parts":[{"text":"Hi"}],"role":"user"}],)"
        R"("generationConfig":{"responseModalities":["TEXT"]},"tools":[]})" },
      { "image output model and web search", settings_of("gemini-2.5-flash-image"), { user("Draw") }, true,
        R"({"model":"gemini-2.5-flash-image","contents":[{"parts":[{"text":"Draw"}],"role":"user"}],)"
        R"("generationConfig":{"responseModalities":["TEXT","IMAGE"]},"tools":[{"googleSearch":{}}]})" },
      { "settings passed on unchanged, a limit of 0 as none", sampled, { user("Hi"), assistant(""), user("And?") }, false,
        R"({"model":"gemini-2.5-flash","contents":[{"parts":[{"text":"Hi"}],"role":"user"},{"parts":[{"text":""}],"role":"model"},)"
        R"({"parts":[{"text":"And?"}],"role":"user"}],"systemInstruction":{"parts":[{"text":"Be \"brief\"."}]},)"
        R"("generationConfig":{"responseModalities":["TEXT"],"temperature":1.5,"topP":0.95,"topK":40,)"
        R"("frequencyPenalty":0.4,"presencePenalty":-0.5,"thinkingConfig":{"thinkingBudget":20000}},"tools":[]})" },
      { "medium budget", medium, {}, false,
        R"({"model":"gemini-2.5-pro","contents":[],"generationConfig":{"responseModalities":["TEXT"],"thinkingConfig":{"thinkingBudget":10000}},"tools":[]})" },
      { "low budget", low, {}, false,
        R"({"model":"gemini-2.5-pro","contents":[],"generationConfig":{"responseModalities":["TEXT"],"thinkingConfig":{"thinkingBudget":5000}},"tools":[]})" },
      { "text and images kept, links dropped", settings_of("gemini-3-pro-image-preview"), image_turn, false,
        R"({"model":"gemini-3-pro-image-preview","contents":[{"parts":[{"text":"Look"},)"
        R"({"inlineData":{"mimeType":"image/png","data":"iVBORw0"},"thoughtSignature":"mtpe_lprqxcb_chcczaelj_eqphbictg"}],"role":"user"}],)"
        R"("generationConfig":{"responseModalities":["TEXT","IMAGE"]},"tools":[]})" },
      { "a message whose parts all drop stays", settings_of("aqa"),
        { ContextMessage::assistant(ai::Content(std::vector<ai::Part> { ai::LinkPart { ai::Link { "https://a.b", "x" } } })) }, false,
        R"({"model":"aqa","contents":[{"parts":[],"role":"model"}],"generationConfig":{"responseModalities":["TEXT"]},"tools":[]})" },
      { "gemma merges the prompt into the first user content", gemma, { assistant("Hello"), user("Hi") }, false,
        R"({"model":"gemma-3-27b-it","contents":[{"parts":[{"text":"Hello"}],"role":"model"},)"
        R"({"parts":[{"text":"S\n\n"},{"text":"Hi"}],"role":"user"}],"generationConfig":{"responseModalities":["TEXT"]},"tools":[]})" },
      { "gemma without a user content puts one first", gemma, { assistant("Hello") }, false,
        R"({"model":"gemma-3-27b-it","contents":[{"parts":[{"text":"S\n\n"}],"role":"user"},)"
        R"({"parts":[{"text":"Hello"}],"role":"model"}],"generationConfig":{"responseModalities":["TEXT"]},"tools":[]})" },
      { "gemma without messages", gemma, {}, false,
        R"({"model":"gemma-3-27b-it","contents":[{"parts":[{"text":"S\n\n"}],"role":"user"}],"generationConfig":{"responseModalities":["TEXT"]},"tools":[]})" },
  };
  for (const Case& c : cases) EXPECT_EQ(body_of(c.settings, c.context, c.web_search), c.body) << c.name;
}

// Finds the image models by what their bodies ask for, not by a flag, by building a request for
// each entry of the model list.
TEST(GoogleAIRequest, ImageOutputForExactlyTheFourImageModels) {
  std::vector<std::string> with_images;
  for (const ModelEntry& entry : language_models()) {
    const std::string id(entry.id().view());
    // The context is empty, so the searched text can only come from the response modalities and
    // not from a message.
    if (body_of(settings_of(id), {}).find(R"(["TEXT","IMAGE"])") != std::string::npos) with_images.push_back(id);
  }
  // Vectors compare in order, so this also fixes the order in which the four appear in the model
  // list.
  EXPECT_EQ(with_images, (std::vector<std::string> { "gemini-3.1-flash-image-preview", "gemini-3-pro-image-preview",
                                                     "gemini-2.5-flash-image", "gemini-2.0-flash-exp-image-generation" }));
  // Adding or removing a model fails here, even if it has no image output.
  EXPECT_EQ(language_models().size(), 31u);
}

TEST(GoogleAIRequest, UrlHeadersAndChecks) {
  auto request = generate_content_http_request(google_provider(), settings_of("gemini-2.5-flash"), {}, false);
  // Has to be an ASSERT: the lines below read through the request and must not run without one.
  ASSERT_TRUE(request.ok()) << request.error().display_chain();
  EXPECT_EQ(request->method, "POST");
  EXPECT_EQ(request->uri.text(), "https://gl.example/v1beta/models/gemini-2.5-flash:streamGenerateContent?alt=sse");
  // Collecting the names in iteration order shows that there are exactly two headers and which
  // comes first.
  std::vector<std::string> names;
  for (const auto& [name, value] : request->headers) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string> { "Content-Type", "x-goog-api-key" }));
  EXPECT_EQ(request->headers.get("x-goog-api-key")->bytes(), "AIza-secret");

  // Gives "built" on success, so a request that gets through unexpectedly shows up as a plain
  // mismatch and error() is called on failures only.
  auto failure = [](const Provider& provider, const char* model) {
    auto r = generate_content_http_request(provider, settings_of(model), {}, false);
    return r ? std::string("built") : r.error().display_chain();
  };
  // Only the case of one letter differs from a known id, so ids are matched case-sensitively.
  EXPECT_EQ(failure(google_provider(), "gemini-2.5-Flash"), "Matching variant not found");
  // Both the key and the model are wrong here, and the key error is the one reported: the key is
  // checked first.
  EXPECT_EQ(failure(google_provider(std::nullopt), "gemini-2.5-Flash"), "Provide your GoogleAI API key in settings to continue");
  EXPECT_EQ(failure(google_provider(std::nullopt), "gemini-2.5-flash"), "Provide your GoogleAI API key in settings to continue");
}

// Fills the request by hand and calls the encoder directly, which reaches members that the bodies
// built from settings above never show, such as labels and safetySettings.
TEST(GoogleAIRequest, EveryTopLevelMemberWhenSet) {
  Request r;
  r.model = GoogleAIModel::Gemini2_0Flash;
  // Content and Part without a prefix are the request's own types in this namespace; the messages
  // above use ai::Content and ai::Part.
  r.contents.push_back(Content { { Part(TextPart { .text = "Hi" }) }, Role::User });
  r.system_instruction = SystemInstruction { { Part(TextPart { .text = "S" }) } };
  GenerationConfig g;
  g.response_modalities = std::vector<ResponseModality> { ResponseModality::Text };
  g.candidate_count = 1;
  g.stop_sequences = std::vector<xstd::SharedString> { "END" };
  g.max_output_tokens = 10;
  g.temperature = 0.7;
  g.top_p = 1.0;
  g.top_k = 3;
  // Small numbers are written out in full in JSON, 0.00001, while the debug form below shows the
  // same value as 1e-5.
  g.frequency_penalty = 0.00001;
  // A value of zero that has been set is still written, as 0.0 with its decimal point; only unset
  // members are left out.
  g.presence_penalty = 0.0;
  g.seed = 7;
  g.response_mime_type = xstd::SharedString("application/json");
  g.response_schema = xjson::parse(R"({"type":"object"})").value();
  g.audio_timestamp = true;
  g.media_resolution = MediaResolution::MediaResolutionHigh;
  // The second member is unset and disappears from imageConfig, leaving aspectRatio alone.
  g.image_config = ImageConfig { xstd::SharedString("16:9"), std::nullopt };
  // The false is written out, and the level appears in lower case, unlike the upper-case names of
  // the other enums in this body.
  g.thinking_config = ThinkingConfig { 1, false, ThinkingLevel::Minimal };
  r.generation_config = g;
  r.safety_settings = std::vector<SafetySetting> { { HarmCategory::HateSpeech, HarmBlockThreshold::BlockOnlyHigh },
                                                   { HarmCategory::CivicIntegrity, HarmBlockThreshold::Off } };
  // Tools without settings become empty objects under their own names. The maps tool writes its
  // entries as members of that object, and the retrieval tool puts its JSON value there as it
  // stands.
  r.tools = std::vector<Tool> {
      GoogleSearchTool {}, EnterpriseWebSearchTool {}, UrlContextTool {}, CodeExecutionTool {}, FileSearchTool {},
      GoogleMapsTool { { { "enableWidget", xjson::Value(true) } } }, RetrievalTool { xjson::parse(R"({"x":1})").value() },
      FunctionDeclarationsTool { { FunctionDeclaration { "f", "does f", xjson::parse("{}").value() } } } };
  r.tool_config = ToolConfig { { FunctionCallingMode::Validated, std::vector<xstd::SharedString> { "f" } },
                               RetrievalConfig { LatLng { 1.5, -2.0 } } };
  r.cached_content = xstd::SharedString("cachedContents/1");
  // The labels need a map before the two emplace calls can reach into it, hence the empty one
  // first.
  r.labels = std::map<std::string, xstd::SharedString> {};
  r.labels->emplace("a", xstd::SharedString("1"));
  r.labels->emplace("b", xstd::SharedString("2"));
  EXPECT_EQ(to_json_body(r),
            R"({"model":"gemini-2.0-flash","contents":[{"parts":[{"text":"Hi"}],"role":"user"}],"systemInstruction":{"parts":[{"text":"S"}]},)"
            R"("generationConfig":{"responseModalities":["TEXT"],"candidateCount":1,"stopSequences":["END"],"maxOutputTokens":10,)"
            R"("temperature":0.7,"topP":1.0,"topK":3,"frequencyPenalty":0.00001,"presencePenalty":0.0,"seed":7,)"
            R"("responseMimeType":"application/json","responseSchema":{"type":"object"},"audioTimestamp":true,)"
            R"("mediaResolution":"MEDIA_RESOLUTION_HIGH","imageConfig":{"aspectRatio":"16:9"},)"
            R"("thinkingConfig":{"thinkingBudget":1,"includeThoughts":false,"thinkingLevel":"minimal"}},)"
            R"("safetySettings":[{"category":"HARM_CATEGORY_HATE_SPEECH","threshold":"BLOCK_ONLY_HIGH"},)"
            R"({"category":"HARM_CATEGORY_CIVIC_INTEGRITY","threshold":"OFF"}],)"
            R"("tools":[{"googleSearch":{}},{"enterpriseWebSearch":{}},{"urlContext":{}},{"codeExecution":{}},{"fileSearch":{}},)"
            R"({"googleMaps":{"enableWidget":true}},{"retrieval":{"x":1}},{"functionDeclarations":[{"name":"f","description":"does f","parameters":{}}]}],)"
            R"("toolConfig":{"functionCallingConfig":{"mode":"VALIDATED","allowedFunctionNames":["f"]},"retrievalConfig":{"latLng":{"latitude":1.5,"longitude":-2.0}}},)"
            R"("cachedContent":"cachedContents/1","labels":{"a":"1","b":"2"}})");

  // The encoder alone writes just the model and the contents; the empty "tools" and the
  // generationConfig in the bodies further up are put there by the request builder.
  Request bare;
  bare.model = GoogleAIModel::Gemini2_5Flash;
  EXPECT_EQ(to_json_body(bare), R"({"model":"gemini-2.5-flash","contents":[]})");
  bare.system_instruction = SystemInstruction { { Part(TextPart { .text = "S" }) } };
  EXPECT_EQ(to_json_body(bare), R"({"model":"gemini-2.5-flash","contents":[],"systemInstruction":{"parts":[{"text":"S"}]}})");
  // Unset function names are left out, but a retrieval config that is set and empty is still
  // written, as {}.
  bare.tool_config = ToolConfig { { FunctionCallingMode::Auto, std::nullopt }, RetrievalConfig {} };
  EXPECT_NE(to_json_body(bare).find(R"("toolConfig":{"functionCallingConfig":{"mode":"AUTO"},"retrievalConfig":{}})"), std::string::npos);
}

TEST(GoogleAIRequest, DebugFormShowsTheEntryNameAndEveryByte) {
  // Long enough that any shortening of large values in the debug form would break the comparison.
  const std::string image(300, 'A');
  // The debug form shows this model by its entry name, NanoBananaProPreview, while the URL keeps
  // the id. Its response modalities are text only.
  ThreadSettings s = settings_of("nano-banana-pro-preview");
  s.temperature = 1.0;
  s.top_p = 0.00001;
  // A newline and quotes, both of which the debug form must show escaped so that the record stays
  // on one line.
  s.system_prompt = xstd::SharedString("line\n\"quoted\"");
  const std::vector<ContextMessage> context = {
      ContextMessage::user(ai::Content(std::vector<ai::Part> { ai::Base64FilePart { ai::Base64File { xstd::SharedString(image) } } })) };
  // Must exist before the request is built, since the debug line is read from the records it
  // collects.
  xlog::ScopedCapture capture;
  ASSERT_TRUE(generate_content_http_request(google_provider(), s, context, false).ok());
  std::string line;
  // Keeps the last record with the provider's target. If there is none, the line stays empty and
  // the comparison fails.
  for (const auto& record : capture.records())
    if (record.target == kProviderTarget) line = record.message;
  // Unset members appear as None here, whereas JSON omits them, and an empty tool list is
  // Some([]), which is not the same as None.
  EXPECT_EQ(line,
            "request=Request { model: NanoBananaProPreview, contents: [Content { parts: [InlineDataPart(InlineDataPart { inline_data: "
            "InlineData { mime_type: \"image/png\", data: \"" + image + "\", thought_signature: None }, thought_signature: "
            "Some(\"mtpe_lprqxcb_chcczaelj_eqphbictg\") })], role: User }], system_instruction: Some(SystemInstruction { parts: "
            "[TextPart(TextPart { text: \"line\\n\\\"quoted\\\"\", thought: None, thought_signature: None })] }), generation_config: "
            "Some(GenerationConfig { response_modalities: Some([Text]), candidate_count: None, stop_sequences: None, "
            "max_output_tokens: None, temperature: Some(1.0), top_p: Some(1e-5), top_k: None, frequency_penalty: None, "
            "presence_penalty: None, seed: None, response_mime_type: None, response_schema: None, audio_timestamp: None, "
            "media_resolution: None, image_config: None, thinking_config: None }), safety_settings: None, tools: Some([]), "
            "tool_config: None, cached_content: None, labels: None }, api_url=https://gl.example/v1beta/models/"
            "nano-banana-pro-preview:streamGenerateContent?alt=sse");
  // Goes through all captured records, whatever their target, so the key may not appear in any
  // other log line of the call either.
  for (const auto& record : capture.records()) EXPECT_EQ(record.message.find("AIza-secret"), std::string::npos);
}

}  // namespace
}  // namespace ai::provider::google_ai::language_model
