#pragma once
// The content of a chat message: one plain text, or a list of parts (text,
// an attached file, a fetched link). Stored in the `content` column of the
// messages table as compact JSON: a JSON string for a text, a JSON array of
// part objects tagged by "type" for a list of parts:
//
//   "hello"
//   [{"type":"text","text":"see"},{"type":"file","path":"/d/a.pdf","name":null,"file_type":"PDF"}]
//
// Three part kinds exist only in memory, between a provider's answer and its
// storage (a remote file, base64 text, raw bytes); storing one is refused.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "xjson/codec.h"
#include "xstd/result.h"
#include "xstd/shared_string.h"

namespace ai {

enum class FileType { Pdf, Jpg, Wav, Mp4, Png, Txt, Webp, Unknown };
XJSON_DECLARE_ENUM(FileType);

// An attached or generated file, copied into the data folder's "files".
struct File {
  xstd::SharedString path;
  std::optional<xstd::SharedString> name;
  FileType file_type { FileType::Unknown };
  bool operator==(const File&) const = default;
};
XJSON_DECLARE_RECORD(File);

// A link whose page was fetched for the model.
struct Link {
  xstd::SharedString url;
  xstd::SharedString content;
  bool operator==(const Link&) const = default;
};
XJSON_DECLARE_RECORD(Link);

// A file still at a URL (in memory only).
struct RemoteFile {
  xstd::SharedString url;
  bool operator==(const RemoteFile&) const = default;
};
XJSON_DECLARE_RECORD(RemoteFile);

// A file given as base64 text (in memory only).
struct Base64File {
  xstd::SharedString base64;
  bool operator==(const Base64File&) const = default;
};
XJSON_DECLARE_RECORD(Base64File);

// A file given as bytes (in memory only).
struct BytesFile {
  std::vector<std::uint8_t> bytes;
  bool operator==(const BytesFile&) const = default;
};
XJSON_DECLARE_RECORD(BytesFile);

// The variants of Part, each with one member named after it.
struct TextPart {
  xstd::SharedString text;
  bool operator==(const TextPart&) const = default;
};
XJSON_DECLARE_RECORD(TextPart);
struct FilePart {
  File file;
  bool operator==(const FilePart&) const = default;
};
XJSON_DECLARE_RECORD(FilePart);
struct LinkPart {
  Link link;
  bool operator==(const LinkPart&) const = default;
};
XJSON_DECLARE_RECORD(LinkPart);
struct RemoteFilePart {
  RemoteFile remote_file;
  bool operator==(const RemoteFilePart&) const = default;
};
XJSON_DECLARE_RECORD(RemoteFilePart);
struct Base64FilePart {
  Base64File base64_file;
  bool operator==(const Base64FilePart&) const = default;
};
XJSON_DECLARE_RECORD(Base64FilePart);
struct BytesFilePart {
  BytesFile bytes_file;
  bool operator==(const BytesFilePart&) const = default;
};
XJSON_DECLARE_RECORD(BytesFilePart);

// One part: Text, File, Link (stored), RemoteFile, Base64File, BytesFile
// (in memory only), in this order.
struct Part : std::variant<TextPart, FilePart, LinkPart, RemoteFilePart, Base64FilePart, BytesFilePart> {
  using variant::variant;
  static Part text(xstd::SharedString text) { return TextPart { std::move(text) }; }
};
XJSON_DECLARE(Part);

// Text or Parts, in this order.
struct Content : std::variant<xstd::SharedString, std::vector<Part>> {
  using variant::variant;
  bool is_text() const { return index() == 0; }
  const xstd::SharedString* text() const { return std::get_if<0>(this); }
  const std::vector<Part>* parts() const { return std::get_if<1>(this); }

  // Appends a part; a text content first becomes a list whose first part is
  // that text.
  void push_part(Part part);
};
XJSON_DECLARE(Content);

// The stored JSON text of a content value. Fails for the in-memory-only
// parts ("the enum variant Part::RemoteFile cannot be serialized").
xstd::Result<std::string> serialize_message_content(const Content& content);
// Reads stored content; the text must hold exactly one JSON value.
xstd::Result<Content> deserialize_message_content(std::string_view text);

}  // namespace ai
