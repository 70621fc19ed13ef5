#pragma once
// The installer's download: a GET of the release's URL (each address
// checked, see checked_get) streamed into the installer file through a
// fixed 8 KiB buffer, so an installer of any size costs the same memory.
// The finished file is its owner's to run (mode 0700).
//
//   TRY(co_await xrequest_update_file(app, client, release, path, UrlPolicy {}));

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string_view>

#include "loom/app/app.h"
#include "scheduler/task.h"
#include "xstd/result.h"
#include "xupdate/checked_get.h"
#include "xupdate/xrequest_release.h"

namespace xupdate {

inline constexpr std::size_t kDownloadBufferBytes = 8192;
inline constexpr std::string_view kUpdateFileTarget = "xupdate::xrequest_update_file";

// The file is made (emptied when it exists) before the request. A status
// outside 200 to 299 fails with "Failed to download update file,
// app_version=" and the release's version, leaving the empty file; a read
// or write failure leaves what was written. "app was released" when the
// application is gone.
scheduler::Task<xstd::Result<void>> xrequest_update_file(loom::app::WeakApp app,
                                                         std::shared_ptr<http_client::HttpClient> client,
                                                         Release release, std::filesystem::path file_path,
                                                         UrlPolicy policy);

}  // namespace xupdate
