// A library that only the tests' own child processes load.
extern "C" __attribute__((visibility("default"))) int reliabilityProbeAnswer() { return 42; }
