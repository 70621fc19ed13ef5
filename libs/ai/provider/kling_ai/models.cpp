/*
 * Holds the fixed table of Kling AI video models and exposes it to the generic catalogue code. The
 * CatalogTraits specialisation hands out the rows as a span, and video_models builds its list
 * through catalog_list for the same enumeration.
 */
#include "ai/provider/kling_ai/models.h"

#include <array>

namespace ai::provider {

namespace {

// Row position must equal the enumerator's value, so a new model needs an enumerator, a larger
// CatalogTraits size and a row at the same place. The id's ending matters beyond display:
// kling_endpoint picks the request path from "-t2v", "-i2v" or "-motion-control" and derives the
// model name from the rest. Text-to-video rows take text alone; the others take text and images.
constexpr std::array<MediaModelRow, CatalogTraits<kling_ai::KlingAIVideoModel>::size> kKlingAIVideoModelRows {{
    {"KlingV1T2v", "kling-v1-t2v", "Kling v1 Text-to-Video",
     "",
     modality_bits::Text, modality_bits::Video},
    {"KlingV1_6T2v", "kling-v1.6-t2v", "Kling v1.6 Text-to-Video",
     "",
     modality_bits::Text, modality_bits::Video},
    {"KlingV2MasterT2v", "kling-v2-master-t2v", "Kling v2 Master Text-to-Video",
     "",
     modality_bits::Text, modality_bits::Video},
    {"KlingV2_1MasterT2v", "kling-v2.1-master-t2v", "Kling v2.1 Master Text-to-Video",
     "",
     modality_bits::Text, modality_bits::Video},
    {"KlingV2_5TurboT2v", "kling-v2.5-turbo-t2v", "Kling v2.5 Turbo Text-to-Video",
     "",
     modality_bits::Text, modality_bits::Video},
    {"KlingV2_6T2v", "kling-v2.6-t2v", "Kling v2.6 Text-to-Video",
     "",
     modality_bits::Text, modality_bits::Video},
    {"KlingV3_0T2v", "kling-v3.0-t2v", "Kling v3.0 Text-to-Video",
     "",
     modality_bits::Text, modality_bits::Video},
    {"KlingV1I2v", "kling-v1-i2v", "Kling v1 Image-to-Video",
     "",
     modality_bits::Text | modality_bits::Image, modality_bits::Video},
    {"KlingV1_5I2v", "kling-v1.5-i2v", "Kling v1.5 Image-to-Video",
     "",
     modality_bits::Text | modality_bits::Image, modality_bits::Video},
    {"KlingV1_6I2v", "kling-v1.6-i2v", "Kling v1.6 Image-to-Video",
     "",
     modality_bits::Text | modality_bits::Image, modality_bits::Video},
    {"KlingV2MasterI2v", "kling-v2-master-i2v", "Kling v2 Master Image-to-Video",
     "",
     modality_bits::Text | modality_bits::Image, modality_bits::Video},
    {"KlingV2_1I2v", "kling-v2.1-i2v", "Kling v2.1 Image-to-Video",
     "",
     modality_bits::Text | modality_bits::Image, modality_bits::Video},
    {"KlingV2_1MasterI2v", "kling-v2.1-master-i2v", "Kling v2.1 Master Image-to-Video",
     "",
     modality_bits::Text | modality_bits::Image, modality_bits::Video},
    {"KlingV2_5TurboI2v", "kling-v2.5-turbo-i2v", "Kling v2.5 Turbo Image-to-Video",
     "",
     modality_bits::Text | modality_bits::Image, modality_bits::Video},
    {"KlingV2_6I2v", "kling-v2.6-i2v", "Kling v2.6 Image-to-Video",
     "",
     modality_bits::Text | modality_bits::Image, modality_bits::Video},
    {"KlingV3_0I2v", "kling-v3.0-i2v", "Kling v3.0 Image-to-Video",
     "",
     modality_bits::Text | modality_bits::Image, modality_bits::Video},
    {"KlingV2_6MotionControl", "kling-v2.6-motion-control", "Kling v2.6 Motion Control",
     "",
     modality_bits::Text | modality_bits::Image, modality_bits::Video},
    {"KlingV3_0MotionControl", "kling-v3.0-motion-control", "Kling v3.0 Motion Control",
     "",
     modality_bits::Text | modality_bits::Image, modality_bits::Video},
}};
// Too many rows already fail to compile, but too few would leave empty ones at the end. With size
// raised to 19 and still 18 rows, the last id is empty and this stops the build. Swapped rows are
// not detected.
static_assert(!kKlingAIVideoModelRows.back().id.empty(), "every row is filled");

}  // namespace

// The span points into a constant array with static storage, so it stays valid for the whole run.
std::span<const MediaModelRow> CatalogTraits<kling_ai::KlingAIVideoModel>::rows() { return kKlingAIVideoModelRows; }

std::vector<ModelEntry> kling_ai::video_models() { return catalog_list<kling_ai::KlingAIVideoModel>(); }

}  // namespace ai::provider
