// GIO 2.74 leaks three 8-byte blocks each time libsecret builds an item
// proxy through g_async_initable_new_async, even though every item is
// released (with G_SLICE=always-malloc no instance survives). The
// suppression names that one frame; leaks anywhere else stay visible. GLib
// has no frame pointers, so allocation stacks are taken the slow way here.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
extern "C" const char* __lsan_default_suppressions() { return "leak:g_async_initable_new_valist_async\n"; }

