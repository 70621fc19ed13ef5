#pragma once
// Random version-4 UUIDs from the system's cryptographic generator, for
// names nobody can guess or repeat (stored files, temporary files, upload
// boundaries).
//
//   std::string name = xstd::random_uuid_v4();  // "3f1c2a9e-6b1d-4c6e-9f0a-2b7d5e8c1a44"

#include <string>

namespace xstd {

// 36 lower-case characters with hyphens. Stops the program when the
// generator gives no bytes.
std::string random_uuid_v4();

}  // namespace xstd
