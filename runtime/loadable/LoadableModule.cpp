// Finds and loads the runtime's modules with dlopen: the run path first, then the install folder.
#include "runtime/loadable/LoadableModule.h"

#include <dlfcn.h>

#ifndef QUINDLE_VERSION
#define QUINDLE_VERSION "0"
#endif
#ifndef QUINDLE_MODULE_DIR
#define QUINDLE_MODULE_DIR "/usr/lib/quindle"
#endif

namespace runtime {

const char* RuntimeVersion() { return QUINDLE_VERSION; }

std::expected<void*, std::string> LoadModuleEntry(const char* file, const char* entry) {
  // RTLD_NODELETE: dlclose below only drops this reference; the module stays.
  constexpr int kFlags = RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE;
  void* module = dlopen(file, kFlags);
  std::string why;
  if (module == nullptr) {
    why = dlerror();
    module = dlopen((std::string(QUINDLE_MODULE_DIR "/") + file).c_str(), kFlags);
  }
  if (module == nullptr) return std::unexpected(why + "; " + dlerror());
  void* function = dlsym(module, entry);
  dlclose(module);
  if (function == nullptr) return std::unexpected(std::string(file) + " has no " + entry);
  return function;
}

}  // namespace runtime
