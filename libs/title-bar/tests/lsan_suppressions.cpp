// Libraries that keep allocations of their own past their last use:
// fontconfig (its caches and the configurations the svg renderer builds)
// and Mesa's software driver (shader variants and context state).
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:swrast_dri.so\nleak:libgallium\n";
}
