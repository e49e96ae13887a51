// The library whose line the whole-program test looks for: only the probe
// child started during the test loads it.
extern "C" __attribute__((visibility("default"))) int qtProbeAnswer() { return 42; }
