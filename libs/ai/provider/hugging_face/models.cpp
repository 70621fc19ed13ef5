/*
 * Keeps the model list as a compile-time table and turns it into model entries on request.
 * models() walks the table once, in order, and the flag of each row decides whether it becomes an
 * image or a language model. No list is kept between calls: each call builds a new vector that
 * belongs to the caller.
 */
#include "ai/provider/hugging_face/models.h"

#include <array>
#include <string_view>

namespace ai::provider::hugging_face {

namespace {

// The views must refer to string literals, because models() hands them to from_static, which is
// meant for text that lives as long as the program.
struct Row {
  // Chooses the entry type and with it the output: true gives an ImageModel with Image, false a
  // LanguageModel with Text.
  bool is_image;
  // Owner and repository, as in "Qwen/Qwen3-8B". A language id is sent as the model field of the
  // request and an image id as the end of the URL path, so a changed letter asks for another
  // model.
  std::string_view id;
  std::string_view name;
};

// The size is written by hand and must change with the rows. One row too many does not compile,
// but one too few leaves a zero-filled row at the end, which models() would list as a language
// model with an empty id. The order here is the order of the result.
constexpr std::array<Row, 37> kRows {{
    {false, "meta-llama/Llama-3.1-8B-Instruct", "Llama 3.1 8B Instruct"},
    {false, "meta-llama/Llama-3.1-70B-Instruct", "Llama 3.1 70B Instruct"},
    {false, "meta-llama/Llama-3.1-405B-Instruct", "Llama 3.1 405B Instruct"},
    {false, "meta-llama/Llama-3.3-70B-Instruct", "Llama 3.3 70B Instruct"},
    {false, "meta-llama/Meta-Llama-3-8B-Instruct", "Meta Llama 3 8B Instruct"},
    {false, "meta-llama/Meta-Llama-3-70B-Instruct", "Meta Llama 3 70B Instruct"},
    {false, "meta-llama/Llama-3.2-3B-Instruct", "Llama 3.2 3B Instruct"},
    {false, "meta-llama/Llama-4-Maverick-17B-128E-Instruct", "Llama 4 Maverick 17B 128E Instruct"},
    {false, "meta-llama/Llama-4-Maverick-17B-128E-Instruct-FP8", "Llama 4 Maverick 17B 128E Instruct FP8"},
    {false, "meta-llama/Llama-Guard-4-12B", "Llama Guard 4 12B"},
    {false, "deepseek-ai/DeepSeek-V3.1", "DeepSeek V3.1"},
    {false, "deepseek-ai/DeepSeek-V3-0324", "DeepSeek V3 0324"},
    {false, "deepseek-ai/DeepSeek-R1", "DeepSeek R1"},
    {false, "deepseek-ai/DeepSeek-R1-0528", "DeepSeek R1 0528"},
    {false, "deepseek-ai/DeepSeek-R1-Distill-Qwen-1.5B", "DeepSeek R1 Distill Qwen 1.5B"},
    {false, "deepseek-ai/DeepSeek-R1-Distill-Qwen-7B", "DeepSeek R1 Distill Qwen 7B"},
    {false, "deepseek-ai/DeepSeek-R1-Distill-Qwen-14B", "DeepSeek R1 Distill Qwen 14B"},
    {false, "deepseek-ai/DeepSeek-R1-Distill-Qwen-32B", "DeepSeek R1 Distill Qwen 32B"},
    {false, "deepseek-ai/DeepSeek-R1-Distill-Llama-8B", "DeepSeek R1 Distill Llama 8B"},
    {false, "deepseek-ai/DeepSeek-R1-Distill-Llama-70B", "DeepSeek R1 Distill Llama 70B"},
    {false, "deepseek-ai/DeepSeek-Prover-V2-671B", "DeepSeek Prover V2 671B"},
    {false, "Qwen/Qwen3-32B", "Qwen3 32B"},
    {false, "Qwen/Qwen3-14B", "Qwen3 14B"},
    {false, "Qwen/Qwen3-8B", "Qwen3 8B"},
    {false, "Qwen/Qwen3-4B", "Qwen3 4B"},
    {false, "Qwen/Qwen3-Coder-480B-A35B-Instruct", "Qwen3 Coder 480B A35B Instruct"},
    {false, "Qwen/Qwen3-Coder-480B-A35B-Instruct-FP8", "Qwen3 Coder 480B A35B Instruct FP8"},
    {false, "Qwen/Qwen3-30B-A3B", "Qwen3 30B A3B"},
    {false, "Qwen/Qwen2.5-VL-7B-Instruct", "Qwen2.5 VL 7B Instruct"},
    {false, "Qwen/Qwen2.5-7B-Instruct", "Qwen2.5 7B Instruct"},
    {false, "Qwen/Qwen2.5-Coder-7B-Instruct", "Qwen2.5 Coder 7B Instruct"},
    {false, "Qwen/Qwen2.5-Coder-32B-Instruct", "Qwen2.5 Coder 32B Instruct"},
    {false, "google/gemma-2-9b-it", "Gemma 2 9B IT"},
    {false, "google/gemma-3-27b-it", "Gemma 3 27B IT"},
    {false, "moonshotai/Kimi-K2-Instruct", "Kimi K2 Instruct"},
    {true, "black-forest-labs/FLUX.1-dev", "FLUX.1 dev"},
    {true, "stabilityai/stable-diffusion-3-medium-diffusers", "Stable Diffusion 3 Medium"},
}};

}  // namespace
std::vector<ModelEntry> models() {
  std::vector<ModelEntry> list;
  // Makes room for all 37 entries, so the vector does not grow during the loop.
  list.reserve(kRows.size());
  for (const Row& row : kRows) {
    auto id = xstd::SharedString::from_static(row.id);
    auto name = xstd::SharedString::from_static(row.name);
    if (row.is_image) {
      ImageModel model;
      model.id = id;
      model.name = name;
      model.input_modalities = { Modality::Text };
      model.output_modalities = { Modality::Image };
      list.push_back(std::move(model));
    } else {
      LanguageModel model;
      model.id = id;
      model.name = name;
      // Holds for the vision row "Qwen/Qwen2.5-VL-7B-Instruct" too: the table has no column for
      // the input kind.
      model.input_modalities = { Modality::Text };
      model.output_modalities = { Modality::Text };
      list.push_back(std::move(model));
    }
  }
  return list;
}

}  // namespace ai::provider::hugging_face
