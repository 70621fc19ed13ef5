#pragma once
// SemanticVersion: a version text of the semantic-versioning form
// MAJOR.MINOR.PATCH[-PRE][+BUILD], read strictly: numbers without leading
// zeros, identifiers of ASCII letters, digits and hyphens, none empty.
// Ordered by semantic-versioning precedence, and then by build metadata,
// which the updater counts too: 0.16.0 < 0.16.0+1 < 0.16.0+build.
//
//   auto v = TRY(SemanticVersion::parse("0.16.0-beta.1"));
//   v.to_string();   // "0.16.0-beta.1"
//   v < TRY(SemanticVersion::parse("0.16.0"));   // true

#include <compare>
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
  friend std::strong_ordering operator<=>(const SemanticVersion& a, const SemanticVersion& b);
};

}  // namespace xupdate
