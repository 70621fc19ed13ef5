/*
 * Turns the CSV embedded in the program into the list of prompts that the schema step inserts. The
 * bytes are compiled in, so bad data is a build mistake and panics instead of returning an error.
 */
#include "db/prompt/seeded_prompts.h"

#include <cstddef>

#include <fmt/format.h>

#include "db/prompt/xcsv.h"
#include "xstd/panic.h"

namespace quorvel_ai_chat::db::prompt::embedded {
// Generated at build time from seeded-prompts.csv.
extern const unsigned char seeded_prompts_csv[];
// The array is declared without a length, so its size has to travel beside it.
extern const std::size_t seeded_prompts_csv_size;
}  // namespace quorvel_ai_chat::db::prompt::embedded

namespace quorvel_ai_chat::db::prompt {

std::string_view seeded_prompts_csv() {
  return { reinterpret_cast<const char*>(embedded::seeded_prompts_csv), embedded::seeded_prompts_csv_size };
}

std::vector<SeededPrompt> seeded_prompts() {
  auto records = xcsv::parse(seeded_prompts_csv());
  if (records.is_error()) xstd::panic(fmt::format("the seeded prompts are malformed: {}", records.error().message()));
  // Emptiness is tested first because begin() of an empty list must not be read.
  if (records->empty() || *records->begin() != xcsv::Record { "name", "content" }) {
    xstd::panic("the seeded prompts lack their header");
  }
  std::vector<SeededPrompt> prompts;
  // The header check proved there is at least one record, so the subtraction cannot wrap around.
  prompts.reserve(records->size() - 1);
  for (std::size_t i = 1; i < records->size(); ++i) {
    auto& record = (*records)[i];
    if (record.size() != 2) xstd::panic("a seeded prompt does not have exactly a name and a content");
    prompts.push_back(SeededPrompt { std::move(record[0]), std::move(record[1]) });
  }
  return prompts;
}

}  // namespace quorvel_ai_chat::db::prompt
