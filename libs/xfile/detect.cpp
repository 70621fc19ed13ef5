/*
 * Names a file's format from its leading bytes, then maps that format to a display name or an
 * extension. detect_file_format trims the input, runs its tests in a fixed order and returns at
 * the first hit; input that matches none is ArbitraryBinaryData. The helpers come in two kinds:
 * starts_with checks the bounds itself, while be32, le32 and brand_at read unchecked and rely on a
 * size test in their caller. No state is kept between calls.
 */
#include "xfile/detect.h"

#include <algorithm>
#include <array>
#include <optional>

namespace xfile {

namespace {

using Brand = std::string_view;

// Input too short for the magic is a plain mismatch, so callers need no size test of their own.
// The cast to unsigned matters where char is signed: 0xFF in a literal would otherwise be -1 and
// never equal the byte 255.
bool starts_with(Bytes bytes, std::size_t offset, std::string_view magic) {
  if (bytes.size() < offset + magic.size()) return false;
  return std::equal(magic.begin(), magic.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

// Big-endian, as ISO boxes store their size: 00 00 00 18 gives 24. The caller must make sure that
// offset + 4 bytes exist. Widening before the shift keeps a high first byte out of an int's sign
// bit.
std::uint32_t be32(Bytes bytes, std::size_t offset) {
  return (std::uint32_t(bytes[offset]) << 24) | (std::uint32_t(bytes[offset + 1]) << 16) |
         (std::uint32_t(bytes[offset + 2]) << 8) | bytes[offset + 3];
}

// Same precondition as be32, lowest byte first: 28 00 00 00 gives 40.
std::uint32_t le32(Bytes bytes, std::size_t offset) {
  return (std::uint32_t(bytes[offset + 3]) << 24) | (std::uint32_t(bytes[offset + 2]) << 16) |
         (std::uint32_t(bytes[offset + 1]) << 8) | bytes[offset];
}

// A view into the input rather than a copy, so it must not outlive those bytes.
Brand brand_at(Bytes bytes, std::size_t offset) { return { reinterpret_cast<const char*>(bytes.data() + offset), 4 }; }

template <std::size_t N>
bool one_of(Brand brand, const std::array<Brand, N>& brands) {
  return std::find(brands.begin(), brands.end(), brand) != brands.end();
}

// Consulted twice in detect_ftyp, for the major brand and for the compatible ones. The array sizes
// are written by hand: one too small does not compile, one too large leaves empty entries that
// match no four-byte brand.
constexpr std::array<Brand, 21> kGeneralMp4 { "isom", "iso2", "iso3", "iso4", "iso5", "iso6", "iso7", "iso8",
                                              "iso9", "mp41", "mp42", "mp71", "avc1", "av01", "dash", "msdh",
                                              "msix", "mmp4", "MSNV", "NDAS", "XAVC" };
// The trailing space is part of a brand; without it the comparison with four bytes would fail.
constexpr std::array<Brand, 5> kMp4Audio { "M4A ", "M4B ", "M4P ", "F4A ", "F4B " };
constexpr std::array<Brand, 5> kMp4Video { "M4V ", "M4VH", "M4VP", "F4V ", "F4P " };
constexpr std::array<Brand, 8> kHeif { "heic", "heix", "hevc", "hevx", "heim", "heis", "mif1", "msf1" };
constexpr std::array<Brand, 2> kAvif { "avif", "avis" };

// An ISO base media file: the box size, "ftyp", the major brand, the minor
// version and the compatible brands.
std::optional<FileFormat> detect_ftyp(Bytes bytes) {
  // Sixteen bytes reach past the minor version, which keeps the fixed reads below in bounds. An
  // empty result lets the caller try other signatures, whereas ArbitraryBinaryData at the end
  // settles the answer.
  if (bytes.size() < 16 || !starts_with(bytes, 4, "ftyp")) return std::nullopt;
  std::uint32_t box_size = be32(bytes, 0);
  // A smaller box could not hold its own header fields. This also turns away 0 and 1, which the
  // ISO format uses as special sizes.
  if (box_size < 16) return std::nullopt;
  Brand major = brand_at(bytes, 8);
  if (one_of(major, kGeneralMp4)) return FileFormat::Mp4;
  if (one_of(major, kMp4Audio)) return FileFormat::Mp4Audio;
  if (one_of(major, kMp4Video)) return FileFormat::Mp4Video;
  if (major == "qt  ") return FileFormat::QuickTime;
  // The fourth character is left open here, so "3g2a" and "3g2b" both match.
  if (major.starts_with("3g2") || major == "KDDI") return FileFormat::ThreeGpp2;
  if (major.starts_with("3gp") || major.starts_with("3ge") || major.starts_with("3gg") || major.starts_with("3gs"))
    return FileFormat::ThreeGpp;
  if (one_of(major, kHeif)) return FileFormat::Heif;
  if (one_of(major, kAvif)) return FileFormat::Avif;
  // The compatible brands begin at 16, and the scan stops at the end of the box or of the input,
  // whichever comes first: a box size of 24 checks offsets 16 and 20. Only general brands count,
  // so an unknown major brand with "heic" among its compatible ones stays binary data.
  std::size_t end = std::min<std::size_t>(box_size, bytes.size());
  for (std::size_t offset = 16; offset + 4 <= end; offset += 4)
    if (one_of(brand_at(bytes, offset), kGeneralMp4)) return FileFormat::Mp4;
  return FileFormat::ArbitraryBinaryData;
}

bool is_bmp(Bytes bytes) {
  // "BM" alone is too weak (text can start with it): the reserved words must
  // be zero and the info header size one of the known ones.
  if (bytes.size() < 18 || !starts_with(bytes, 0, "BM")) return false;
  if (bytes[6] || bytes[7] || bytes[8] || bytes[9]) return false;
  // The info header follows the 14-byte file header and opens with its own size, hence the minimum
  // of 18 bytes above.
  std::uint32_t info = le32(bytes, 14);
  return info == 12 || info == 40 || info == 52 || info == 56 || info == 64 || info == 108 || info == 124;
}

// A frame has no magic, only eleven set sync bits, so reserved field values are refused as well.
// FF FB 90 passes with version 3, layer 1, bitrate 9 and rate 0; a run of FF bytes fails on
// bitrate 15.
bool is_mp3_frame(Bytes bytes) {
  if (bytes.size() < 3 || bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0) return false;
  unsigned version = (bytes[1] >> 3) & 3, layer = (bytes[1] >> 1) & 3;
  unsigned bitrate = bytes[2] >> 4, rate = (bytes[2] >> 2) & 3;
  return version != 1 && layer != 0 && bitrate != 0xF && rate != 3;
}

// Both formats share the magic. The text "webm" is searched for instead of parsing the elements,
// and any other DocType counts as Matroska.
std::optional<FileFormat> detect_matroska(Bytes bytes) {
  if (!starts_with(bytes, 0, "\x1A\x45\xDF\xA3")) return std::nullopt;
  // The DocType element sits in the EBML header, within the first bytes.
  std::string_view head(reinterpret_cast<const char*>(bytes.data()), std::min<std::size_t>(bytes.size(), 64));
  return head.find("webm") != std::string_view::npos ? FileFormat::Webm : FileFormat::Matroska;
}

}  // namespace

FileFormat detect_file_format(Bytes bytes) {
  // The min is required: first() with a count above the span's size is undefined.
  bytes = bytes.first(std::min(bytes.size(), kMaxDetectBytes));
  if (bytes.empty()) return FileFormat::Empty;
  if (starts_with(bytes, 0, "\xFF\xD8\xFF")) return FileFormat::Jpeg;
  if (starts_with(bytes, 0, "\x89PNG\r\n\x1A\n")) return FileFormat::Png;
  if (starts_with(bytes, 0, "GIF87a") || starts_with(bytes, 0, "GIF89a")) return FileFormat::Gif;
  // RIFF is a shared container whose kind stands at offset 8, after the length. An unlisted kind
  // falls through to the tests below.
  if (starts_with(bytes, 0, "RIFF") && bytes.size() >= 12) {
    if (starts_with(bytes, 8, "WEBP")) return FileFormat::Webp;
    if (starts_with(bytes, 8, "WAVE")) return FileFormat::Wav;
    if (starts_with(bytes, 8, "AVI ")) return FileFormat::Avi;
  }
  if (starts_with(bytes, 0, "%PDF-")) return FileFormat::Pdf;
  if (auto format = detect_ftyp(bytes)) return *format;
  if (is_bmp(bytes)) return FileFormat::Bmp;
  // The explicit length of 4 keeps the NUL in the magic; a bare literal would end at it, leaving
  // "MM" alone to match.
  if (starts_with(bytes, 0, std::string_view("II*\0", 4)) || starts_with(bytes, 0, std::string_view("MM\0*", 4)))
    return FileFormat::Tiff;
  // "ID3" catches files that open with a tag, the frame test those that start straight with audio.
  if (starts_with(bytes, 0, "ID3") || is_mp3_frame(bytes)) return FileFormat::Mp3;
  if (starts_with(bytes, 0, "OggS")) return FileFormat::Ogg;
  if (starts_with(bytes, 0, "fLaC")) return FileFormat::Flac;
  if (auto format = detect_matroska(bytes)) return *format;
  // The second signature is the end record, which is all an empty archive has.
  if (starts_with(bytes, 0, "PK\x03\x04") || starts_with(bytes, 0, "PK\x05\x06")) return FileFormat::Zip;
  if (starts_with(bytes, 0, "\x1F\x8B")) return FileFormat::Gzip;
  return FileFormat::ArbitraryBinaryData;
}

// Without a default case, compilers can warn when a new enumerator has no name; the return after
// the switch serves values outside the enumeration. The views point at literals and stay valid.
std::string_view file_format_name(FileFormat format) {
  switch (format) {
    case FileFormat::Empty: return "Empty";
    case FileFormat::ArbitraryBinaryData: return "Arbitrary Binary Data";
    case FileFormat::PlainText: return "Plain Text";
    case FileFormat::Jpeg: return "JPEG";
    case FileFormat::Png: return "PNG";
    case FileFormat::Webp: return "WebP";
    case FileFormat::Gif: return "GIF";
    case FileFormat::Bmp: return "BMP";
    case FileFormat::Tiff: return "TIFF";
    case FileFormat::Pdf: return "PDF";
    case FileFormat::Wav: return "WAV";
    case FileFormat::Avi: return "AVI";
    case FileFormat::Mp3: return "MP3";
    case FileFormat::Ogg: return "Ogg";
    case FileFormat::Flac: return "FLAC";
    case FileFormat::Mp4: return "MPEG-4 Part 14";
    case FileFormat::Mp4Audio: return "MPEG-4 Part 14 Audio";
    case FileFormat::Mp4Video: return "MPEG-4 Part 14 Video";
    case FileFormat::QuickTime: return "QuickTime";
    case FileFormat::ThreeGpp: return "3GPP";
    case FileFormat::ThreeGpp2: return "3GPP2";
    case FileFormat::Heif: return "HEIF";
    case FileFormat::Avif: return "AVIF";
    case FileFormat::Matroska: return "Matroska";
    case FileFormat::Webm: return "WebM";
    case FileFormat::Zip: return "ZIP";
    case FileFormat::Gzip: return "GZIP";
  }
  return "Arbitrary Binary Data";
}

std::string_view file_format_usual_extension(FileFormat format) {
  switch (format) {
    case FileFormat::Empty: return "empty";
    case FileFormat::ArbitraryBinaryData: return "bin";
    case FileFormat::PlainText: return "txt";
    case FileFormat::Jpeg: return "jpg";
    case FileFormat::Png: return "png";
    case FileFormat::Webp: return "webp";
    case FileFormat::Gif: return "gif";
    case FileFormat::Bmp: return "bmp";
    case FileFormat::Tiff: return "tiff";
    case FileFormat::Pdf: return "pdf";
    case FileFormat::Wav: return "wav";
    case FileFormat::Avi: return "avi";
    case FileFormat::Mp3: return "mp3";
    case FileFormat::Ogg: return "ogg";
    case FileFormat::Flac: return "flac";
    // Three formats share one extension, so it cannot be mapped back to a single format.
    case FileFormat::Mp4:
    case FileFormat::Mp4Audio:
    case FileFormat::Mp4Video: return "mp4";
    case FileFormat::QuickTime: return "mov";
    case FileFormat::ThreeGpp: return "3gp";
    case FileFormat::ThreeGpp2: return "3g2";
    case FileFormat::Heif: return "heic";
    case FileFormat::Avif: return "avif";
    case FileFormat::Matroska: return "mkv";
    case FileFormat::Webm: return "webm";
    case FileFormat::Zip: return "zip";
    case FileFormat::Gzip: return "gz";
  }
  return "bin";
}

}  // namespace xfile
