// fontconfig keeps allocations of every configuration it builds (the svg
// renderer that draws the icons builds one) until the process ends; they
// are the library's, not this program's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
