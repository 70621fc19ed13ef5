#pragma once
// Where a Google AI candidate's content came from: the grounding metadata
// (searches run, sources found as grounding chunks, which answer segments
// they support), the URLs retrieved for URL context, and citations. Read
// only; the stream decoder keeps none of it, but a malformed value still
// fails the chunk that holds it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "xjson/codec.h"

namespace ai::provider::google_ai::language_model::response {

// A web page.
struct GroundingChunkWeb {
  std::string uri {};
  std::optional<std::string> title {};
  bool operator==(const GroundingChunkWeb&) const = default;
};
XJSON_DECLARE_RECORD(GroundingChunkWeb);

// An image found by image search.
struct GroundingChunkImage {
  std::string source_uri {};
  std::string image_uri {};
  std::optional<std::string> title {};
  std::optional<std::string> domain {};
  bool operator==(const GroundingChunkImage&) const = default;
};
XJSON_DECLARE_RECORD(GroundingChunkImage);

// A passage from a retrieval source.
struct GroundingChunkRetrievedContext {
  std::optional<std::string> uri {};
  std::optional<std::string> title {};
  std::optional<std::string> text {};
  std::optional<std::string> file_search_store {};
  bool operator==(const GroundingChunkRetrievedContext&) const = default;
};
XJSON_DECLARE_RECORD(GroundingChunkRetrievedContext);

// A place from maps.
struct GroundingChunkMaps {
  std::optional<std::string> uri {};
  std::optional<std::string> title {};
  std::optional<std::string> text {};
  std::optional<std::string> place_id {};
  bool operator==(const GroundingChunkMaps&) const = default;
};
XJSON_DECLARE_RECORD(GroundingChunkMaps);

// One source; any number of the four members may be present.
struct GroundingChunk {
  std::optional<GroundingChunkWeb> web {};
  std::optional<GroundingChunkImage> image {};
  std::optional<GroundingChunkRetrievedContext> retrieved_context {};
  std::optional<GroundingChunkMaps> maps {};
  bool operator==(const GroundingChunk&) const = default;
};
XJSON_DECLARE_RECORD(GroundingChunk);

struct SearchEntryPoint {
  std::string rendered_content {};
  bool operator==(const SearchEntryPoint&) const = default;
};
XJSON_DECLARE_RECORD(SearchEntryPoint);

struct GroundingSupportSegment {
  std::optional<std::uint64_t> start_index {};
  std::optional<std::uint64_t> end_index {};
  std::optional<std::string> text {};
  bool operator==(const GroundingSupportSegment&) const = default;
};
XJSON_DECLARE_RECORD(GroundingSupportSegment);

struct GroundingSupport {
  std::optional<GroundingSupportSegment> segment {};
  std::optional<std::string> segment_text {};
  // Positions in the grounding chunk list.
  std::optional<std::vector<std::uint64_t>> grounding_chunk_indices {};
  std::optional<std::vector<std::uint64_t>> support_chunk_indices {};
  std::optional<std::vector<double>> confidence_scores {};
  // The singular key is a field of its own.
  std::optional<std::vector<double>> confidence_score {};
  bool operator==(const GroundingSupport&) const = default;
};
XJSON_DECLARE_RECORD(GroundingSupport);

struct GroundingMetadata {
  std::optional<std::vector<std::string>> web_search_queries {};
  std::optional<std::vector<std::string>> image_search_queries {};
  std::optional<std::vector<std::string>> retrieval_queries {};
  std::optional<SearchEntryPoint> search_entry_point {};
  std::optional<std::vector<GroundingChunk>> grounding_chunks {};
  std::optional<std::vector<GroundingSupport>> grounding_supports {};
  // Any JSON, kept as sent.
  std::optional<xjson::Value> retrieval_metadata {};
  bool operator==(const GroundingMetadata&) const = default;
};
XJSON_DECLARE_RECORD(GroundingMetadata);

struct UrlMetadata {
  std::string retrieved_url {};
  // Kept exactly as sent.
  std::string url_retrieval_status {};
  bool operator==(const UrlMetadata&) const = default;
};
XJSON_DECLARE_RECORD(UrlMetadata);

struct UrlContextMetadata {
  std::optional<std::vector<UrlMetadata>> url_metadata {};
  bool operator==(const UrlContextMetadata&) const = default;
};
XJSON_DECLARE_RECORD(UrlContextMetadata);

struct CitationSource {
  std::optional<std::uint64_t> start_index {};
  std::optional<std::uint64_t> end_index {};
  std::optional<std::string> uri {};
  std::optional<std::string> license {};
  bool operator==(const CitationSource&) const = default;
};
XJSON_DECLARE_RECORD(CitationSource);

struct CitationMetadata {
  // Required; null is refused.
  std::vector<CitationSource> citation_sources {};
  bool operator==(const CitationMetadata&) const = default;
};
XJSON_DECLARE_RECORD(CitationMetadata);

}  // namespace ai::provider::google_ai::language_model::response
