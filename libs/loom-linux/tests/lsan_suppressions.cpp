// Mesa's software driver keeps allocations of its own (shader variants,
// context state) past the last GL call and unloads without freeing them;
// they are the driver's, not this program's.
extern "C" const char* __lsan_default_suppressions() { return "leak:swrast_dri.so\nleak:libgallium\n"; }
