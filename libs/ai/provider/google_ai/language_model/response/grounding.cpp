/*
 * Maps the JSON keys of the source information in a reply to the types of the header: grounding,
 * URL context and citations. The records nest, with inner ones defined before those that hold
 * them, so reading a GroundingMetadata goes down through its chunks and supports to their
 * segments. A wrong value deep in that tree fails the whole read.
 */
#include "ai/provider/google_ai/language_model/response/grounding.h"

#include "xjson/record.h"

namespace ai::provider::google_ai::language_model::response {

// Whether a key may be missing follows from the member's type in the header: an optional one
// becomes none, while a plain one such as citation_sources is required. So
// {"webSearchQueries":["a"]} reads as a GroundingMetadata with one query and its other members
// none. In GroundingSupport, "confidenceScores" and "confidenceScore" are separate entries and
// neither fills the other. The entries of GroundingChunk are independent as well, so the record
// does not enforce that just one kind of source is present.
XJSON_RECORD(GroundingChunkWeb, "GroundingChunkWeb", XJSON_FIELD(uri), XJSON_FIELD(title))
XJSON_RECORD(GroundingChunkImage, "GroundingChunkImage", XJSON_FIELD(source_uri).rename("sourceUri"),
             XJSON_FIELD(image_uri).rename("imageUri"), XJSON_FIELD(title), XJSON_FIELD(domain))
XJSON_RECORD(GroundingChunkRetrievedContext, "GroundingChunkRetrievedContext", XJSON_FIELD(uri), XJSON_FIELD(title),
             XJSON_FIELD(text), XJSON_FIELD(file_search_store).rename("fileSearchStore"))
XJSON_RECORD(GroundingChunkMaps, "GroundingChunkMaps", XJSON_FIELD(uri), XJSON_FIELD(title), XJSON_FIELD(text),
             XJSON_FIELD(place_id).rename("placeId"))
XJSON_RECORD(GroundingChunk, "GroundingChunk", XJSON_FIELD(web), XJSON_FIELD(image),
             XJSON_FIELD(retrieved_context).rename("retrievedContext"), XJSON_FIELD(maps))

XJSON_RECORD(SearchEntryPoint, "SearchEntryPoint", XJSON_FIELD(rendered_content).rename("renderedContent"))
XJSON_RECORD(GroundingSupportSegment, "GroundingSupportSegment", XJSON_FIELD(start_index).rename("startIndex"),
             XJSON_FIELD(end_index).rename("endIndex"), XJSON_FIELD(text))
XJSON_RECORD(GroundingSupport, "GroundingSupport", XJSON_FIELD(segment), XJSON_FIELD(segment_text).rename("segmentText"),
             XJSON_FIELD(grounding_chunk_indices).rename("groundingChunkIndices"),
             XJSON_FIELD(support_chunk_indices).rename("supportChunkIndices"),
             XJSON_FIELD(confidence_scores).rename("confidenceScores"),
             XJSON_FIELD(confidence_score).rename("confidenceScore"))
XJSON_RECORD(GroundingMetadata, "GroundingMetadata", XJSON_FIELD(web_search_queries).rename("webSearchQueries"),
             XJSON_FIELD(image_search_queries).rename("imageSearchQueries"),
             XJSON_FIELD(retrieval_queries).rename("retrievalQueries"),
             XJSON_FIELD(search_entry_point).rename("searchEntryPoint"),
             XJSON_FIELD(grounding_chunks).rename("groundingChunks"),
             XJSON_FIELD(grounding_supports).rename("groundingSupports"),
             XJSON_FIELD(retrieval_metadata).rename("retrievalMetadata"))

XJSON_RECORD(UrlMetadata, "UrlMetadata", XJSON_FIELD(retrieved_url).rename("retrievedUrl"),
             XJSON_FIELD(url_retrieval_status).rename("urlRetrievalStatus"))
XJSON_RECORD(UrlContextMetadata, "UrlContextMetadata", XJSON_FIELD(url_metadata).rename("urlMetadata"))

XJSON_RECORD(CitationSource, "CitationSource", XJSON_FIELD(start_index).rename("startIndex"),
             XJSON_FIELD(end_index).rename("endIndex"), XJSON_FIELD(uri), XJSON_FIELD(license))
XJSON_RECORD(CitationMetadata, "CitationMetadata", XJSON_FIELD(citation_sources).rename("citationSources"))

}  // namespace ai::provider::google_ai::language_model::response
