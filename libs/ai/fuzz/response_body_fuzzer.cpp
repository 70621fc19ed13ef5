// libFuzzer target: the whole-body answers of the providers' servers. The
// first byte picks a reader (model lists, error bodies, image and video
// answers, the suggested name of a download); the rest is the body. What reads is turned into what the app
// keeps (model entries, messages) and shown in its diagnostic form, as the
// request code does; every log line is formed too.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "ai/provider/google_ai/response_error.h"
#include "ai/provider/kling_ai/video_model/response.h"
#include "ai/provider/lm_studio/models_response.h"
#include "ai/provider/ollama/local_models.h"
#include "ai/provider/open_ai/image_model/response.h"
#include "ai/provider/open_ai/language_model/chat_completions_api/response/response_string_error.h"
#include "ai/provider/open_router/models_response.h"
#include "ai/provider/replicate/prediction.h"
#include "ai/provider/stored_content.h"
#include "ai/provider/x_ai/image_model/response.h"
#include "ai/provider/xmedia.h"
#include "ai/provider/xresponse/response.h"
#include "ai/provider/xresponse/response_error.h"
#include "http-client/response.h"
#include "scheduler/block_on.h"
#include "testing/fuzz_invariant.h"
#include "xjson/codec.h"
#include "xjson/parse.h"
#include "xlog/xlog.h"

namespace {

using testing_support::fuzz_fail;

namespace ap = ai::provider;

// A downloaded file's display name from the server's Content-Disposition:
// one plain name, whatever the header held.
void suggested_name(std::string_view header) {
  // Both steps may give nothing: the header may hold no name, or the name may not survive the
  // clean-up. Neither is a failure; the checks below apply only to a name that would really be
  // shown.
  auto suggested = ap::content_disposition_file_name(header);
  if (!suggested) return;
  auto name = ap::safe_file_name(*suggested);
  if (!name) return;
  // The size counts bytes, not characters: 255 passes and 256 fails, so a name of 128 two-byte
  // letters is already too long.
  if (name->empty() || name->size() > 255) fuzz_fail("display name empty or longer than 255 bytes");
  for (char c : *name) {
    // Where plain char is signed, a UTF-8 byte such as 0xC3 would compare as a negative number and
    // be taken for a control below 0x20. As unsigned it is 195 and passes.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7f) fuzz_fail("display name holds a separator or control");
  }
}

// The debug texts are formed only to run the formatting code on hostile values; asking for the
// size and dropping it uses the result without keeping it.
void show(const std::vector<ap::ModelEntry>& entries) {
  for (const ap::ModelEntry& e : entries) (void)e.debug().size();
}

// Shape is the record an error body is read as. The default serves the image readers, while the
// Replicate cases name their own.
template <class T, class Shape = ap::xresponse::ResponseError>
void answer(std::uint16_t status, std::string_view body) {
  http_client::Response response;
  response.status = status;
  response.body = http_client::AsyncBody(body);
  auto read = scheduler::block_on(ap::xresponse::json_response<T, Shape>(std::move(response)));
  // A body that does not fit T is an ordinary outcome here, so an error is dropped without a
  // report.
  if (read) (void)xjson::to_debug(read.value()).size();
}

template <class T>
void record(std::string_view body) {
  // Reads straight from the text, with no response or status around it, unlike answer().
  auto read = xjson::from_str<T>(body);
  if (read) (void)xjson::to_debug(read.value()).size();
}

// The status checks of video jobs read the answer as a tree, then members.
void video_status(std::string_view body) {
  auto value = xjson::parse(body);
  if (!value) return;
  // The lookups run on whatever value parsed, so a body such as [1] or 7 also tests asking a
  // non-object for members.
  for (std::string_view key : { "id", "status", "error", "output", "request_id" })
    (void)ap::xmedia::string_member(value.value(), key);
  // The tree is read a second time as a typed record, so the lookups above must leave it whole.
  auto query = xjson::from_value<ap::kling_ai::video_model::QueryTaskResponse>(value.value());
  if (query) (void)xjson::to_debug(query.value()).size();
}

void failure(bool replicate_shape, std::string_view body) {
  http_client::Response response;
  response.status = 422;
  response.body = http_client::AsyncBody(body);
  (void)scheduler::block_on(ap::xmedia::failure_error(std::move(response), replicate_shape)).display().size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Without this check an empty input would read data[0] out of bounds, and size - 1 would wrap
  // round to a huge length.
  if (size < 1) return 0;
  // Declared before any reader runs, so that it is in place for their log lines and ends with this
  // input.
  xlog::ScopedCapture logs;
  const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
  // The divisor must equal the number of cases, 0 to 18: a new case needs 20 here or it is never
  // reached. A first byte of 20 gives 1, the LM Studio list.
  switch (data[0] % 19) {
    case 0:
      if (auto r = xjson::from_str<ap::open_router::ModelsResponse>(body))
        show(ap::open_router::open_router_models_from_response(std::move(r).value()));
      break;
    case 1:
      if (auto r = xjson::from_str<ap::lm_studio::ModelsResponse>(body))
        show(ap::lm_studio::lm_studio_models_from_response(std::move(r).value()));
      break;
    case 2:
      if (auto r = xjson::from_str<ap::ollama::ListLocalModelsResponse>(body))
        show(ap::ollama::ollama_models_from_local_models(std::move(r).value().models));
      break;
    case 3: (void)ap::xresponse::deserialize_response_error(body); break;
    case 4: (void)ap::google_ai::response_error::deserialize_google_error_body(body); break;
    case 5:
      (void)ap::open_ai::language_model::chat_completions_api::response::deserialize_response_string_error(body);
      break;
    // Cases 6 and 8 read the same record under 400 and 200, and cases 7 and 11 do so under 500 and
    // 201, so each pair covers a failed and a successful status.
    case 6: answer<ap::open_ai::image_model::GptImageResponse>(400, body); break;
    case 7: answer<ap::replicate::PredictionResponse, ap::xresponse::ReplicateDetailError>(500, body); break;
    case 8: answer<ap::open_ai::image_model::GptImageResponse>(200, body); break;
    case 9: answer<ap::open_ai::image_model::DALLEResponse>(200, body); break;
    case 10: answer<ap::x_ai::image_model::Response>(200, body); break;
    case 11: answer<ap::replicate::PredictionResponse, ap::xresponse::ReplicateDetailError>(201, body); break;
    case 12: record<ap::kling_ai::video_model::CreateTaskResponse>(body); break;
    case 13: record<ap::kling_ai::video_model::ResponseError>(body); break;
    case 14: video_status(body); break;
    case 15: failure(false, body); break;
    case 16: failure(true, body); break;
    case 17: record<ap::xresponse::RawReplicateDetailError>(body); break;
    case 18: suggested_name(body); break;
  }
  return 0;
}
