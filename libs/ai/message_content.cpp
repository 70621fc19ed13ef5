/*
 * Maps message content to its stored JSON and back, and to its diagnostic form. The record tables
 * give each part its members, the Part table adds the "type" tag, and Content itself is untagged,
 * told apart by being a string or an array. Saving goes through serialize_message_content, which
 * turns away in-memory parts before the writer starts; loading goes through the same tables in
 * reverse.
 */
#include "ai/message_content.h"

#include "xjson/record.h"

namespace ai {

// In each pair the first string is the stored one and the second the diagnostic one. Changing a
// first string would leave rows already saved with the old one unmatched.
XJSON_ENUM(FileType, { "PDF", "Pdf" }, { "JPG", "Jpg" }, { "WAV", "Wav" }, { "MP4", "Mp4" }, { "PNG", "Png" },
           { "TXT", "Txt" }, { "WEBP", "Webp" }, { "UNKNOWN", "Unknown" })

XJSON_RECORD(File, "File", XJSON_FIELD(path), XJSON_FIELD(name), XJSON_FIELD(file_type))
XJSON_RECORD(Link, "Link", XJSON_FIELD(url), XJSON_FIELD(content).debug_with(xjson::debug_cut<96>))
// The diagnostic form names the remote file record "File".
XJSON_RECORD(RemoteFile, "File", XJSON_FIELD(url))
XJSON_RECORD(Base64File, "Base64File", XJSON_FIELD(base64).debug_with(xjson::debug_cut<96>))
XJSON_RECORD(BytesFile, "BytesFile", XJSON_FIELD(bytes).debug_with(xjson::debug_masked))

XJSON_RECORD(TextPart, "Text", XJSON_FIELD(text).debug_with(xjson::debug_cut<96>))
XJSON_RECORD(FilePart, "File", XJSON_FIELD(file).flatten())
XJSON_RECORD(LinkPart, "Link", XJSON_FIELD(link).flatten())
XJSON_RECORD(RemoteFilePart, "RemoteFile", XJSON_FIELD(remote_file).flatten())
XJSON_RECORD(Base64FilePart, "Base64File", XJSON_FIELD(base64_file).flatten())
XJSON_RECORD(BytesFilePart, "BytesFile", XJSON_FIELD(bytes_file).flatten())

XJSON_TAGGED(Part, "Part", "type", xjson::fields("text", "Text"), xjson::fields("file", "File"),
             xjson::fields("link", "Link"), xjson::never("RemoteFile"), xjson::never("Base64File"),
             xjson::never("BytesFile"))

namespace {
// The alternatives stand in the order of Content's variant, text at 0 and parts at 1; the empty
// tags reflect that neither form is marked in the JSON.
struct ContentDesc {
  static constexpr std::string_view name = "Content";
  static constexpr xjson::Alt alts[] = { xjson::wraps("", "Text"), xjson::wraps("", "Parts") };
};
}  // namespace

XJSON_SCAN_THROUGH_TREE(Content)

bool xjson_read(const xjson::Value& value, Content& out, xjson::Cx& cx) {
  return xjson::detail::read_untagged<ContentDesc>(value, out, cx);
}

void xjson_write(xjson::Writer& writer, const Content& value) { xjson::detail::write_untagged<ContentDesc>(writer, value); }

void xjson_debug(xjson::DebugWriter& writer, const Content& value) {
  // text() gives null when a list is held, which is why parts() can be dereferenced below.
  if (const xstd::SharedString* text = value.text()) {
    writer.wrapped("Text", [&] { xjson::debug_cut<96>(writer, *text); });
    return;
  }
  writer.wrapped("Parts", [&] { xjson::debug(writer, *value.parts()); });
}

void Content::push_part(Part part) {
  if (auto* text = std::get_if<0>(this)) {
    std::vector<Part> parts;
    // The text is moved into the new list before emplace destroys the string it lives in. Pushing
    // a file onto "hello" gives two parts, the text and then the file; an empty text still becomes
    // a first part.
    parts.push_back(TextPart { std::move(*text) });
    parts.push_back(std::move(part));
    emplace<1>(std::move(parts));
    return;
  }
  std::get<1>(*this).push_back(std::move(part));
}

xstd::Result<std::string> serialize_message_content(const Content& content) {
  if (const auto* parts = content.parts()) {
    for (const Part& part : *parts) {
      // The numbers are positions in Part's variant, so reordering its alternatives means changing
      // these cases too.
      switch (part.index()) {
        case 3: return xstd::error("the enum variant Part::RemoteFile cannot be serialized");
        case 4: return xstd::error("the enum variant Part::Base64File cannot be serialized");
        case 5: return xstd::error("the enum variant Part::BytesFile cannot be serialized");
        default: break;
      }
    }
  }
  // Room for the text and a little escaping up front: a long reply saved
  // every second would otherwise hold two buffers at each growth.
  std::size_t text_size = 0;
  if (const auto* text = content.text()) text_size = text->size();
  if (const auto* parts = content.parts())
    for (const Part& part : *parts)
      if (const auto* text = std::get_if<TextPart>(&part)) text_size += text->text.size();
  std::string out;
  // A text of 3200 bytes reserves 3200 + 100 + 64 = 3364. File and link parts are not counted, so
  // a list of them may still make the string grow.
  out.reserve(text_size + text_size / 32 + 64);
  xjson::Writer writer(out);
  xjson::Codec<Content>::write(writer, content);
  return out;
}

xstd::Result<Content> deserialize_message_content(std::string_view text) { return xjson::from_str<Content>(text); }

}  // namespace ai
