# cmake -DFOLDER=<packs folder> -DFILES=<a;b;...> -DOUTPUT=<file.cpp> -P embed_packs.cmake
# Writes the pack files, in the order given, as the embedded pack folder:
# each entry its file name and its bytes.
cmake_policy(VERSION 3.25)
set(entries "")
set(index 0)
foreach(name IN LISTS FILES)
  file(READ "${FOLDER}/${name}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
  string(APPEND arrays "const unsigned char k${index}[] = {\n${bytes}0x00 };\n")
  string(APPEND entries "  { \"${name}\", true, std::string_view(reinterpret_cast<const char*>(k${index}), ${size}) },\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.tmp"
  "// Generated from the pack files by embed_packs.cmake; do not edit.\n"
  "#include \"theme/shadow_ui/xembedded_packs.h\"\n\n"
  "namespace theme::shadow_ui::xembedded_packs {\n\n"
  "namespace {\n${arrays}}  // namespace\n\n"
  "const std::array<PackEntry, ${index}> kPacks { {\n${entries}} };\n\n"
  "}  // namespace theme::shadow_ui::xembedded_packs\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
