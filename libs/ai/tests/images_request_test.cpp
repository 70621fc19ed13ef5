// Image generation requests: what each provider's branch sends (URL,
// headers, whole body byte for byte) and how it reads the answer.

#include <gtest/gtest.h>

#include "ai/provider/image_generation.h"
#include "ai/provider/open_ai/image_model/request.h"
#include "media_test_support.h"
#include "xstd/base64.h"

namespace ai::provider {
namespace {

using namespace media_test;

// Only joined into the expected URLs: the recording client answers from its list, so nothing needs
// to listen at this address.
constexpr const char* kBase = "http://127.0.0.1:9";

// Keeps a second handle on the client that the provider uses, so a test can look at the sent
// requests after the call.
struct Fixture {
  std::shared_ptr<RecordingClient> client;
  Provider provider;
};

// The answers are scripted, and tests that expect no request pass an empty list. The key has a
// default so that most tests can ignore it; passing std::nullopt gives a provider without one.
template <ProviderKind K>
Fixture setup(std::string name, std::vector<Answer> answers, std::optional<std::string> key = std::string("test-key-123456")) {
  auto client = std::make_shared<RecordingClient>(std::move(answers));
  return { client, make_provider<K>(std::move(name), kBase, client, std::move(key)) };
}

ImageGenerationRequest image_request(std::string model, Content content, std::string size = "1024x1024",
                                     std::int64_t n = 1) {
  return { xstd::SharedString(std::move(model)), std::move(content), xstd::SharedString(std::move(size)), n };
}

Content text(std::string t) { return Content(xstd::SharedString(std::move(t))); }

std::string b64(std::string_view bytes) { return xstd::base64::encode(bytes); }

// The refusal uses the provider's display name, "Kling AI" with its space, so the text depends on
// the name given to setup and not on the kind.
TEST(ImageRequests, UnsupportedProvidersFailBeforeSending) {
  auto s = setup<ProviderKind::Anthropic>("Anthropic", {});
  auto result = run(request_image_generation(s.provider, image_request("claude", text("cat"))));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().display(), "Anthropic does not support image request");
  auto k = setup<ProviderKind::KlingAI>("Kling AI", {});
  EXPECT_EQ(run(request_image_generation(k.provider, image_request("x", text("cat")))).error().display(),
            "Kling AI does not support image request");
  // The error alone would not show when the check happens; the empty record shows that it comes
  // before any request.
  EXPECT_TRUE(s.client->sent().empty());
  EXPECT_TRUE(k.client->sent().empty());
}

// The OpenAI case uses gpt-image-2, an id that a later test shows to be refused. Getting the key
// message here means the key is checked before the model id, so swapping those two checks would
// break this case.
TEST(ImageRequests, MissingKeysFailBeforeSending) {
  struct Case {
    Fixture s;
    std::string model;
    std::string text;
  };
  // The wording is not uniform: xAI and Replicate begin in lower case and say "in the settings",
  // and Replicate asks for a token. Each text is compared whole, so a shared message would fail.
  std::vector<Case> cases;
  cases.push_back({ setup<ProviderKind::OpenAI>("OpenAI", {}, std::nullopt), "gpt-image-2",
                    "Provide your OpenAI API key in settings to continue" });
  cases.push_back({ setup<ProviderKind::XAI>("xAI", {}, std::nullopt), "grok-2-image-1212",
                    "provide your xAI API key in the settings to continue" });
  cases.push_back({ setup<ProviderKind::HuggingFace>("Hugging Face", {}, std::nullopt), "a/b",
                    "Provide your Hugging Face API key in settings to continue" });
  cases.push_back({ setup<ProviderKind::Stability>("Stability", {}, std::nullopt), "sd3",
                    "Provide your Stability API key in settings to continue" });
  cases.push_back({ setup<ProviderKind::Replicate>("Replicate", {}, std::nullopt), "a/b",
                    "provide your Replicate API token in the settings to continue" });
  for (auto& c : cases) {
    auto result = run(request_image_generation(c.s.provider, image_request(c.model, text("cat"))));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().display(), c.text);
    EXPECT_TRUE(c.s.client->sent().empty());
  }
}

// Pins the JSON body, with its keys in alphabetical order and the quotes in the prompt escaped.
TEST(ImageRequests, OpenAIGenerationSendsModelNPromptSize) {
  for (std::string size : { "1024x1024", "" }) {
    auto s = setup<ProviderKind::OpenAI>("OpenAI", { { 200, R"({"data":[]})" } });
    auto result = run(request_image_generation(s.provider, image_request("gpt-image-1", text("a \"cat\""), size)));
    ASSERT_TRUE(result) << result.error().display();
    auto sent = s.client->sent().at(0);
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.uri, std::string(kBase) + "/v1/images/generations");
    // Header order is part of the check, and it differs by provider: here Authorization comes
    // first, whereas the other providers tested below start with Content-Type.
    EXPECT_EQ(sent.header_names(), (std::vector<std::string> { "Authorization", "Content-Type" }));
    EXPECT_EQ(sent.header("Authorization"), "Bearer test-key-123456");
    // Index 0 is the Authorization header, as the order checked above shows; it must be marked
    // sensitive.
    EXPECT_TRUE(sent.sensitive.at(0));
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    EXPECT_EQ(sent.body, R"({"model":"gpt-image-1","n":1,"prompt":"a \"cat\"","size":")" + size + R"("})");
    // An answer with no images is a success with no parts, not an error.
    EXPECT_EQ(describe(*result->content), std::vector<std::string> {});
  }
}

TEST(ImageRequests, OpenAIEditSendsAFormOfTheDecodableImages) {
  struct Case {
    std::vector<std::string> images;
    std::vector<std::pair<std::string, std::string>> expected;  // file name, bytes
  };
  // File names use the position in the request, not a count of the images sent: when the first
  // image can't be decoded, the second still goes out as 1.png. If none can be decoded, the form
  // is still posted to the edits path with just model and prompt.
  const std::vector<Case> cases = {
    { { b64("first"), b64("second") }, { { "0.png", "first" }, { "1.png", "second" } } },
    { { "not base64!", b64("second") }, { { "1.png", "second" } } },
    { { "%%%" }, {} },
  };
  for (const Case& c : cases) {
    auto s = setup<ProviderKind::OpenAI>("OpenAI", { { 200, R"({"data":[{"b64_json":"AAAA"}]})" } });
    // The text part is the prompt; having image parts beside it is what moves this model from the
    // generations path to the edits path.
    std::vector<Part> list { text_part("make it blue") };
    for (const auto& image : c.images) list.push_back(base64_part(image));
    auto result = run(request_image_generation(s.provider, image_request("gpt-image-1", parts(list))));
    ASSERT_TRUE(result) << result.error().display();
    auto sent = s.client->sent().at(0);
    EXPECT_EQ(sent.uri, std::string(kBase) + "/v1/images/edits");
    std::string content_type = sent.header("Content-Type");
    const std::string prefix = "multipart/form-data; boundary=";
    // rfind with a start of 0 can match only at the very beginning, so this tests for a prefix. It
    // is an ASSERT because the boundary is cut out by the prefix's length.
    ASSERT_EQ(content_type.rfind(prefix, 0), 0u) << content_type;
    std::string boundary = content_type.substr(prefix.size());
    // The boundary changes per request, so only its shape is checked: 36 characters with a '4' at
    // index 14, as in the text form of a version 4 UUID.
    EXPECT_EQ(boundary.size(), 36u);
    EXPECT_EQ(boundary[14], '4');
    // The expected body is built around the boundary just read from the header, which also proves
    // that header and body use the same one.
    std::string expected = "--" + boundary +
                           "\r\nContent-Disposition: form-data; name=\"model\"\r\nContent-Type: "
                           "text/plain;charset=UTF-8\r\n\r\ngpt-image-1\r\n" +
                           "--" + boundary +
                           "\r\nContent-Disposition: form-data; name=\"prompt\"\r\nContent-Type: "
                           "text/plain;charset=UTF-8\r\n\r\nmake it blue\r\n";
    for (const auto& [name, bytes] : c.expected)
      expected += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"image\"; filename=\"" + name +
                  "\"\r\nContent-Type: image/png\r\n\r\n" + bytes + "\r\n";
    // The closing delimiter is followed by a line break here, unlike in the Stability body further
    // down.
    expected += "--" + boundary + "--\r\n";
    EXPECT_EQ(sent.body, expected);
  }
}

// Unlike the GPT image model, this one stays on the generations path when images are given, and
// the body shows no trace of them.
TEST(ImageRequests, DallEIgnoresInputImagesAndAnswersWithUrls) {
  auto s = setup<ProviderKind::OpenAI>(
      "OpenAI", { { 200, R"({"created":1,"data":[{"url":"https://x/1.png","revised_prompt":"a red cat"},{"url":"https://x/2.png"}]})" } });
  auto result = run(request_image_generation(s.provider, image_request("dall-e-3", parts({ text_part("cat"), base64_part(b64("i")) }))));
  ASSERT_TRUE(result) << result.error().display();
  EXPECT_EQ(s.client->sent().at(0).uri, std::string(kBase) + "/v1/images/generations");
  EXPECT_EQ(s.client->sent().at(0).body, R"({"model":"dall-e-3","n":1,"prompt":"cat","size":"1024x1024"})");
  // The revised prompt becomes a text part ahead of the URLs. The second entry has none and adds
  // only its URL.
  EXPECT_EQ(describe(*result->content), (std::vector<std::string> { "T:a red cat", "R:https://x/1.png", "R:https://x/2.png" }));
  EXPECT_FALSE(result->token_count);
  EXPECT_FALSE(result->provider_message_id);
}

TEST(ImageRequests, GptImageAnswerGivesTextThenBase64Parts) {
  // The usage object has just a total, so its other counts must be optional for this answer to be
  // read.
  auto s = setup<ProviderKind::OpenAI>(
      "OpenAI", { { 200, R"({"data":[{"b64_json":"QUFB","revised_prompt":"better"},{"b64_json":"QkJC"}],"usage":{"total_tokens":3}})" } });
  auto result = run(request_image_generation(s.provider, image_request("gpt-image-1", text("cat"))));
  ASSERT_TRUE(result) << result.error().display();
  // The base64 text is passed on unchanged, not decoded at this stage.
  EXPECT_EQ(describe(*result->content), (std::vector<std::string> { "T:better", "B64:QUFB", "B64:QkJC" }));
}

// An unknown id fails while the request is being built, so neither client records anything.
TEST(ImageRequests, ModelIdsOutsideTheTablesAreRefused) {
  auto o = setup<ProviderKind::OpenAI>("OpenAI", {});
  auto open_ai = run(request_image_generation(o.provider, image_request("gpt-image-2", text("cat"))));
  EXPECT_EQ(open_ai.error().display(), "model id should be valid");
  auto x = setup<ProviderKind::XAI>("xAI", {});
  auto x_ai = run(request_image_generation(x.provider, image_request("grok-9", text("cat"))));
  // For xAI the model error is wrapped in another one: display gives only the outer text, and
  // display_chain joins both with a colon. OpenAI reports the inner text directly.
  EXPECT_EQ(x_ai.error().display(), "api request should be valid");
  EXPECT_EQ(x_ai.error().display_chain(), "api request should be valid: model id should be valid");
  EXPECT_TRUE(o.client->sent().empty());
  EXPECT_TRUE(x.client->sent().empty());
}

// A size other than the usual default is given so that it would be noticed if it slipped into the
// body; the count of 2 must still be sent.
TEST(ImageRequests, XAINeverSendsSize) {
  auto s = setup<ProviderKind::XAI>("xAI", { { 200, R"({"data":[{"url":"https://x.ai/i.jpg"}]})" } });
  auto result = run(request_image_generation(s.provider, image_request("grok-2-image-1212", text("cat"), "512x512", 2)));
  ASSERT_TRUE(result) << result.error().display();
  auto sent = s.client->sent().at(0);
  EXPECT_EQ(sent.uri, std::string(kBase) + "/v1/images/generations");
  EXPECT_EQ(sent.header_names(), (std::vector<std::string> { "Content-Type", "Authorization" }));
  EXPECT_EQ(sent.body, R"({"model":"grok-2-image-1212","n":2,"prompt":"cat"})");
  EXPECT_EQ(describe(*result->content), (std::vector<std::string> { "R:https://x.ai/i.jpg" }));
}

TEST(ImageRequests, HuggingFacePostsInputsAndKeepsTheBodyBytes) {
  // The explicit length of 8 covers the byte 0x89 and the seven characters "PNG raw". A lone 0x89
  // is not valid UTF-8, so any treatment of the body as text would be likely to damage it.
  auto s = setup<ProviderKind::HuggingFace>("Hugging Face", { { 200, std::string("\x89PNG raw", 8) } });
  auto result = run(request_image_generation(s.provider, image_request("black-forest-labs/FLUX.1-dev", parts({ text_part("a"), text_part("b") }))));
  ASSERT_TRUE(result) << result.error().display();
  auto sent = s.client->sent().at(0);
  // The slash in the model id stays a path separator and is not percent-encoded.
  EXPECT_EQ(sent.uri, std::string(kBase) + "/hf-inference/models/black-forest-labs/FLUX.1-dev");
  EXPECT_EQ(sent.header_names(), (std::vector<std::string> { "Content-Type", "Authorization" }));
  // The two text parts are joined by a blank line, which JSON writes as `\n\n`.
  EXPECT_EQ(sent.body, R"({"inputs":"a\n\nb"})");
  // The length of 14 is the six characters of "BYTES:" plus the eight bytes of the body.
  EXPECT_EQ(describe(*result->content), (std::vector<std::string> { std::string("BYTES:\x89PNG raw", 14) }));
}

// The boundary is a constant, so the whole body can be written out here. The line break inside the
// prompt is sent as it is, as a bare `\n`, while the form's own lines end in `\r\n`.
TEST(ImageRequests, StabilityWritesItsFixedBoundaryBody) {
  auto s = setup<ProviderKind::Stability>("Stability", { { 200, "JPEGDATA" } });
  auto result = run(request_image_generation(s.provider, image_request("sd3/large", text("a lake\nat dawn"))));
  ASSERT_TRUE(result) << result.error().display();
  auto sent = s.client->sent().at(0);
  EXPECT_EQ(sent.uri, std::string(kBase) + "/generate/sd3/large");
  EXPECT_EQ(sent.header_names(), (std::vector<std::string> { "Content-Type", "Accept", "Authorization" }));
  EXPECT_EQ(sent.header("Content-Type"), "multipart/form-data; boundary=boundary");
  EXPECT_EQ(sent.header("Accept"), "image/*");
  EXPECT_EQ(sent.body, "--boundary\r\nContent-Disposition: form-data; name=\"prompt\"\r\n\r\na lake\nat dawn\r\n--boundary--");
  EXPECT_EQ(describe(*result->content), (std::vector<std::string> { "BYTES:JPEGDATA" }));
}

// Four branches get the same error body and must all reduce it to error.message. Replicate is
// tested separately, since its errors come in other shapes.
TEST(ImageRequests, FailureStatusGivesTheProvidersMessageForEveryBranch) {
  const std::string body = R"({"error":{"message":"Your request was rejected","type":"invalid_request_error"}})";
  auto o = setup<ProviderKind::OpenAI>("OpenAI", { { 400, body } });
  auto x = setup<ProviderKind::XAI>("xAI", { { 400, body } });
  auto h = setup<ProviderKind::HuggingFace>("Hugging Face", { { 400, body } });
  auto st = setup<ProviderKind::Stability>("Stability", { { 400, body } });
  EXPECT_EQ(run(request_image_generation(o.provider, image_request("gpt-image-1", text("c")))).error().display(), "Your request was rejected");
  EXPECT_EQ(run(request_image_generation(x.provider, image_request("grok-imagine-image", text("c")))).error().display(), "Your request was rejected");
  EXPECT_EQ(run(request_image_generation(h.provider, image_request("a/b", text("c")))).error().display(), "Your request was rejected");
  EXPECT_EQ(run(request_image_generation(st.provider, image_request("sd3", text("c")))).error().display(), "Your request was rejected");
  // When the body is not JSON there is no message to take out, so the status code and its reason
  // phrase are used in its place.
  auto html = setup<ProviderKind::OpenAI>("OpenAI", { { 502, "<html>bad gateway</html>" } });
  EXPECT_EQ(run(request_image_generation(html.provider, image_request("gpt-image-1", text("c")))).error().display(), "502 Bad Gateway");
}

// These all arrive with status 200, so the failure must come from reading the body. The second one
// has a URL where this model's entries need base64 data.
TEST(ImageRequests, UnreadableAnswersFail) {
  const std::vector<std::string> bodies = { R"({"created":1})", R"({"data":[{"url":"u"}]})", "not json",
                                            R"({"data":[],"output_format":"gif"})" };
  for (const auto& body : bodies) {
    auto s = setup<ProviderKind::OpenAI>("OpenAI", { { 200, body } });
    EXPECT_FALSE(run(request_image_generation(s.provider, image_request("gpt-image-1", text("c"))))) << body;
  }
}

// The text after the first colon in the model id is the version: "owner/name:ver:sion" gives
// "ver:sion", goes to the general predictions path and carries the version in the body. Without a
// colon the id becomes part of the path. A count of 1 is left out, while 4 is sent as
// `"num_outputs":4`.
TEST(ReplicateImages, PredictionRequestsByModelId) {
  struct Case {
    std::string model;
    std::string size;
    std::int64_t n;
    std::string path;
    std::string body;
  };
  const std::vector<Case> cases = {
    { "black-forest-labs/flux-1.1-pro", "", 1, "/models/black-forest-labs/flux-1.1-pro/predictions",
      R"({"input":{"prompt":"cat"}})" },
    { "owner/name:ver:sion", "1024x1024", 4, "/predictions",
      R"({"input":{"prompt":"cat","size":"1024x1024","num_outputs":4},"version":"ver:sion"})" },
    { "owner/name:", "", 2, "/predictions", R"({"input":{"prompt":"cat","num_outputs":2},"version":""})" },
  };
  for (const Case& c : cases) {
    // The output is a single string instead of a list, which must still give one URL part.
    auto s = setup<ProviderKind::Replicate>("Replicate", { { 201, R"({"id":"p1","status":"succeeded","output":"https://r/1.webp"})" } });
    auto result = run(request_image_generation(s.provider, image_request(c.model, text("cat"), c.size, c.n)));
    ASSERT_TRUE(result) << result.error().display();
    auto sent = s.client->sent().at(0);
    EXPECT_EQ(sent.uri, std::string(kBase) + c.path);
    EXPECT_EQ(sent.header_names(), (std::vector<std::string> { "Content-Type", "Authorization", "Prefer" }));
    EXPECT_EQ(sent.header("Prefer"), "wait");
    EXPECT_EQ(sent.body, c.body);
    EXPECT_EQ(describe(*result->content), (std::vector<std::string> { "R:https://r/1.webp" }));
  }
}

TEST(ReplicateImages, AnswersByStatus) {
  struct Case {
    Answer answer;
    std::vector<std::string> parts;
    // An empty text means the call must succeed, "*" accepts whatever error comes back, and
    // anything else must match exactly.
    std::string error;
  };
  // Only "failed" turns a readable prediction into an error; one that is still processing or was
  // canceled succeeds with no parts. A failure without a reason gets a general one after the same
  // prefix. The two "*" cases can't be read: "cancelled" is not a known spelling, and an output
  // list may not hold a number.
  const std::vector<Case> cases = {
    { { 200, R"({"id":"p","status":"succeeded","output":["https://r/a.png","https://r/b.png"]})" }, { "R:https://r/a.png", "R:https://r/b.png" }, "" },
    { { 200, R"({"id":"p","status":"processing"})" }, {}, "" },
    { { 200, R"({"id":"p","status":"canceled","output":null})" }, {}, "" },
    { { 200, R"({"id":"p","status":"failed","error":"NSFW content detected"})" }, {}, "Replicate image generation failed: NSFW content detected" },
    { { 200, R"({"id":"p","status":"failed"})" }, {}, "Replicate image generation failed: image generation failed" },
    { { 422, R"({"detail":"Invalid version or not permitted"})" }, {}, "Invalid version or not permitted" },
    { { 200, R"({"id":"p","status":"cancelled"})" }, {}, "*" },
    { { 200, R"({"id":"p","status":"succeeded","output":[1]})" }, {}, "*" },
  };
  for (const Case& c : cases) {
    auto s = setup<ProviderKind::Replicate>("Replicate", { c.answer });
    auto result = run(request_image_generation(s.provider, image_request("a/b", text("cat"))));
    // Parts are compared only on success; for the failure cases that list is left empty and is not
    // looked at.
    if (c.error.empty()) {
      ASSERT_TRUE(result) << c.answer.body << ": " << result.error().display();
      EXPECT_EQ(describe(*result->content), c.parts) << c.answer.body;
    } else {
      ASSERT_FALSE(result) << c.answer.body;
      if (c.error != "*") {
        EXPECT_EQ(result.error().display(), c.error);
      }
    }
  }
}

}  // namespace
}  // namespace ai::provider
