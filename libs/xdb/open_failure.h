#pragma once
// What kind of obstacle kept the application's database from being opened
// or brought up to date, read from the error that init or migrate gave: what
// the user can do differs by kind (move a damaged file aside, free space,
// give the rights back).
//
//   switch (xdb::open_failure_of(error)) { case xdb::OpenFailure::NoSpace: ... }

#include <cstdint>

#include "xstd/error.h"

namespace xdb {

enum class OpenFailure : std::uint8_t {
  // Not a database, or a database whose pages do not hold together.
  Damaged,
  // Migrated by a newer program: this one does not know its schema.
  Newer,
  // The file or its folder may not be written (or made) by this user.
  NoRights,
  // The disk (or the file's allowed size) is full.
  NoSpace,
  // Another connection holds its lock beyond the busy timeout.
  Busy,
  Other,
};

OpenFailure open_failure_of(const xstd::Error& error);

}  // namespace xdb
