// One module of the load: copied under many names, each copy a file of its
// own, so each is a module of its own.
extern "C" __attribute__((visibility("default"))) int tarvelinBenchModule() { return 1; }
