// Kling AI videos: the request records, the endpoint and model name of a
// model id, the creation request and its answers.

#include <gtest/gtest.h>

#include "ai/provider/kling_ai/auth.h"
#include "ai/provider/kling_ai/video_model/request.h"
#include "ai/provider/kling_ai/video_model/response.h"
#include "ai/provider/video_generation.h"
#include "media_test_support.h"
#include "xlog/xlog.h"
#include "xstd/base64.h"

namespace ai::provider {
namespace kling_video_test {

using namespace media_test;
using namespace kling_ai::video_model;

// Given to the provider as its base URL and expected at the front of each recorded URI.
constexpr const char* kBase = "http://127.0.0.1:9";
// The part after the colon is the signing secret. BearerIsAFreshSignedToken repeats it literally,
// so the two must change together.
constexpr const char* kCredential = "AKtest123:SKsecret456";

TEST(KlingRecords, WrittenFields) {
  TextToVideoRequest bare;
  bare.model_name = "kling-v1";
  // Optional fields that are unset are left out of the JSON, not written as null.
  EXPECT_EQ(xjson::to_json(KlingVideoRequest(bare)), R"({"model_name":"kling-v1"})");

  CameraControl camera;
  camera.type = KlingCameraType::ForwardUp;
  EXPECT_EQ(xjson::to_json(camera), R"({"type":"forward_up"})");
  CameraControlConfig zoom;
  zoom.zoom = 0.5;
  EXPECT_EQ(xjson::to_json(zoom), R"({"zoom":0.5})");
  EXPECT_EQ(xjson::to_json(CameraControlConfig {}), "{}");

  MotionControlRequest motion;
  motion.model_name = "kling-v2-6";
  motion.video_url = "https://v/m.mp4";
  // Only two fields were set, yet character_orientation and mode appear: this record always
  // carries them, with "image" and "std" as defaults.
  EXPECT_EQ(xjson::to_json(motion),
            R"({"model_name":"kling-v2-6","video_url":"https://v/m.mp4","character_orientation":"image","mode":"std"})");

  TextToVideoRequest full;
  full.model_name = "m";
  // A list that is set but empty is written as [], unlike an unset one, which is omitted.
  full.multi_prompt = std::vector<ShotPrompt> {};
  full.mode = KlingMode::Pro;
  full.sound = KlingSound::Off;
  // The output follows the record's own field order, not the order of assignment: multi_prompt was
  // set before mode but comes last.
  EXPECT_EQ(xjson::to_json(full), R"({"model_name":"m","mode":"pro","sound":"off","multi_prompt":[]})");

  ImageToVideoRequest image;
  image.model_name = "m";
  // Coordinates are floating point, so 1 is written as 1.0, while the element id below stays the
  // integer 7.
  image.dynamic_masks = std::vector<DynamicMask> { { "mask", { { 1, 2.5 } } } };
  image.element_list = std::vector<ElementRef> { { 7 } };
  EXPECT_EQ(xjson::to_json(image),
            R"({"model_name":"m","dynamic_masks":[{"mask":"mask","trajectories":[{"x":1.0,"y":2.5}]}],"element_list":[{"element_id":7}]})");
  // The JSON does not tell which kind of request is held, but the debug text does. rfind with
  // position 0 tests for a prefix only.
  EXPECT_EQ(xjson::to_debug(KlingVideoRequest(bare)).rfind("TextToVideo(TextToVideoRequest { model_name: ", 0), 0u);
}

TEST(KlingRecords, EndpointsAndModelNames) {
  struct Case {
    std::string id;
    KlingVideoKind kind;
    std::string path, name;
  };
  // The ending of the id picks the kind and is removed, then the version is rewritten:
  // "kling-v2.5-turbo-t2v" becomes "kling-v2-5-turbo", and "kling-v3.0-i2v" becomes "kling-v3"
  // because a ".0" is dropped. An id without a known ending, such as "kling-v1", is text to video.
  const std::vector<Case> cases = {
    { "kling-v2.6-t2v", KlingVideoKind::TextToVideo, "/v1/videos/text2video", "kling-v2-6" },
    { "kling-v3.0-i2v", KlingVideoKind::ImageToVideo, "/v1/videos/image2video", "kling-v3" },
    { "kling-v2.5-turbo-t2v", KlingVideoKind::TextToVideo, "/v1/videos/text2video", "kling-v2-5-turbo" },
    { "kling-v2-master-i2v", KlingVideoKind::ImageToVideo, "/v1/videos/image2video", "kling-v2-master" },
    { "kling-v2.1-master-i2v", KlingVideoKind::ImageToVideo, "/v1/videos/image2video", "kling-v2-1-master" },
    { "kling-v1-t2v", KlingVideoKind::TextToVideo, "/v1/videos/text2video", "kling-v1" },
    { "kling-v1", KlingVideoKind::TextToVideo, "/v1/videos/text2video", "kling-v1" },
    { "kling-v2.6-motion-control", KlingVideoKind::MotionControl, "/v1/videos/motion-control", "kling-v2-6" },
  };
  for (const Case& c : cases) {
    auto e = kling_endpoint(c.id);
    EXPECT_EQ(e.kind, c.kind) << c.id;
    EXPECT_EQ(e.path, c.path) << c.id;
    EXPECT_EQ(e.model_name, c.name) << c.id;
  }
}

TEST(KlingRecords, CreateTaskAnswers) {
  auto full = xjson::from_str<CreateTaskResponse>(
      R"({"code":0,"message":"SUCCEED","request_id":"r1","data":{"task_id":"t1","task_status":"submitted","created_at":1,"updated_at":2}})");
  ASSERT_TRUE(full) << full.error().display();
  EXPECT_EQ(full->data->task_id, std::optional<std::string>("t1"));
  EXPECT_EQ(full->data->task_status, TaskStatus::Submitted);
  EXPECT_FALSE(full->data->task_info);
  EXPECT_EQ(full->data->updated_at, 2);
  // Here data holds nothing but task_info and still parses, so the id, status and times are
  // optional.
  auto info = xjson::from_str<CreateTaskResponse>(R"({"code":0,"message":"","data":{"task_info":{"external_task_id":"e"}}})");
  EXPECT_EQ(info->data->task_info->external_task_id, std::optional<std::string>("e"));
  EXPECT_TRUE(xjson::from_str<CreateTaskResponse>(R"({"code":0,"message":"","data":null})"));
  struct Bad {
    std::string json, error;
  };
  // The fields code and message are required. Status names must match exactly: "succeeded" and
  // "SUBMITTED" are refused, as the accepted spellings are "succeed" and lower-case "submitted".
  // Times must be numbers, not quoted text.
  for (const Bad& b : std::vector<Bad> {
           { R"({"code":0})", "missing field `message`" },
           { R"({"message":""})", "missing field `code`" },
           { R"({"code":0,"message":"","data":{"task_id":"t","task_status":"succeeded"}})", "unknown variant" },
           { R"({"code":0,"message":"","data":{"task_status":"SUBMITTED"}})", "unknown variant" },
           { R"({"code":0,"message":"","data":{"created_at":"1"}})", "invalid type" },
       }) {
    auto read = xjson::from_str<CreateTaskResponse>(b.json);
    ASSERT_FALSE(read) << b.json;
    // Only a fragment is searched for, so the rest of the parser's message may vary.
    EXPECT_NE(read.error().display().find(b.error), std::string::npos) << read.error().display();
  }
}

// Returns the client next to the provider that shares it, so a test can inspect the requests after
// the call. An empty answer list suits tests in which nothing may be sent.
std::pair<std::shared_ptr<RecordingClient>, Provider> kling(std::vector<Answer> answers,
                                                           std::optional<std::string> key = std::string(kCredential)) {
  auto client = std::make_shared<RecordingClient>(std::move(answers));
  return { client, make_provider<ProviderKind::KlingAI>("Kling AI", kBase, client, std::move(key)) };
}

VideoGenerationRequest video(std::string model, Content content, std::optional<std::string> seconds = std::nullopt,
                             std::optional<std::string> size = std::nullopt) {
  VideoGenerationRequest r { xstd::SharedString(std::move(model)), std::move(content), std::nullopt, std::nullopt };
  // seconds and size are set only when given, so a missing value reaches the request builder as
  // absent and not as an empty string.
  if (seconds) r.seconds = xstd::SharedString(std::move(*seconds));
  if (size) r.size = xstd::SharedString(std::move(*size));
  return r;
}

constexpr const char* kSubmitted = R"({"code":0,"message":"SUCCEED","request_id":"r","data":{"task_id":"task-9","task_status":"submitted"}})";

TEST(KlingRequests, BodiesByModel) {
  struct Case {
    std::string model;
    Content content;
    std::optional<std::string> seconds, size;
    std::string path, body;
  };
  // The rows show what each kind leaves out. Image to video drops the size, so neither "16:9" nor
  // "1:1" appears in its body, while text to video sends it as aspect_ratio. An empty prompt is
  // omitted. A remote image part becomes the image field, and the seconds stay a string.
  const std::vector<Case> cases = {
    { "kling-v2.1-master-i2v", Content(xstd::SharedString("dance")), std::nullopt, "16:9", "/v1/videos/image2video",
      R"({"model_name":"kling-v2-1-master","prompt":"dance"})" },
    { "kling-v3.0-t2v", Content(xstd::SharedString("")), std::nullopt, std::nullopt, "/v1/videos/text2video",
      R"({"model_name":"kling-v3"})" },
    { "kling-v1", Content(xstd::SharedString("sea")), "5", "16:9", "/v1/videos/text2video",
      R"({"model_name":"kling-v1","prompt":"sea","duration":"5","aspect_ratio":"16:9"})" },
    { "kling-v2.6-i2v", parts({ text_part("move"), remote_part("https://i/start.png") }), "10", "1:1", "/v1/videos/image2video",
      R"({"model_name":"kling-v2-6","prompt":"move","image":"https://i/start.png","duration":"10"})" },
  };
  for (const Case& c : cases) {
    // Each case gets its own client, so the first recorded request is the one this case sent.
    auto [client, provider] = kling({ { 200, kSubmitted } });
    auto task = run(request_video_generation(provider, video(c.model, c.content, c.seconds, c.size)));
    ASSERT_TRUE(task) << task.error().display();
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(*task, (VideoTask { "task-9", std::nullopt, AsyncStatus::awaiting() }));
    auto sent = client->sent().at(0);
    EXPECT_EQ(sent.uri, std::string(kBase) + c.path);
    // The order of headers counts here, and the sensitivity check in the next test relies on
    // Authorization being at index 1.
    EXPECT_EQ(sent.header_names(), (std::vector<std::string> { "Content-Type", "Authorization" }));
    EXPECT_EQ(sent.body, c.body);
  }
}

TEST(KlingRequests, BearerIsAFreshSignedToken) {
  auto [client, provider] = kling({ { 200, kSubmitted } });
  // The capture has to exist before the request runs, or the log lines to be examined would be
  // missed.
  xlog::ScopedCapture capture;
  ASSERT_TRUE(run(request_video_generation(provider, video("kling-v1-t2v", Content(xstd::SharedString("p"))))));
  auto sent = client->sent().at(0);
  std::string authorization = sent.header("Authorization");
  ASSERT_EQ(authorization.rfind("Bearer ", 0), 0u);
  EXPECT_TRUE(sent.sensitive.at(1));
  std::string token = authorization.substr(7);
  // The signed input is everything before the last dot. Taking it from the token that was sent
  // avoids having to know the time it was made.
  std::string input = token.substr(0, token.rfind('.'));
  EXPECT_EQ(token.substr(token.rfind('.') + 1),
            xstd::base64::encode(kling_ai::hmac_sha256("SKsecret456", input), xstd::base64::Alphabet::UrlSafe,
                                 xstd::base64::Padding::None));
  // Neither the finished token nor the secret that signed it may appear in a log message.
  for (const auto& record : capture.records()) {
    EXPECT_EQ(record.message.find(token), std::string::npos);
    EXPECT_EQ(record.message.find("SKsecret456"), std::string::npos);
  }
}

TEST(KlingRequests, RefusalsBeforeSending) {
  auto [c1, motion] = kling({});
  // The credential is well formed, so this refusal comes from the model kind: the request has no
  // place for the options that motion control needs.
  EXPECT_EQ(run(request_video_generation(motion, video("kling-v2.6-motion-control", Content(xstd::SharedString("p"))))).error().display(),
            "Motion control requires video_url, character_orientation, and mode to be provided via provider-specific options");
  auto [c2, malformed] = kling({}, std::string("nocolonkey"));
  // Same model as above, but the credential error is reported, which shows that the token is made
  // before the motion control refusal.
  EXPECT_EQ(run(request_video_generation(malformed, video("kling-v2.6-motion-control", Content(xstd::SharedString("p"))))).error().display(),
            "Kling AI credentials must be in `access_key:secret_key` format. Got: nocol...");
  EXPECT_TRUE(c1->sent().empty());
  EXPECT_TRUE(c2->sent().empty());
}

TEST(KlingRequests, Answers) {
  struct Case {
    Answer answer;
    std::string error;
    std::optional<AsyncStatus> status;
  };
  // With status 200 the task_id decides, not the code: the row with code 1201 reports the missing
  // id and not its message "bad". A missing task_status counts as awaiting. For 401 the JSON
  // message is used, an empty text if the JSON has none, and the HTTP status line if the body is
  // not JSON.
  const std::vector<Case> cases = {
    { { 200, R"({"code":0,"message":"ok","data":null})" }, "No task_id returned from Kling AI API", std::nullopt },
    { { 200, R"({"code":1201,"message":"bad","data":{"task_status":"submitted"}})" }, "No task_id returned from Kling AI API", std::nullopt },
    { { 200, R"({"code":0,"message":"ok","data":{"task_id":"t","task_status":"failed"}})" }, "", AsyncStatus::errored("Unexpected error") },
    { { 200, R"({"code":0,"message":"ok","data":{"task_id":"t","task_status":"succeed"}})" }, "", AsyncStatus::succeeded() },
    { { 200, R"({"code":0,"message":"ok","data":{"task_id":"t"}})" }, "", AsyncStatus::awaiting() },
    { { 401, R"({"code":1004,"message":"Auth failed"})" }, "Auth failed", std::nullopt },
    { { 401, R"({"code":1004})" }, "", std::nullopt },
    { { 401, "<html>no</html>" }, "401 Unauthorized", std::nullopt },
  };
  for (const Case& c : cases) {
    auto [client, provider] = kling({ c.answer });
    auto task = run(request_video_generation(provider, video("kling-v1-t2v", Content(xstd::SharedString("p")))));
    // A task whose status is "failed" is still a successful call: the failure travels in
    // async_status, while an error result means that no task was obtained.
    if (c.status) {
      ASSERT_TRUE(task) << c.answer.body << ": " << task.error().display();
      EXPECT_EQ(task->async_status, c.status) << c.answer.body;
      EXPECT_EQ(task->id, "t");
    } else {
      ASSERT_FALSE(task) << c.answer.body;
      EXPECT_EQ(task.error().display(), c.error) << c.answer.body;
    }
  }
}

}  // namespace kling_video_test
}  // namespace ai::provider
