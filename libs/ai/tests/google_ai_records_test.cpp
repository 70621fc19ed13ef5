/*
 * These tests pin how Google AI records are read from JSON, written back, and built from the
 * program's own message content. Reading goes through read and read_error, which show the value or
 * the error text of one parse; writing is compared as whole JSON strings, so member order counts.
 * The parts come first because the content records are made of them, then the conversion of
 * messages, the reply chunks and the error details. Parts carry no tag, so their kind follows from
 * the members present, and a malformed value inside a chunk fails the whole chunk.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ai/provider/google_ai/content_conversion.h"
#include "ai/provider/google_ai/language_model/content.h"
#include "ai/provider/google_ai/language_model/response/response.h"
#include "ai/provider/google_ai/response_error.h"
#include "xjson/record.h"

namespace ai::provider::google_ai {
namespace {

using namespace language_model;
using namespace language_model::response;
using ::testing::HasSubstr;

// Returns the error's text, or "ok" when the text reads, so an input accepted by mistake fails the
// match with a clear word.
template <class T>
std::string read_error(std::string_view text) {
  auto r = xjson::from_str<T>(text);
  return r.ok() ? "ok" : r.error().display();
}

// A failed read is reported together with its input, then a default T is returned so the remaining
// cases still run.
template <class T>
T read(std::string_view text) {
  auto r = xjson::from_str<T>(text);
  EXPECT_TRUE(r.ok()) << text << ": " << (r.ok() ? "" : r.error().display());
  return r.ok() ? std::move(r).value() : T {};
}

// ---------------------------------------------------------------------------
// Parts

TEST(GoogleAIPart, ReadsEachVariantByItsMembers) {
  // The variant is the expected index among the alternatives of Part, so reordering those
  // alternatives changes these numbers.
  struct Case {
    const char* json;
    std::size_t variant;
  };
  // The alternatives are tried in order and the first that reads wins: the third case has both
  // text and inlineData and is still a text part, index 0. A null args counts as present, so that
  // call is accepted. With no other member to go by, thought and thoughtSignature together make
  // index 7, even when thought is false.
  const Case cases[] = {
      { R"({"text":"Hi"})", 0 },
      { R"({"text":"","thoughtSignature":"s"})", 0 },
      { R"({"text":"t","thought":true,"thoughtSignature":"s","inlineData":{"mimeType":"a","data":"b"}})", 0 },
      { R"({"inlineData":{"mimeType":"image/png","data":"iVBO"}})", 1 },
      { R"({"fileData":{"mimeType":"application/pdf","fileUri":"gs://f"}})", 2 },
      { R"({"functionCall":{"name":"f","args":{}}})", 3 },
      { R"({"functionCall":{"name":"f","args":null}})", 3 },
      { R"({"functionResponse":{"name":"f","response":[1]}})", 4 },
      { R"j({"executableCode":{"language":"PYTHON","code":"print(1)"}})j", 5 },
      { R"({"codeExecutionResult":{"outcome":"ANYTHING_NEW"}})", 6 },
      { R"({"thought":false,"thoughtSignature":"s"})", 7 },
      // inlineData that does not read falls through to the next variant.
      { R"({"inlineData":{"data":"x"},"functionCall":{"name":"f","args":1}})", 3 },
      // Unknown members beside a variant member are skipped.
      { R"({"executableCode":{"language":"x","code":"y","extra":[1,{}]},"videoMetadata":{}})", 5 },
  };
  for (const Case& c : cases) {
    Part part = read<Part>(c.json);
    EXPECT_EQ(part.index(), c.variant) << c.json;
  }
}

TEST(GoogleAIPart, KeepsTheFieldsRead) {
  auto text = std::get<TextPart>(read<Part>(R"({"text":"t","thought":true,"thoughtSignature":"sig"})"));
  // Comparing the whole record also proves that thought and the signature were kept, not just the
  // text.
  EXPECT_EQ(text, (TextPart { "t", true, xstd::SharedString("sig") }));
  auto inline_part = std::get<InlineDataPart>(read<Part>(R"({"inlineData":{"mimeType":"image/png","data":"QUJD"}})"));
  EXPECT_EQ(inline_part.inline_data.mime_type, "image/png");
  EXPECT_EQ(inline_part.inline_data.data, "QUJD");
  // There are two places for a signature, one inside the inline data and one on the part around
  // it. Neither is in the input, so both must be unset.
  EXPECT_FALSE(inline_part.inline_data.thought_signature);
  EXPECT_FALSE(inline_part.thought_signature);
  auto result = std::get<CodeExecutionResultPart>(read<Part>(R"({"codeExecutionResult":{"outcome":"OUTCOME_OK"}})"));
  // The output is optional: a result with only an outcome still reads, and the missing output is
  // not turned into an empty string.
  EXPECT_FALSE(result.code_execution_result.output);
}

TEST(GoogleAIPart, RefusesWhatMatchesNoVariant) {
  // A bad optional member spoils its variant: "yes" is no boolean, so the text part fails and
  // nothing else fits. Either thought or thoughtSignature alone is too little for a thought part.
  // A function call without args is refused, although one with a null args reads.
  const char* cases[] = {
      R"({})",
      R"("text")",
      R"(5)",
      R"(null)",
      R"({"thought":true})",
      R"({"thoughtSignature":"s"})",
      R"({"inlineData":{"data":"x"}})",
      R"({"functionCall":{"name":"f"}})",
      R"({"text":"t","thought":"yes"})",
      R"({"text":null})",
  };
  for (const char* json : cases)
    EXPECT_THAT(read_error<Part>(json), HasSubstr("data did not match any variant of untagged enum Part")) << json;
}

// ---------------------------------------------------------------------------
// Content and request encoding

TEST(GoogleAIContent, WritesEveryPartKindInItsOwnForm) {
  // The list pairs set and unset optionals, to show that only unset ones are left out: a thought
  // of false and an empty signature are both written. The two image parts put their signature in
  // different places, the first on the part and the second inside the inline data.
  std::vector<Part> parts {
      TextPart { .text = "" },
      TextPart { .text = "t", .thought = false },
      InlineDataPart { .inline_data = { .mime_type = "image/png", .data = "QUJD" }, .thought_signature = xstd::SharedString("p") },
      InlineDataPart { .inline_data = { .mime_type = "image/jpeg", .data = "x", .thought_signature = xstd::SharedString("i") } },
      FileDataPart { .file_data = { .mime_type = "application/pdf", .file_uri = "gs://b/f" } },
      FunctionCallPart { .function_call = { .name = "f", .args = xjson::Value::object() } },
      FunctionCallPart { .function_call = { .name = "g", .args = nullptr }, .thought_signature = xstd::SharedString("s") },
      FunctionResponsePart { .function_response = { .name = "f", .response = xjson::Value::Array { 1, "a" } } },
      ExecutableCodePart { .executable_code = { .language = "PYTHON", .code = "print(\"1\")" } },
      CodeExecutionResultPart { .code_execution_result = { .outcome = "OUTCOME_OK" } },
      CodeExecutionResultPart { .code_execution_result = { .outcome = "OUTCOME_OK", .output = "1\n" } },
      ThoughtPart { .thought = true, .thought_signature = "" },
  };
  std::string out;
  xjson::Writer w(out);
  // serialize_google_content writes just the "parts" member, so the caller has to open the object
  // before the call and close it after. This lets the same function serve records that add further
  // members.
  w.begin_object();
  serialize_google_content(w, parts);
  w.end_object();
  // An args holding null is written as null and not dropped, since a call without args would not
  // read back.
  EXPECT_EQ(out,
            R"({"parts":[{"text":""},{"text":"t","thought":false},)"
            R"({"inlineData":{"mimeType":"image/png","data":"QUJD"},"thoughtSignature":"p"},)"
            R"({"inlineData":{"mimeType":"image/jpeg","data":"x","thoughtSignature":"i"}},)"
            R"({"fileData":{"mimeType":"application/pdf","fileUri":"gs://b/f"}},)"
            R"({"functionCall":{"name":"f","args":{}}},)"
            R"({"functionCall":{"name":"g","args":null},"thoughtSignature":"s"},)"
            R"({"functionResponse":{"name":"f","response":[1,"a"]}},)"
            R"j({"executableCode":{"language":"PYTHON","code":"print(\"1\")"}},)j"
            R"({"codeExecutionResult":{"outcome":"OUTCOME_OK"}},)"
            R"({"codeExecutionResult":{"outcome":"OUTCOME_OK","output":"1\n"}},)"
            R"({"thought":true,"thoughtSignature":""}]})");
}

TEST(GoogleAIContent, WritesContentAndSystemInstructionRecords) {
  // The parts are written before the role, and an empty list is still written as [] instead of
  // being left out.
  Content model { .parts = { TextPart { .text = "Hello" } }, .role = Role::Model };
  EXPECT_EQ(xjson::to_json(model), R"({"parts":[{"text":"Hello"}],"role":"model"})");
  EXPECT_EQ(xjson::to_json(Content { .parts = {}, .role = Role::User }), R"({"parts":[],"role":"user"})");
  // A system instruction has the same parts but no role member.
  SystemInstruction system { .parts = { TextPart { .text = "Be brief." } } };
  EXPECT_EQ(xjson::to_json(system), R"({"parts":[{"text":"Be brief."}]})");
}

TEST(GoogleAIContent, ReadsRoleAndDefaultedParts) {
  // A missing parts member gives an empty list, but an explicit null is an error: the default
  // covers absence only. The role has no default.
  EXPECT_TRUE(read<Content>(R"({"role":"model"})").parts.empty());
  EXPECT_THAT(read_error<Content>(R"({})"), HasSubstr("missing field `role`"));
  EXPECT_THAT(read_error<Content>(R"({"parts":null,"role":"user"})"), HasSubstr("invalid type: null, expected a sequence"));
  // Role names are matched by exact case, so the upper-case form is refused.
  EXPECT_THAT(read_error<Content>(R"({"parts":[],"role":"MODEL"})"),
              HasSubstr("unknown variant `MODEL`, expected `user` or `model`"));
  // A repeated member is an error even when both values are the same; neither the first nor the
  // last one wins.
  EXPECT_THAT(read_error<Content>(R"({"parts":[],"role":"user","parts":[]})"), HasSubstr("duplicate field `parts`"));
  // One part that matches nothing fails the whole content.
  EXPECT_THAT(read_error<Content>(R"({"parts":[{"text":"a"},{}],"role":"user"})"),
              HasSubstr("data did not match any variant of untagged enum Part"));
}

// ---------------------------------------------------------------------------
// Conversion of message content

TEST(GoogleAIConversion, SendsTextsAndBase64ImagesOnly) {
  // Seven parts go in and four come out. The file, the link and the remote image are dropped
  // without an error, and the rest keep their order.
  ai::Content content = std::vector<ai::Part> {
      ai::Part::text("see"),
      ai::FilePart { ai::File { .path = "/f/a.pdf", .name = std::nullopt, .file_type = ai::FileType::Pdf } },
      ai::LinkPart { ai::Link { .url = "https://a.example", .content = "page" } },
      ai::Base64FilePart { ai::Base64File { "/9j/4AAQ" } },  // a JPEG, still sent as image/png
      ai::RemoteFilePart { ai::RemoteFile { "https://a.example/x.png" } },
      ai::Base64FilePart { ai::Base64File { "iVBO" } },
      ai::Part::text("end"),
  };
  Content google = google_content_from_message(content);
  EXPECT_EQ(google.role, Role::User);
  // Both images carry the same fixed signature, placed on the part and not in the inline data,
  // while text parts get none.
  EXPECT_EQ(xjson::to_json(google),
            R"({"parts":[{"text":"see"},)"
            R"({"inlineData":{"mimeType":"image/png","data":"/9j/4AAQ"},"thoughtSignature":"mtpe_lprqxcb_chcczaelj_eqphbictg"},)"
            R"({"inlineData":{"mimeType":"image/png","data":"iVBO"},"thoughtSignature":"mtpe_lprqxcb_chcczaelj_eqphbictg"},)"
            R"({"text":"end"}],"role":"user"})");
}

TEST(GoogleAIConversion, PlainTextAndPartsWithoutSendableKinds) {
  // An empty message still yields one part with empty text, not an empty list.
  EXPECT_EQ(xjson::to_json(google_content_from_message(ai::Content(xstd::SharedString("")))),
            R"({"parts":[{"text":""}],"role":"user"})");
  ai::Content files = std::vector<ai::Part> { ai::LinkPart { ai::Link { .url = "u", .content = "c" } } };
  // When nothing can be sent the list is empty and no error is raised, so a caller that needs at
  // least one part has to check for that.
  EXPECT_TRUE(google_content_from_message(files).parts.empty());
}

TEST(GoogleAIConversion, ChatCompletionsSelection) {
  // The result is a variant: plain text gives the string at index 0, and content made of parts
  // gives a list of items at index 1.
  auto text = chat_completions_content(ai::Content(xstd::SharedString("hi")));
  ASSERT_EQ(text.index(), 0u);
  EXPECT_EQ(std::get<0>(text), "hi");

  ai::Content link_only = std::vector<ai::Part> { ai::LinkPart { ai::Link { .url = "u", .content = "c" } } };
  // The list form is chosen even when no item is left, so an empty list, not an empty string,
  // stands for content with nothing to send.
  EXPECT_TRUE(std::get<1>(chat_completions_content(link_only)).empty());

  ai::Content mixed = std::vector<ai::Part> { ai::Part::text(""), ai::Base64FilePart { ai::Base64File { "QUJD" } },
                                              ai::Part::text("") };
  auto items = std::get<1>(chat_completions_content(mixed));
  // The conversion keeps empty texts, so all three parts are still there; dropping them is the
  // separate step below.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(std::get<ChatImageItem>(items[1]).base64, "QUJD");
  // Only the image survives of the three items, and its index 1 tells it from a text item.
  auto kept = non_empty_items(items);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].index(), 1u);
  // Filtering can leave nothing at all, so the result may be empty even if the input was not.
  EXPECT_TRUE(non_empty_items({ ChatTextItem { "" }, ChatTextItem { "" } }).empty());
}

// ---------------------------------------------------------------------------
// Reply chunks: candidates, grounding, safety, usage, prompt feedback

constexpr const char* kGroundedChunk = R"({
  "candidates": [{
    "content": {"parts": [{"text": "Paris is the capital."}], "role": "model"},
    "finishReason": "STOP",
    "index": 0,
    "safetyRatings": [{"category": "HARM_CATEGORY_HATE_SPEECH", "probability": "NEGLIGIBLE", "probabilityScore": 1, "blocked": false}],
    "citationMetadata": {"citationSources": [{"uri": "https://a.example"}]},
    "groundingMetadata": {
      "webSearchQueries": ["capital of france"],
      "searchEntryPoint": {"renderedContent": "<div></div>", "sdkBlob": "x"},
      "groundingChunks": [
        {"web": {"uri": "https://a.example", "title": "A"}, "retrievedContext": {}},
        {"image": {"sourceUri": "s", "imageUri": "i"}},
        {"maps": {"placeId": "p"}}
      ],
      "groundingSupports": [{
        "segment": {"startIndex": 0, "endIndex": 21, "text": "Paris is the capital."},
        "groundingChunkIndices": [0],
        "confidenceScores": [0.9],
        "confidenceScore": [1]
      }],
      "retrievalMetadata": {"googleSearchDynamicRetrievalScore": 0.5}
    },
    "urlContextMetadata": {"urlMetadata": [{"retrievedUrl": "https://a.example", "urlRetrievalStatus": "URL_RETRIEVAL_STATUS_SUCCESS"}]}
  }],
  "usageMetadata": {"promptTokenCount": 8, "candidatesTokenCount": 0, "totalTokenCount": 42, "trafficType": "ON_DEMAND"},
  "modelVersion": "gemini-2.5-flash",
  "responseId": "abc"
})";

// The chunk also carries members that are not checked here, such as sdkBlob and trafficType; they
// must not make the read fail.
TEST(GoogleAIResponse, ReadsAGroundedChunkWhole) {
  Response r = read<Response>(kGroundedChunk);
  // The asserts guard the dereferences below: candidates is optional, and front() needs at least
  // one element.
  ASSERT_TRUE(r.candidates);
  ASSERT_EQ(r.candidates->size(), 1u);
  const Candidate& c = r.candidates->front();
  EXPECT_EQ(c.index, 0u);
  EXPECT_EQ(c.finish_reason, "STOP");
  ASSERT_TRUE(c.content);
  EXPECT_EQ(std::get<TextPart>(c.content->parts.at(0)).text, "Paris is the capital.");
  // The JSON has the integer 1, which a floating point field accepts. The reverse does not hold:
  // 0.0 is refused for an integer field further down.
  EXPECT_EQ(c.safety_ratings->at(0).probability_score, 1.0);
  EXPECT_EQ(c.safety_ratings->at(0).blocked, false);
  EXPECT_EQ(c.citation_metadata->citation_sources.at(0).uri, "https://a.example");
  EXPECT_FALSE(c.citation_metadata->citation_sources.at(0).license);
  const GroundingMetadata& g = *c.grounding_metadata;
  EXPECT_EQ(g.search_entry_point->rendered_content, "<div></div>");
  ASSERT_EQ(g.grounding_chunks->size(), 3u);
  EXPECT_EQ(g.grounding_chunks->at(0).web->title, "A");
  // An empty object gives a record that is present with its members unset, which is not the same
  // as a missing one.
  EXPECT_TRUE(g.grounding_chunks->at(0).retrieved_context);
  EXPECT_FALSE(g.grounding_chunks->at(0).retrieved_context->uri);
  EXPECT_EQ(g.grounding_chunks->at(1).image->image_uri, "i");
  EXPECT_EQ(g.grounding_chunks->at(2).maps->place_id, "p");
  EXPECT_EQ(g.grounding_supports->at(0).segment->end_index, 21u);
  // The plural and the singular member are two separate fields, each an array of its own. Exact
  // comparison works because 0.9 in the JSON and in the code give the same double.
  EXPECT_EQ(g.grounding_supports->at(0).confidence_scores, std::vector<double> { 0.9 });
  EXPECT_EQ(g.grounding_supports->at(0).confidence_score, std::vector<double> { 1.0 });
  ASSERT_TRUE(g.retrieval_metadata);
  // This member is kept as a raw JSON value and not read into a record, so its shape is not
  // checked.
  EXPECT_TRUE(g.retrieval_metadata->is_object());
  EXPECT_EQ(c.url_context_metadata->url_metadata->at(0).url_retrieval_status, "URL_RETRIEVAL_STATUS_SUCCESS");
  EXPECT_EQ(r.usage_metadata->total_token_count, 42);
  // A count of 0 is kept as a set value, while the thoughts count, absent from the JSON, stays
  // unset.
  EXPECT_EQ(r.usage_metadata->candidates_token_count, 0u);
  EXPECT_FALSE(r.usage_metadata->thoughts_token_count);
  EXPECT_FALSE(r.prompt_feedback);
}

TEST(GoogleAIResponse, EmptyRecordsAndNulls) {
  // Every member of the reply is optional, so an empty object equals a default record, and
  // explicit nulls give the same result as absence.
  EXPECT_EQ(read<Response>("{}"), Response {});
  EXPECT_EQ(read<Response>(R"({"candidates":null,"promptFeedback":null,"usageMetadata":null})"), Response {});
  EXPECT_EQ(read<Response>(R"({"candidates":[{}]})").candidates->at(0), Candidate {});
  EXPECT_FALSE(read<Response>(R"({"candidates":[{"content":null}]})").candidates->at(0).content);
  // An empty object still sets the field, to a default record; only null or absence leaves it
  // unset.
  EXPECT_EQ(read<Response>(R"({"candidates":[{"groundingMetadata":{}}]})").candidates->at(0).grounding_metadata,
            GroundingMetadata {});
  // Null means unset here and is not stored as a JSON null, although any other kind of value, such
  // as the plain string below, is kept as it came.
  EXPECT_FALSE(read<GroundingMetadata>(R"({"retrievalMetadata":null})").retrieval_metadata);
  EXPECT_EQ(read<GroundingMetadata>(R"({"retrievalMetadata":"text"})").retrieval_metadata, xjson::Value("text"));
  EXPECT_TRUE(read<CitationMetadata>(R"({"citationSources":[]})").citation_sources.empty());
  EXPECT_EQ(read<UsageMetadata>("{}"), UsageMetadata {});
  EXPECT_EQ(read<SafetyRating>("{}"), SafetyRating {});
  // A blocked prompt brings feedback and no candidates, so readers of a reply must not count on a
  // candidate. The empty ratings array is present but empty, not unset.
  auto blocked = read<Response>(R"({"promptFeedback":{"blockReason":"SAFETY","safetyRatings":[],"blockReasonMessage":"m"}})");
  EXPECT_EQ(blocked.prompt_feedback->block_reason, "SAFETY");
  EXPECT_TRUE(blocked.prompt_feedback->safety_ratings->empty());
  EXPECT_FALSE(blocked.candidates);
  // The array form of the chunk: its three members in order.
  EXPECT_EQ(read<Response>(R"([null,null,{"totalTokenCount":3}])").usage_metadata->total_token_count, 3);
  // The total is signed and takes -1, unlike the candidates count, which refuses a negative number
  // in the cases below.
  EXPECT_EQ(read<Response>(R"({"usageMetadata":{"totalTokenCount":-1}})").usage_metadata->total_token_count, -1);
}

TEST(GoogleAIResponse, AMalformedValueAnywhereFailsTheChunk) {
  // The error is a piece of the expected message, not the whole of it.
  struct Case {
    const char* json;
    const char* error;
  };
  // An optional record may be missing, but once present it must be complete: an image needs
  // sourceUri and imageUri, and citationMetadata needs citationSources. One bad element is enough,
  // as in the array whose first chunk {} reads and whose second lacks sourceUri. An index written
  // as 0.0 is refused though its value is whole. Nulls are allowed for optional members but not as
  // array elements.
  const Case cases[] = {
      { R"({"candidates":{}})", "invalid type: map, expected a sequence" },
      { R"({"candidates":[{"index":-1}]})", "invalid value: integer `-1`, expected u64" },
      { R"({"candidates":[{"index":0.0}]})", "invalid type: floating point `0.0`, expected u64" },
      { R"({"candidates":[{"finishReason":"STOP","finishReason":"STOP"}]})", "duplicate field `finishReason`" },
      { R"({"candidates":[{"content":{}}]})", "missing field `role`" },
      { R"({"candidates":[{"groundingMetadata":{"searchEntryPoint":{"x":1}}}]})", "missing field `renderedContent`" },
      { R"({"candidates":[{"groundingMetadata":{"groundingChunks":[null]}}]})", "invalid type: null" },
      { R"({"candidates":[{"groundingMetadata":{"groundingChunks":[{"web":{"title":"t"}}]}}]})", "missing field `uri`" },
      { R"({"candidates":[{"groundingMetadata":{"groundingChunks":[{}, {"image":{}}]}}]})", "missing field `sourceUri`" },
      { R"({"candidates":[{"groundingMetadata":{"groundingChunks":[{"image":{"sourceUri":"s"}}]}}]})", "missing field `imageUri`" },
      { R"({"candidates":[{"groundingMetadata":{"groundingChunks":[{"web":{"uri":"u","title":1}}]}}]})", "invalid type: integer `1`" },
      { R"({"candidates":[{"groundingMetadata":{"groundingSupports":[{"groundingChunkIndices":[-2]}]}}]})", "invalid value: integer `-2`" },
      { R"({"candidates":[{"groundingMetadata":{"groundingSupports":[{"groundingChunkIndices":[1.5]}]}}]})", "invalid type: floating point `1.5`" },
      { R"({"candidates":[{"groundingMetadata":{"groundingSupports":[{"confidenceScores":[],"confidenceScores":[]}]}}]})", "duplicate field `confidenceScores`" },
      { R"({"candidates":[{"urlContextMetadata":{"urlMetadata":[{"urlRetrievalStatus":"s"}]}}]})", "missing field `retrievedUrl`" },
      { R"({"candidates":[{"urlContextMetadata":{"urlMetadata":[{"retrievedUrl":"u"}]}}]})", "missing field `urlRetrievalStatus`" },
      { R"({"candidates":[{"citationMetadata":{}}]})", "missing field `citationSources`" },
      { R"({"candidates":[{"citationMetadata":{"citationSources":null}}]})", "invalid type: null, expected a sequence" },
      { R"({"candidates":[{"safetyRatings":[{"blocked":"true"}]}]})", "invalid type: string \"true\", expected a boolean" },
      { R"({"candidates":[{"safetyRatings":[null]}]})", "invalid type: null" },
      { R"({"usageMetadata":{"candidatesTokenCount":-3}})", "invalid value: integer `-3`, expected u64" },
      { R"({"usageMetadata":{"promptTokenCount":"3"}})", "invalid type: string \"3\", expected u64" },
      { R"({"promptFeedback":{"safetyRatings":{}}})", "invalid type: map, expected a sequence" },
      { R"({} {})", "trailing characters" },
  };
  // A substring match lets one fragment such as "invalid type: null" stand for messages that go on
  // to say what was expected.
  for (const Case& c : cases) EXPECT_THAT(read_error<Response>(c.json), HasSubstr(c.error)) << c.json;
}

// ---------------------------------------------------------------------------
// Error detail

TEST(GoogleAIErrorDetail, ReadsTheDetail) {
  // The body wraps the detail in an "error" member. The details array is not part of the record
  // and is skipped.
  auto body = response_error::deserialize_google_error_body(
      R"({"error":{"code":400,"message":"API key not valid.","status":"INVALID_ARGUMENT","details":[{"@type":"x"}]}})");
  ASSERT_TRUE(body.ok()) << body.error().display();
  EXPECT_EQ(body->error, (response_error::Error { 400, "API key not valid.", "INVALID_ARGUMENT" }));

  // This function takes the detail itself as a parsed value, without the wrapping member. Only the
  // message is required; code and status stay unset.
  auto plain = response_error::deserialize_google_error(xjson::parse(R"({"message":"m"})").value());
  ASSERT_TRUE(plain.ok());
  EXPECT_EQ(*plain, (response_error::Error { std::nullopt, "m", std::nullopt }));

  // In the array form the position gives the meaning: code, message, status. The nulls hold the
  // places of the two optional members.
  auto array = response_error::deserialize_google_error(xjson::parse(R"([null,"m",null])").value());
  ASSERT_TRUE(array.ok());
  EXPECT_EQ(array->message, "m");
}

TEST(GoogleAIErrorDetail, RefusesMalformedDetails) {
  using response_error::Error;
  // The message is the one member without which there is no detail, even if a code is given.
  EXPECT_THAT(read_error<Error>(R"({"code":400})"), HasSubstr("missing field `message`"));
  // A code in quotes is not converted to a number, and one with a fraction is not rounded.
  EXPECT_THAT(read_error<Error>(R"({"code":"400","message":"m"})"), HasSubstr("invalid type: string \"400\""));
  EXPECT_THAT(read_error<Error>(R"({"code":1.5,"message":"m"})"), HasSubstr("invalid type: floating point"));
  EXPECT_THAT(read_error<Error>(R"({"message":"a","message":"b"})"), HasSubstr("duplicate field `message`"));
  // The array form needs exactly three elements, so an optional status must still be given as
  // null: two elements are too few and four too many.
  EXPECT_THAT(read_error<Error>(R"([null,"m"])"), HasSubstr("expected struct Error with 3 elements"));
  EXPECT_THAT(read_error<Error>(R"([null,"m",null,1])"), HasSubstr("invalid length 4"));
  EXPECT_THAT(read_error<Error>(R"("m")"), HasSubstr("invalid type: string \"m\", expected struct Error"));
  // An error body that is not JSON, such as an HTML page, comes back as a failed result, so
  // callers must check it before using the detail.
  EXPECT_FALSE(response_error::deserialize_google_error_body("<html></html>").ok());
}

}  // namespace
}  // namespace ai::provider::google_ai
