#pragma once
// The fixed Hugging Face model list: 35 language models, then 2 image models.
// It has no enumeration behind it; ids are the publishers' repository names
// and are sent exactly as written.

#include <vector>

#include "ai/provider/model_entry.h"

namespace ai::provider::hugging_face {

// Every entry, in list order. Language entries take and give Text and have no
// known context size; image entries take Text and give Image.
std::vector<ModelEntry> models();

}  // namespace ai::provider::hugging_face
