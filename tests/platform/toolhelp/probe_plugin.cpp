// A library that only the probe child loads, so its usage count is known.
extern "C" __attribute__((visibility("default"))) int toolhelpProbeAnswer() { return 42; }
