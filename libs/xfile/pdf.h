#pragma once
#include "xfile/detect.h"

namespace xfile::pdf {

// True when the content is a PDF document; logs the detected format.
bool is_pdf_file(Bytes bytes);

}  // namespace xfile::pdf
