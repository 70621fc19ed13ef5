#include "xmath/xinit.h"

#include "loom/app/app.h"
#include "xlog/xlog.h"
#include "xmath/typst_manager.h"

namespace xmath {

void init(loom::app::App& app) {
  app.set_global(build_typst_manager());
  XLOG_DEBUG("xmath::xinit", "xmath is initialized");
}

}  // namespace xmath
