// What the build puts into the executable beside its code: the compiled
// resource file and the module settings.  The program's resources/ build
// defines these symbols; the start-up code and the resource loader read them.
#pragma once

extern "C" {
extern const unsigned char moduleResourcesBegin[];
extern const unsigned char moduleResourcesEnd[];
extern const char moduleName[];         // NAME of the module settings, e.g. "TARVELIN"
extern const char moduleDescription[];  // DESCRIPTION, the name shown to users
}
