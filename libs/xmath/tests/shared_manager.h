#pragma once
// The TypstManager of a test program, built once: the faces are parsed
// once, as in the app. Tests of other libraries set it as the global too.

#include "xmath/typst_manager.h"

namespace xmath::tests {

inline const TypstManager& shared_manager() {
  // NOTE: never torn down, as the app's global lives to the end.
  static const TypstManager* manager = new TypstManager(build_typst_manager());
  return *manager;
}

}  // namespace xmath::tests
