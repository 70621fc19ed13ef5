// fontconfig keeps allocations of every configuration it builds (its
// caches and the font sets Pango's font maps take from it) past the last
// reference; they are the library's, not this program's. libxml2, under
// librsvg, drops the value of an entity a document declares.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:xmlParseEntityValue\n";
}
