// Libraries loaded at run time (the GL drivers SDL and EGL open) stay loaded
// until the test program exits: the leak checker then still reads their
// globals, so what they keep there counts as reachable and its stacks name
// their modules. Unloaded, a driver's own allocation shows as a leak from an
// unknown module that no suppression can name.
extern "C" int dlclose(void*) { return 0; }
