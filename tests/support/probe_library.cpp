// A library that only the tests' own child processes load, so that they
// know who maps it.
extern "C" __attribute__((visibility("default"))) int probeLibraryAnswer() { return 42; }
