#pragma once
// SemanticVersion: a version text of the semantic-versioning form
// MAJOR.MINOR.PATCH[-PRE][+BUILD], read strictly: numbers without leading
// zeros, identifiers of ASCII letters, digits and hyphens, none empty.
//
//   auto v = TRY(SemanticVersion::parse("0.16.0-beta.1"));
//   v.to_string();   // "0.16.0-beta.1"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "xstd/result.h"

namespace xupdate {

struct SemanticVersion {
  std::uint64_t major { 0 };
  std::uint64_t minor { 0 };
  std::uint64_t patch { 0 };
  std::vector<std::string> pre;
  std::vector<std::string> build;

  static xstd::Result<SemanticVersion> parse(std::string_view text);
  std::string to_string() const;
  friend bool operator==(const SemanticVersion&, const SemanticVersion&) = default;
};

}  // namespace xupdate
