// fontconfig (the text around formulas) and Mesa's software driver (the
// pixel tests) keep allocations of their own past their last use: caches,
// font sets, shader variants and context state. They are the libraries',
// not this program's.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:swrast_dri.so\nleak:libgallium\n";
}
