// The runtime's own loadable modules: parts that pull in large libraries and are loaded only when needed.
//
// A module is a shared object built with the runtime (fontconfig's look-ups,
// the accessibility bridge). It exports one C function, which takes the
// runtime's version and gives out an object behind an interface the runtime
// defines; it calls nothing of the runtime's but that interface's virtual
// functions. It is looked for by its file name first, which finds the build
// tree's modules through the run path every program built there has, then in
// the folder where the runtime's modules are installed (installed programs
// have no run path). A module stays loaded until the process ends: the
// libraries it brings keep state of their own.
#pragma once

#include <expected>
#include <string>

namespace runtime {

// The runtime's version, which a module must have been built with.
const char* RuntimeVersion();

// The function `entry` of the module `file` (for example "quindle-atspi.so"),
// loaded now if it is not yet; or why it cannot be had.
std::expected<void*, std::string> LoadModuleEntry(const char* file, const char* entry);

}  // namespace runtime
