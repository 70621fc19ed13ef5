#pragma once
// Content-based file-format detection by standard signatures; the name of a
// file never matters.
//
//   auto format = xfile::detect_file_format(xfile::bytes_of(header));
//   if (format == xfile::FileFormat::Png) ...
//
// Only the first kMaxDetectBytes bytes are looked at. Plain text is never
// reported here: it is what `xfile_format` makes of valid UTF-8 without a
// signature.
//
// MPEG-4 Part 14 files (an "ftyp" box at offset 4) are classified by their
// major brand:
//   Mp4 (the general kind): isom, iso2-iso9, mp41, mp42, mp71, avc1, av01,
//     dash, msdh, msix, mmp4, MSNV, NDAS, XAVC; an unknown major brand whose
//     compatible brands include one of these
//   Mp4Audio: "M4A ", "M4B ", "M4P ", "F4A ", "F4B "
//   Mp4Video: "M4V ", "M4VH", "M4VP", "F4V ", "F4P "
//   QuickTime: "qt  "; ThreeGpp: "3gp.", "3ge.", "3gg.", "3gs.";
//   ThreeGpp2: "3g2.", "KDDI"; Heif: heic, heix, hevc, hevx, heim, heis, mif1,
//   msf1; Avif: avif, avis
//   any other brand: arbitrary binary data.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace xfile {

using Bytes = std::span<const std::uint8_t>;

inline Bytes bytes_of(std::string_view text) { return { reinterpret_cast<const std::uint8_t*>(text.data()), text.size() }; }

inline constexpr std::size_t kMaxDetectBytes = 36870;

enum class FileFormat {
  Empty,
  ArbitraryBinaryData,
  PlainText,
  Jpeg,
  Png,
  Webp,
  Gif,
  Bmp,
  Tiff,
  Pdf,
  Wav,
  Avi,
  Mp3,
  Ogg,
  Flac,
  Mp4,
  Mp4Audio,
  Mp4Video,
  QuickTime,
  ThreeGpp,
  ThreeGpp2,
  Heif,
  Avif,
  Matroska,
  Webm,
  Zip,
  Gzip,
};

FileFormat detect_file_format(Bytes bytes);

// The name written in log lines, such as "PNG" or "MPEG-4 Part 14 Audio".
std::string_view file_format_name(FileFormat format);
// The format's usual extension without the dot: "png", "mp4", "bin" for
// arbitrary binary data, "empty" for the empty kind.
std::string_view file_format_usual_extension(FileFormat format);

}  // namespace xfile
