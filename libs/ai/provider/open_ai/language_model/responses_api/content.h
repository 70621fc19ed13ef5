/*
 * Describes what a message says as value types: a content variant holds either text or a refusal,
 * and text owns its annotations and optional log probabilities. The structs only store and
 * compare, while the JSON names and tags live in the source file. Alternative order has to match
 * the tag lists there.
 */
#pragma once
// One content entry of an output message (output text or a refusal), with its
// annotations and token log probabilities.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "xjson/codec.h"
#include "xstd/shared_string.h"
#include "ai/provider/open_ai/language_model/responses_api/wire_enums.h"

namespace ai::provider::open_ai::language_model::responses_api {

// One candidate for a token position, listed inside a LogprobEntry.
struct TopLogprob {
  xstd::SharedString token;
  // The token's raw bytes, useful when a character is split between tokens: é is 195 and 169 in
  // UTF-8.
  std::vector<std::uint8_t> bytes;
  // A natural logarithm: 0 means probability 1, and about -0.693 means one half.
  double logprob { 0 };
  bool operator==(const TopLogprob&) const = default;
};
XJSON_DECLARE_RECORD(TopLogprob);

struct LogprobEntry {
  xstd::SharedString token;
  std::vector<std::uint8_t> bytes;
  double logprob { 0 };
  // Alternatives at the same position; empty when there are none.
  std::vector<TopLogprob> top_logprobs;
  bool operator==(const LogprobEntry&) const = default;
};
XJSON_DECLARE_RECORD(LogprobEntry);

struct AnnotationFileCitation {
  xstd::SharedString file_id;
  xstd::SharedString filename;
  std::uint64_t index { 0 };
  bool operator==(const AnnotationFileCitation&) const = default;
};
XJSON_DECLARE_RECORD(AnnotationFileCitation);

struct AnnotationURLCitation {
  // The end stands before the start, so positional initialisation with { 10, 4, .. } sets
  // end_index to 10 and start_index to 4. Name the members when building one.
  std::uint64_t end_index { 0 };
  std::uint64_t start_index { 0 };
  xstd::SharedString title;
  xstd::SharedString url;
  bool operator==(const AnnotationURLCitation&) const = default;
};
XJSON_DECLARE_RECORD(AnnotationURLCitation);

struct AnnotationContainerFileCitation {
  xstd::SharedString container_id;
  std::uint64_t end_index { 0 };
  xstd::SharedString file_id;
  xstd::SharedString filename;
  std::uint64_t start_index { 0 };
  bool operator==(const AnnotationContainerFileCitation&) const = default;
};
XJSON_DECLARE_RECORD(AnnotationContainerFileCitation);

// Has the same two members as a file citation but no filename; the variant's alternative, and in
// JSON the tag, tells them apart.
struct AnnotationFilePath {
  xstd::SharedString file_id;
  std::uint64_t index { 0 };
  bool operator==(const AnnotationFilePath&) const = default;
};
XJSON_DECLARE_RECORD(AnnotationFilePath);

// A citation or file reference attached to output text, tagged by "type".
struct Annotation
    : std::variant<AnnotationFileCitation, AnnotationURLCitation, AnnotationContainerFileCitation,
                   AnnotationFilePath> {
  using variant::variant;
};
XJSON_DECLARE(Annotation);

struct ContentOutputText {
  xstd::SharedString text;
  std::vector<Annotation> annotations;
  // None when log probabilities weren't supplied, which leaves the key out; an empty list would
  // keep it.
  std::optional<std::vector<LogprobEntry>> logprobs;
  bool operator==(const ContentOutputText&) const = default;
};
XJSON_DECLARE_RECORD(ContentOutputText);

struct ContentRefusal {
  xstd::SharedString refusal;
  bool operator==(const ContentRefusal&) const = default;
};
XJSON_DECLARE_RECORD(ContentRefusal);

// One content entry of an output message, tagged by "type".
struct Content : std::variant<ContentOutputText, ContentRefusal> {
  using variant::variant;
};
XJSON_DECLARE(Content);

}  // namespace ai::provider::open_ai::language_model::responses_api
