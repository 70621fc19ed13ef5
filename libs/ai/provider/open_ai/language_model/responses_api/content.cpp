/*
 * Maps output content onto JSON, from token log probabilities and annotations up to the content
 * entry. The entries of the tagged lists follow the alternative order in the header, since they
 * name no C++ type; swapping two there would give a refusal the tag of an output text. An output
 * text keeps its annotations as nested tagged objects.
 */
#include "ai/provider/open_ai/language_model/responses_api/content.h"

#include "xjson/record.h"

namespace ai::provider::open_ai::language_model::responses_api {

// This record and LogprobEntry share three members, but only the latter nests a list, so the
// nesting stops after one level. In this file logprobs of an output text is the one member left
// out when absent.
XJSON_RECORD(TopLogprob, "TopLogprob",
             XJSON_FIELD(token),
             XJSON_FIELD(bytes),
             XJSON_FIELD(logprob))

XJSON_RECORD(LogprobEntry, "LogprobEntry",
             XJSON_FIELD(token),
             XJSON_FIELD(bytes),
             XJSON_FIELD(logprob),
             XJSON_FIELD(top_logprobs))

XJSON_RECORD(AnnotationFileCitation, "FileCitation",
             XJSON_FIELD(file_id),
             XJSON_FIELD(filename),
             XJSON_FIELD(index))

XJSON_RECORD(AnnotationURLCitation, "URLCitation",
             XJSON_FIELD(end_index),
             XJSON_FIELD(start_index),
             XJSON_FIELD(title),
             XJSON_FIELD(url))

XJSON_RECORD(AnnotationContainerFileCitation, "ContainerFileCitation",
             XJSON_FIELD(container_id),
             XJSON_FIELD(end_index),
             XJSON_FIELD(file_id),
             XJSON_FIELD(filename),
             XJSON_FIELD(start_index))

XJSON_RECORD(AnnotationFilePath, "FilePath",
             XJSON_FIELD(file_id),
             XJSON_FIELD(index))

XJSON_TAGGED(Annotation, "Annotation", "type",
             xjson::fields("file_citation", "FileCitation"),
             xjson::fields("url_citation", "URLCitation"),
             xjson::fields("container_file_citation", "ContainerFileCitation"),
             xjson::fields("file_path", "FilePath"))

XJSON_RECORD(ContentOutputText, "OutputText",
             XJSON_FIELD(text),
             XJSON_FIELD(annotations),
             XJSON_FIELD(logprobs).skip_if_none())

XJSON_RECORD(ContentRefusal, "Refusal",
             XJSON_FIELD(refusal))

XJSON_TAGGED(Content, "Content", "type",
             xjson::fields("output_text", "OutputText"),
             xjson::fields("refusal", "Refusal"))

}  // namespace ai::provider::open_ai::language_model::responses_api
