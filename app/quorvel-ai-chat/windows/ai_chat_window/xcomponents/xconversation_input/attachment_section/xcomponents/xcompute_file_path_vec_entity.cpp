/*
 * Turns the file dialog's answer into the message's attachment list. The task waits for the
 * answer, then does the rest in one update of the application: it upgrades both weak handles,
 * checks the number of files, tests the head of each, and only then empties the list and refills
 * it. Each change of the list goes with an event that carries the position, so whoever follows the
 * events stays in step with the items. Removal by position keeps to the same pairing.
 */
#include "windows/ai_chat_window/xcomponents/xconversation_input/attachment_section/xcomponents/xcompute_file_path_vec_entity.h"

#include <array>
#include <algorithm>
#include <vector>

#include "xfile/file.h"
#include "xfile/image.h"
#include "xfile/pdf.h"
#include "xfile/text.h"
#include "xfile/video.h"
#include "xlog/xlog.h"
#include "xstd/string_utf.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xconversation_input::attachment_section::xcomponents {

using loom::app::App;
using loom::app::Entity;
using loom::app::ListChangeEvent;
using models::conversation::AttachedFile;

namespace {
constexpr std::string_view kTarget = kComputeFilePathsTarget;
}

xstd::Result<AttachmentTests> test_attachment(const std::filesystem::path& path) {
  // A failed read leaves as an error, which the caller can tell from a file that was read but
  // passed no test.
  xfile::file::FileHead head = TRY(xfile::file::read_file_head(path, kAttachmentHeadBytes));
  AttachmentTests tests;
  // An empty head skips the tests, so all four flags stay false and the caller turns the file down
  // as unsupported.
  if (!head.bytes.empty()) {
    // NOTE: the video test reads a whole window; a shorter file is padded
    // with zeros, as the window starts.
    std::array<std::uint8_t, xfile::video::kVideoHeaderBytes> window {};
    // The copy has no bound of its own: the window must be at least as long as the head, so
    // kVideoHeaderBytes and kAttachmentHeadBytes have to be changed with each other in mind.
    std::copy(head.bytes.begin(), head.bytes.end(), window.begin());
    // These three tests see the bytes read without the padding: a 10-byte file is judged on 10
    // bytes.
    const xfile::Bytes bytes(head.bytes.data(), head.bytes.size());
    tests.is_image_file = xfile::image::is_image_file(bytes);
    tests.is_pdf_file = xfile::pdf::is_pdf_file(bytes);
    tests.is_plain_text_file = xfile::text::is_text_head(bytes, head.cut);
    tests.is_video_file = xfile::video::is_video_file(window);
  }
  XLOG_DEBUG(kTarget, "is_image_file={}", tests.is_image_file);
  XLOG_DEBUG(kTarget, "is_pdf_file={}", tests.is_pdf_file);
  XLOG_DEBUG(kTarget, "is_plain_text_file={}", tests.is_plain_text_file);
  XLOG_DEBUG(kTarget, "is_video_file={}", tests.is_video_file);
  return tests;
}

std::string unreadable_file_toast(const std::filesystem::path& path) {
  return "Unable to read " + xstd::string_utf::clean_name(path.filename().string());
}

// The parameters are taken by value because the coroutine must own them across the wait; a
// reference could dangle by the time the dialog closes.
scheduler::Task<xstd::Result<void>> compute_file_path_vec_entity(loom::app::AsyncApp app,
                                                                 scheduler::Receiver<loom::platform::PathsAnswer> answer,
                                                                 loom::app::WeakEntity<xtoaster::Toaster> weak_toaster,
                                                                 loom::app::WeakEntity<AttachmentList> weak_list) {
  auto received = co_await std::move(answer);
  if (!received) co_return xstd::error("Canceled");
  if (received->is_error()) {
    // The user hears why no chooser opened (none installed, one that
    // failed); the log gets the error from the caller.
    xstd::Error failed = std::move(*received).error();
    (void)app.update([&](App& cx) {
      // The toast is best effort: without a toaster it is skipped, and the error still goes back
      // to the caller below.
      if (auto toaster = weak_toaster.upgrade()) xtoaster::show_toast(cx, *toaster, xstd::SharedString(failed.message()));
    });
    co_return std::move(failed);
  }
  auto chosen = std::move(*received).value();
  co_return app.try_update([&](App& cx) -> xstd::Result<void> {
    const auto toaster = TRY(weak_toaster.upgrade_or_released());
    const auto list = TRY(weak_list.upgrade_or_released());
    // The handles come first, so a released list or toaster ends the task with an error even when
    // the dialog was dismissed.
    if (!chosen) return xstd::ok();
    if (chosen->size() > kMaxAttachments) {
      xtoaster::show_toast(cx, toaster, xstd::SharedString::from_static(kTooManyFilesToast));
      return xstd::ok();
    }
    // Files are sorted out before the list is touched. If the second of three fails, `kept` holds
    // the first and third in the chosen order; if all fail, the old list is still emptied below.
    std::vector<std::filesystem::path> kept;
    for (const auto& path : *chosen) {
      auto tests = test_attachment(path);
      if (tests.is_error()) {
        XLOG_ERROR(kTarget, "attachment_error={}", tests.error().display_chain());
        xtoaster::show_toast(cx, toaster, xstd::SharedString(unreadable_file_toast(path)));
        continue;
      }
      if (tests->any()) {
        kept.push_back(path);
      } else {
        xtoaster::show_toast(cx, toaster, xstd::SharedString::from_static(kUnsupportedFileToast));
      }
    }
    list.update(cx, [](AttachmentList& items, auto& lcx) {
      items.clear();
      lcx.emit(ListChangeEvent<AttachedFile>::cleared());
    });
    for (auto& path : kept) {
      auto entity = cx.new_entity<AttachedFile>([&](auto&) { return AttachedFile {std::move(path)}; });
      list.update(cx, [&](AttachmentList& items, auto& lcx) {
        items.push_back(std::move(entity));
        // The position is read after the push, so the first file reports 0 and the second 1.
        lcx.emit(ListChangeEvent<AttachedFile>::inserted(items.size() - 1));
      });
    }
    cx.notify(list.entity_id());
    return xstd::ok();
  });
}

void remove_attachment(const Entity<AttachmentList>& list, std::size_t position, App& app) {
  list.update(app, [&](AttachmentList& items, auto& cx) {
    if (position >= items.size()) return;
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(position));
    // The event names the place the item had before the erase; later items have already moved down
    // by one.
    cx.emit(ListChangeEvent<AttachedFile>::removed(position));
    cx.notify();
  });
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xconversation_input::attachment_section::xcomponents
