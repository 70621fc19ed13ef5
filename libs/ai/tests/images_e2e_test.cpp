// Image generation end to end: each provider's flow against a real HTTP
// server on 127.0.0.1, through the real client, then stored; the stored
// files are byte-identical to what the server sent.

#include <gtest/gtest.h>

#include <mutex>

#include "ai/provider/image_generation.h"
#include "ai/provider/stored_content.h"
#include "media_test_support.h"
#include "testing/media_server.h"
#include "testing/raw_http_server.h"
#include "testing/temp_dir.h"
#include "xstd/base64.h"

namespace ai::provider {
namespace images_e2e_test {

using namespace media_test;
using testing_support::jpeg_bytes;
using testing_support::MediaServer;
using testing_support::png_bytes;
using testing_support::Reply;
using testing_support::TempDir;

// The provider kind is a template argument, so it must be known where the call is written; the
// name is only a run-time label. Requests go to the test server because its base URL replaces the
// provider's own.
template <ProviderKind K>
Provider provider_at(const MediaServer& server, std::string name) {
  return make_provider<K>(std::move(name), server.base_url(), real_client());
}

// Size and count are the same for every test here, which is where the "1024x1024" and the `"n":1`
// in the expected bodies come from.
ImageGenerationRequest request(std::string model, Content content) {
  return { xstd::SharedString(std::move(model)), std::move(content), "1024x1024", 1 };
}

// Generates, stores, and gives the stored files' bytes in order.
std::vector<std::string> generate_and_store(const Provider& provider, ImageGenerationRequest req, const TempDir& dir) {
  auto generated = run(request_image_generation(provider, std::move(req)));
  // A failure is recorded and an empty list returned, so the caller's comparison normally fails
  // too; the message added here gives the real cause.
  if (!generated) {
    ADD_FAILURE() << generated.error().display();
    return {};
  }
  ImageGenerationResponse response = std::move(generated).value();
  // Storing goes through the provider's own client, which also fetches images that were answered
  // as URLs. The parts are read from the same response object afterwards, so this call has to come
  // before the loop.
  auto stored = run(compute_response_content(response, provider.http_client(), dir / "files"));
  if (!stored) {
    ADD_FAILURE() << stored.error().display();
    return {};
  }
  std::vector<std::string> out;
  for (const Part& part : *response.content->parts()) {
    // Only file and text parts are collected. An image left as a URL or as base64 would be
    // skipped, make the list too short and so fail the comparison.
    if (const auto* file = std::get_if<FilePart>(&part)) {
      EXPECT_EQ(std::filesystem::path(file->file.path.view()).parent_path(), dir / "files");
      out.push_back(read_file(std::string(file->file.path.view())));
    } else if (const auto* text = std::get_if<TextPart>(&part)) {
      // The "T:" prefix keeps a text part from passing for the bytes of a file.
      out.push_back("T:" + text->text.into_string());
    }
  }
  return out;
}

TEST(ImagesEndToEnd, OpenAIGptImageGeneration) {
  TempDir dir;
  MediaServer server;
  // The filler alone is 70,000 bytes, which base64 turns into 93,336 characters, so the answer is
  // far larger than those in the other tests.
  std::string image = png_bytes(std::string(70000, 'p'));
  server.answer("POST", "/v1/images/generations",
                Reply::json(R"({"created":1,"data":[{"b64_json":")" + xstd::base64::encode(image) + R"(","revised_prompt":"a tabby"}]})"));
  auto stored = generate_and_store(provider_at<ProviderKind::OpenAI>(server, "OpenAI"), request("gpt-image-1", Content(xstd::SharedString("a cat"))), dir);
  // The revised prompt comes before the image, although it follows the image data in the JSON.
  EXPECT_EQ(stored, (std::vector<std::string> { "T:a tabby", image }));
  auto served = server.requests_to("POST", "/v1/images/generations").at(0);
  EXPECT_EQ(served.body, R"({"model":"gpt-image-1","n":1,"prompt":"a cat","size":"1024x1024"})");
  EXPECT_EQ(served.header("Authorization"), std::optional<std::string>("Bearer test-key-123456"));
}

TEST(ImagesEndToEnd, OpenAIEditSendsTheImagesAsFormParts) {
  TempDir dir;
  MediaServer server;
  std::string input = png_bytes("input"), output = png_bytes("output");
  server.answer("POST", "/v1/images/edits", Reply::json(R"({"data":[{"b64_json":")" + xstd::base64::encode(output) + R"("}]})"));
  auto stored = generate_and_store(provider_at<ProviderKind::OpenAI>(server, "OpenAI"),
                                   request("gpt-image-1", parts({ text_part("blue"), base64_part(xstd::base64::encode(input)) })), dir);
  EXPECT_EQ(stored, std::vector<std::string> { output });
  auto served = server.requests_to("POST", "/v1/images/edits").at(0);
  // Each form part is flattened to name|file name|type|content and the list is sorted, so this
  // test doesn't depend on part order. Exactly three parts are expected: n and size are not in the
  // edit form.
  std::vector<std::string> form;
  for (const auto& part : served.form) form.push_back(part.name + "|" + part.file_name + "|" + part.content_type + "|" + part.content);
  std::sort(form.begin(), form.end());
  EXPECT_EQ(form, (std::vector<std::string> { "image|0.png|image/png|" + input, "model||text/plain;charset=UTF-8|gpt-image-1",
                                              "prompt||text/plain;charset=UTF-8|blue" }));
}

TEST(ImagesEndToEnd, DallEAndXAIUrlsAreDownloaded) {
  TempDir dir;
  MediaServer server;
  std::string dalle = png_bytes("dalle"), grok = jpeg_bytes("grok");
  server.serve_bytes("/files/dalle.png", dalle, "image/png");
  server.serve_bytes("/files/grok.jpg", grok, "image/jpeg");
  // Both providers post to the same path, so a single handler serves them and tells them apart by
  // the model name in the body. It captures the server by reference to build download URLs with
  // the port in use.
  server.answer("POST", "/v1/images/generations", [&server](const testing_support::ServedRequest& r) {
    bool x_ai = r.body.find("grok") != std::string::npos;
    return Reply::json(R"({"created":1,"data":[{"url":")" + server.url(x_ai ? "/files/grok.jpg" : "/files/dalle.png") + R"("}]})");
  });
  EXPECT_EQ(generate_and_store(provider_at<ProviderKind::OpenAI>(server, "OpenAI"), request("dall-e-3", Content(xstd::SharedString("c"))), dir),
            std::vector<std::string> { dalle });
  EXPECT_EQ(generate_and_store(provider_at<ProviderKind::XAI>(server, "xAI"), request("grok-2-image-1212", Content(xstd::SharedString("c"))), dir),
            std::vector<std::string> { grok });
}

TEST(ImagesEndToEnd, HuggingFaceBodyIsStored) {
  TempDir dir;
  MediaServer server;
  std::string hf = jpeg_bytes("hf");
  // The handler keeps its own copy of the bytes, so it doesn't depend on the local variable, which
  // is destroyed before the server at the end of the test.
  server.answer("POST", "/hf-inference/models/owner/model", [hf](const testing_support::ServedRequest&) {
    Reply reply;
    reply.body = hf;
    reply.content_type = "image/jpeg";
    return reply;
  });
  EXPECT_EQ(generate_and_store(provider_at<ProviderKind::HuggingFace>(server, "Hugging Face"), request("owner/model", Content(xstd::SharedString("fox"))), dir),
            std::vector<std::string> { hf });
  // Only the prompt is sent; the size and count of the request have no counterpart in this body.
  EXPECT_EQ(server.requests_to("POST", "/hf-inference/models/owner/model").at(0).body, R"({"inputs":"fox"})");
}

// The Stability form ends without a line break after its closing delimiter,
// which the test HTTP server's form parser refuses; a raw server takes the
// body as it comes and answers the image.
TEST(ImagesEndToEnd, StabilityBodyIsSentAsWrittenAndItsAnswerStored) {
  TempDir dir;
  std::string sd = png_bytes("sd");
  // The handler writes the received request while the test body reads it later, possibly on
  // another thread, so both sides take this lock. Mutex and request are declared before the server
  // and so outlive it.
  std::mutex mutex;
  testing_support::ServedRequest received;
  testing_support::RawHttpServer server([&](testing_support::RawConnection& c) {
    {
      // The lock covers just the copy and is released before the answer is written, so the socket
      // work is not done while holding it.
      std::lock_guard lock(mutex);
      received = c.request();
    }
    // The length is counted from the image itself, since the body may hold any byte and has no end
    // marker.
    c.write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " + std::to_string(sd.size()) +
            "\r\nConnection: close\r\n\r\n" + sd);
    c.close();
  });
  auto provider = make_provider<ProviderKind::Stability>("Stability", server.url(""), real_client());
  EXPECT_EQ(generate_and_store(provider, request("sd3", Content(xstd::SharedString("fox"))), dir), std::vector<std::string> { sd });
  std::lock_guard lock(mutex);
  // The model id becomes the last part of the path.
  EXPECT_EQ(received.path, "/generate/sd3");
  EXPECT_EQ(received.header("Accept"), std::optional<std::string>("image/*"));
  EXPECT_EQ(received.body, "--boundary\r\nContent-Disposition: form-data; name=\"prompt\"\r\n\r\nfox\r\n--boundary--");
}

TEST(ImagesEndToEnd, ReplicateOutputUrlsAreDownloadedInOrder) {
  TempDir dir;
  MediaServer server;
  std::string one = png_bytes("one"), two = jpeg_bytes("two");
  server.serve_bytes("/out/1.png", one, "image/png");
  server.serve_bytes("/out/2.jpg", two, "image/jpeg");
  // A model id without a version puts the model in the path; ids with a version use another path,
  // which the request tests cover. The answer has status 201, so success is not limited to 200.
  server.answer("POST", "/models/black-forest-labs/flux-schnell/predictions",
                Reply::json(R"({"id":"p1","status":"succeeded","output":[")" + server.url("/out/1.png") + R"(",")" +
                            server.url("/out/2.jpg") + R"("]})", 201));
  // The two files have different bytes and formats, so swapped or repeated downloads would be
  // noticed.
  EXPECT_EQ(generate_and_store(provider_at<ProviderKind::Replicate>(server, "Replicate"),
                               request("black-forest-labs/flux-schnell", Content(xstd::SharedString("owl"))), dir),
            (std::vector<std::string> { one, two }));
  auto served = server.requests_to("POST", "/models/black-forest-labs/flux-schnell/predictions").at(0);
  EXPECT_EQ(served.header("Prefer"), std::optional<std::string>("wait"));
  // The count is 1 here and does not appear in the input; a larger one is sent as num_outputs.
  EXPECT_EQ(served.body, R"({"input":{"prompt":"owl","size":"1024x1024"}})");
}

// A 400 must end the flow with the text from error.message alone, without the status or the JSON
// around it. Nothing is stored, so no directory is needed.
TEST(ImagesEndToEnd, ProviderErrorsComeBackAsTheirMessage) {
  MediaServer server;
  server.answer("POST", "/v1/images/generations", Reply::json(R"({"error":{"message":"Billing hard limit has been reached"}})", 400));
  auto result = run(request_image_generation(provider_at<ProviderKind::OpenAI>(server, "OpenAI"), request("gpt-image-1", Content(xstd::SharedString("c")))));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().display(), "Billing hard limit has been reached");
}

}  // namespace images_e2e_test
}  // namespace ai::provider
