// The runtime's own loadable modules: parts that pull in large libraries and are loaded only when needed.
//
// A module is a shared object built with the runtime (fontconfig's look-ups,
// the accessibility bridge). It exports one C function, which takes the
// runtime's version and gives out an object behind an interface the runtime
// defines; it calls nothing of the runtime's but that interface's virtual
// functions. It is looked for in the folders the dynamic loader searches for
// the program's libraries first, which include the program's run path: every
// test built here has one to the build tree's modules, and a program built
// against the installed runtime one to the installed modules; then in
// <prefix>/<libdir>/quindle beside an installed program in <prefix>/bin,
// whatever the prefix; last in that folder of the prefix the runtime was
// configured for. A module stays loaded until the process ends: the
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
