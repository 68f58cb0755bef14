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
#include <memory>
#include <string>

namespace runtime {

// The runtime's version, which a module must have been built with.
const char* RuntimeVersion();

// The function `entry` of the module `file` (for example "quindle-atspi.so"),
// loaded now if it is not yet; or why it cannot be had.
std::expected<void*, std::string> LoadModuleEntry(const char* file, const char* entry);

// The object that the entry `entry` of the module `file` makes from `args`
// for this runtime (ModuleEntry.h gives the module's side); or why there is
// none: the module is missing, of another version, or could not make it.
template <typename Interface, typename... Args>
std::expected<std::unique_ptr<Interface>, std::string> OpenModule(const char* file, const char* entry,
                                                                  Args&... args) {
  const auto function = LoadModuleEntry(file, entry);
  if (!function) return std::unexpected(function.error());
  using Entry = Interface* (*)(const char* version, std::string& error, Args&...);
  std::string error;
  std::unique_ptr<Interface> made(reinterpret_cast<Entry>(*function)(RuntimeVersion(), error, args...));
  if (!made) return std::unexpected(error.empty() ? std::string(file) + " made nothing" : error);
  return made;
}

}  // namespace runtime
