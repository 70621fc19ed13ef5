#pragma once
// The release archive's download: a GET of the release's URL (each address
// checked, see checked_get) streamed into a file of the user's alone (mode
// 0600) through a fixed 8 KiB buffer, hashed as it comes, and stopped as
// soon as it runs past the release's size. A download that fails leaves
// nothing behind.
//
//   auto got = TRY(co_await xrequest_update_file(app, client, release, path, UrlPolicy {}));
//   got.size, got.sha256

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string_view>

#include "loom/app/app.h"
#include "scheduler/task.h"
#include "xstd/result.h"
#include "xupdate/checked_get.h"
#include "xupdate/verify_archive.h"
#include "xupdate/xrequest_release.h"

namespace xupdate {

inline constexpr std::size_t kDownloadBufferBytes = 8192;
inline constexpr std::string_view kUpdateFileTarget = "xupdate::xrequest_update_file";

// The file is made (emptied when it exists) before the request. A status
// outside 200 to 299 fails with "Failed to download update file,
// app_version=" and the release's version; a body longer than the
// release's size with "update archive size mismatch, size=" and what came
// past it; a read or write failure with that error; "app was released" when
// the application is gone. The file is removed after any failure.
scheduler::Task<xstd::Result<DownloadedArchive>> xrequest_update_file(loom::app::WeakApp app,
                                                                      std::shared_ptr<http_client::HttpClient> client,
                                                                      Release release, std::filesystem::path file_path,
                                                                      UrlPolicy policy);

}  // namespace xupdate
