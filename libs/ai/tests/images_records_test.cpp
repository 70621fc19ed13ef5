// The answer records of the image APIs: OpenAI GPT image and DALL-E
// answers, xAI's answer, and the Replicate prediction.

#include <gtest/gtest.h>

#include "ai/provider/open_ai/image_model/response.h"
#include "ai/provider/replicate/prediction.h"
#include "ai/provider/x_ai/image_model/response.h"

namespace ai::provider {
namespace {

using open_ai::image_model::DALLEResponse;
using open_ai::image_model::GptImageResponse;
using replicate::OutputUrls;
using replicate::PredictionResponse;
using replicate::PredictionStatus;

// A successful read gives the marker "<read>", so the same helper serves cases that must fail and
// cases that must pass. T can't be deduced from the argument and has to be named at each call.
template <class T>
std::string error_of(std::string_view json) {
  auto read = xjson::from_str<T>(json);
  return read ? "<read>" : read.error().display();
}

TEST(ImageRecords, GptImageAnswerWithUsage) {
  // The unknown "extra" key holds nested JSON that must be skipped whole without disturbing the
  // fields around it.
  auto answer = xjson::from_str<GptImageResponse>(
      R"({"created":1713833628,"data":[{"b64_json":"QUJD"}],"usage":{"input_tokens":50,"output_tokens":4160,)"
      R"("total_tokens":4210,"input_tokens_details":{"image_tokens":40,"text_tokens":10}},"extra":{"x":[1]}})");
  ASSERT_TRUE(answer) << answer.error().display();
  EXPECT_EQ(answer->created, 1713833628);
  ASSERT_EQ(answer->data.size(), 1u);
  EXPECT_EQ(answer->data[0].b64_json, "QUJD");
  EXPECT_FALSE(answer->data[0].revised_prompt);
  ASSERT_TRUE(answer->usage);
  EXPECT_EQ(answer->usage->total_tokens, 4210);
  EXPECT_EQ(answer->usage->input_tokens_details->image_tokens, 40);
  EXPECT_EQ(answer->usage->input_tokens_details->text_tokens, 10);

  // Only data is required, and it may be empty. A null usage reads the same as a missing one.
  auto bare = xjson::from_str<GptImageResponse>(R"({"data":[],"usage":null})");
  ASSERT_TRUE(bare);
  EXPECT_FALSE(bare->created || bare->background || bare->output_format || bare->size || bare->quality || bare->usage);
}

TEST(ImageRecords, UnreadableAnswers) {
  struct Case {
    // This is only a part of the expected message: the check searches for it, so positions and
    // lists of variants may follow.
    std::string error;
    std::string got;
  };
  // The number 9223372036854775808 is 2^63, one more than a signed 64-bit field can hold. The
  // entry `["x"]` is an array standing for a record and is refused for having too few elements,
  // not for being an array. The URL record needs created, while the GPT image record does not.
  const std::vector<Case> cases = {
    { "unknown variant", error_of<GptImageResponse>(R"({"data":[],"output_format":"gif"})") },
    { "unknown variant", error_of<GptImageResponse>(R"({"data":[],"quality":"standard"})") },
    { "missing field `data`", error_of<GptImageResponse>(R"({"created":1})") },
    { "duplicate field `data`", error_of<GptImageResponse>(R"({"data":[],"data":[]})") },
    { "missing field `created`", error_of<DALLEResponse>(R"({"data":[]})") },
    { "missing field `url`", error_of<DALLEResponse>(R"({"created":1,"data":[{"b64_json":"x"}]})") },
    { "missing field `data`", error_of<x_ai::image_model::Response>(R"({})") },
    { "invalid", error_of<GptImageResponse>(R"({"data":[],"created":9223372036854775808})") },
    { "invalid type", error_of<GptImageResponse>(R"({"data":[],"created":1.5})") },
    { "invalid length", error_of<GptImageResponse>(R"({"data":[["x"]]})") },
  };
  for (const Case& c : cases) EXPECT_NE(c.got.find(c.error), std::string::npos) << c.got;
  // Negative times are in range, so -1 must be read, unlike the oversized and fractional values
  // above.
  EXPECT_EQ(error_of<GptImageResponse>(R"({"data":[],"created":-1})"), "<read>");
}

TEST(ImageRecords, EntriesKeepUrlsAndRevisedPrompts) {
  // The second entry is written as an array, so its fields are taken by position: the revised
  // prompt first, here null, then the URL. Changing the field order of the record would change
  // what such an array means.
  auto dalle = xjson::from_str<DALLEResponse>(R"({"created":1,"data":[{"url":"https://a","revised_prompt":"r"},[null,"https://b"]]})");
  ASSERT_TRUE(dalle) << dalle.error().display();
  EXPECT_EQ(dalle->data[0].url, "https://a");
  EXPECT_EQ(dalle->data[0].revised_prompt, xstd::SharedString("r"));
  EXPECT_EQ(dalle->data[1].url, "https://b");
  EXPECT_FALSE(dalle->data[1].revised_prompt);
  auto x = xjson::from_str<x_ai::image_model::Response>(R"({"data":[{"url":"https://x"}]})");
  ASSERT_TRUE(x);
  EXPECT_FALSE(x->data[0].revised_prompt);
}

TEST(ReplicateRecords, OutputUrlsForms) {
  // Null and a missing key must both give the "none" form of the output.
  auto none = xjson::from_str<PredictionResponse>(R"({"id":"p","status":"starting","output":null})");
  auto absent = xjson::from_str<PredictionResponse>(R"({"id":"p","status":"starting"})");
  auto one = xjson::from_str<PredictionResponse>(R"({"id":"p","status":"succeeded","output":"https://a"})");
  auto list = xjson::from_str<PredictionResponse>(R"({"id":"p","status":"succeeded","output":["https://a","https://b"]})");
  auto empty = xjson::from_str<PredictionResponse>(R"({"id":"p","status":"succeeded","output":[]})");
  ASSERT_TRUE(none && absent && one && list && empty);
  EXPECT_TRUE(none->output.is_none());
  EXPECT_TRUE(absent->output.is_none());
  // A single URL string is turned into a list of one, so callers can handle both forms through
  // urls().
  EXPECT_EQ(one->output.urls(), (std::vector<xstd::SharedString> { "https://a" }));
  EXPECT_EQ(list->output.urls(), (std::vector<xstd::SharedString> { "https://a", "https://b" }));
  // An empty list stays the list form, at position 2 of the variant, and is not folded into
  // "none", even though both hold no URL.
  EXPECT_EQ(empty->output.index(), 2u);
  // A list with one wrong element is refused as a whole instead of keeping its good URLs. All
  // three inputs fail with the same general message, since no form of the output fits them.
  for (const char* bad : { R"(["a",1])", "3", R"({"url":"a"})" })
    EXPECT_NE(error_of<PredictionResponse>(std::string(R"({"id":"p","status":"succeeded","output":)") + bad + "}")
                  .find("data did not match any variant of untagged enum OutputUrls"),
              std::string::npos)
        << bad;
}

TEST(ReplicateRecords, StatusSpellings) {
  // A status may also be an object with the variant name as its only key and null as its value,
  // which means the same as the plain string "failed".
  auto object_form = xjson::from_str<PredictionResponse>(R"({"id":"p","status":{"failed":null}})");
  ASSERT_TRUE(object_form) << object_form.error().display();
  EXPECT_EQ(object_form->status, PredictionStatus::Failed);
  // Spelling is exact: the accepted word is "canceled" with one l, and a capital letter is enough
  // to be refused.
  for (const char* bad : { "cancelled", "Succeeded" })
    EXPECT_NE(error_of<PredictionResponse>(std::string(R"({"id":"p","status":")") + bad + "\"}").find("unknown variant"),
              std::string::npos);
  // Neither id nor status has a default, in contrast to output.
  EXPECT_NE(error_of<PredictionResponse>(R"({"status":"failed"})").find("missing field `id`"), std::string::npos);
  EXPECT_NE(error_of<PredictionResponse>(R"({"id":"p"})").find("missing field `status`"), std::string::npos);
}

}  // namespace
}  // namespace ai::provider
