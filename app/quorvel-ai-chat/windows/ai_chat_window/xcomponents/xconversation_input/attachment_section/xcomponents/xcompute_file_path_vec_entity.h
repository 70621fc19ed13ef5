#pragma once
// The check of the files chosen for a message and the attachment list's
// changes. A choice of at most three files replaces the list with those
// that pass one of four tests on their first 1024 bytes (a JPEG, PNG or
// WebP image, a PDF, UTF-8 text, an MP4 video: names and extensions play
// no part); each other file gets a toast of its own. A file shorter than
// 1024 bytes is tested on what it holds, a character cut by the 1024th
// byte still counts as text, and a file that cannot be read is named in a
// toast and left out like an unsupported one.
//
//   auto answer = app.platform().prompt_for_paths({.files = true, .multiple = true});
//   task_detach_and_log_err(app, compute_file_path_vec_entity(app.to_async(), std::move(answer), toaster.downgrade(),
//                                                             list.downgrade()));
//
// The toaster and the list are held weakly while the dialog is open: the
// application may quit meanwhile.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "loom/app/app.h"
#include "loom/app/entity_list.h"
#include "loom/platform/services.h"
#include "models/conversation/transient_conversation.h"
#include "scheduler/oneshot.h"
#include "scheduler/task.h"
#include "windows/xtoaster/xtoaster.h"
#include "xstd/result.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xconversation_input::attachment_section::xcomponents {

inline constexpr std::string_view kComputeFilePathsTarget =
    "quorvel_ai_chat::windows::ai_chat_window::xcomponents::xconversation_input::attachment_section::xcomponents::"
    "xcompute_file_path_vec_entity";
inline constexpr std::size_t kMaxAttachments = 3;
inline constexpr std::size_t kAttachmentHeadBytes = 1024;
inline constexpr std::string_view kTooManyFilesToast = "Please select 3 files only";
inline constexpr std::string_view kUnsupportedFileToast = "Please select supported files (jpg, png, pdf, plain text)";

using AttachmentList = loom::app::EntityList<models::conversation::AttachedFile>;

struct AttachmentTests {
  bool is_image_file { false };
  bool is_pdf_file { false };
  bool is_plain_text_file { false };
  bool is_video_file { false };

  bool any() const { return is_image_file || is_pdf_file || is_plain_text_file || is_video_file; }
};

// The four tests on the file's head (an empty file passes none); the
// file's open or read error.
xstd::Result<AttachmentTests> test_attachment(const std::filesystem::path& path);

// "Unable to read <file name>".
std::string unreadable_file_toast(const std::filesystem::path& path);

// The file-check task: awaits the dialog's answer (its failure, shown in a
// toast, or "Canceled" for a dropped answer, ends the task with that
// error) and replaces the list as above; a dismissed dialog or more than
// three files change nothing.
scheduler::Task<xstd::Result<void>> compute_file_path_vec_entity(
    loom::app::AsyncApp app, scheduler::Receiver<loom::platform::PathsAnswer> answer,
    loom::app::WeakEntity<xtoaster::Toaster> toaster, loom::app::WeakEntity<AttachmentList> list);

// Takes the entry at `position` out of the list (Removed with the
// position); a position past the end, left by a list that changed since
// it was drawn, changes nothing.
void remove_attachment(const loom::app::Entity<AttachmentList>& list, std::size_t position, loom::app::App& app);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xconversation_input::attachment_section::xcomponents
