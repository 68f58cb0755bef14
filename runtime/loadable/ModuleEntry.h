// The module's side of the handshake that every runtime module does: its entry symbol and the version check.
//
// A module exports one C function, marked QUINDLE_MODULE_ENTRY, of the form
//   Interface* quindle_open_<name>(const char* version, std::string& error, Args&... args)
// which begins with `if (!AcceptRuntimeVersion(kFile, version, error)) return nullptr;`
// and then makes its object. The runtime calls it through OpenModule
// (LoadableModule.h), which turns a null result into the error given.
#pragma once

#include <cstring>
#include <string>

#include "runtime/loadable/Version.h"

#define QUINDLE_MODULE_ENTRY extern "C" __attribute__((visibility("default")))

namespace runtime {

// Whether the runtime that loads the module is the one it was built with;
// when not, says so in `error`. The interfaces between them have no version
// of their own, so any other version is refused.
inline bool AcceptRuntimeVersion(const char* module_file, const char* version, std::string& error) {
  if (version != nullptr && std::strcmp(version, kRuntimeVersion) == 0) return true;
  error = std::string(module_file) + " is of runtime version " + kRuntimeVersion + ", not " +
          (version != nullptr ? version : "(none)");
  return false;
}

}  // namespace runtime
