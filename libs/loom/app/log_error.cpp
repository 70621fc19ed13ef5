/*
 * Writes the error's whole display chain as one record, passing the caller's file name twice and
 * its line.
 */
#include "loom/app/log_error.h"

#include "xlog/xlog.h"

namespace loom::app {

void log_error_with_location(const xstd::Error& error, std::source_location location) {
  ::xlog::detail::emit(::xlog::Level::Error, location.file_name(), location.file_name(), location.line(),
                       error.display_chain());
}

}  // namespace loom::app
