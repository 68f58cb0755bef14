// Finds and loads the runtime's modules with dlopen: the loader's folders, then beside the program, then the install folder.
#include "runtime/loadable/LoadableModule.h"

#include "runtime/loadable/Version.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// Where the modules are installed: relative to the prefix, and in the prefix
// the build was configured for.
#ifndef QUINDLE_MODULE_RELATIVE_DIR
#define QUINDLE_MODULE_RELATIVE_DIR "lib/quindle"
#endif
#ifndef QUINDLE_MODULE_DIR
#define QUINDLE_MODULE_DIR "/usr/local/lib/quindle"
#endif

namespace runtime {
namespace {

// The folders the dynamic loader searches for the program's libraries
// (LD_LIBRARY_PATH, the program's run path, the system's), as it reports
// them. They are tried one by one rather than by handing dlopen a bare file
// name, which searches the run path of whatever object calls it: under the
// address sanitizer that is the sanitizer's library, not the program.
std::vector<std::string> LoaderFolders() {
  std::vector<std::string> folders;
  struct Close {
    void operator()(void* handle) const { dlclose(handle); }
  };
  std::unique_ptr<void, Close> program(dlopen(nullptr, RTLD_NOW));
  Dl_serinfo size{};
  if (!program || dlinfo(program.get(), RTLD_DI_SERINFOSIZE, &size) != 0) return folders;
  struct Free {
    void operator()(Dl_serinfo* info) const { std::free(info); }
  };
  std::unique_ptr<Dl_serinfo, Free> info(static_cast<Dl_serinfo*>(std::malloc(size.dls_size)));
  if (!info) return folders;
  *info = size;  // dls_size and dls_cnt tell dlinfo how much room it has
  if (dlinfo(program.get(), RTLD_DI_SERINFOSIZE, info.get()) != 0 ||
      dlinfo(program.get(), RTLD_DI_SERINFO, info.get()) != 0) {
    return folders;
  }
  for (unsigned int i = 0; i < info->dls_cnt; ++i) {
    if (info->dls_serpath[i].dls_name != nullptr && info->dls_serpath[i].dls_name[0] != '\0') {
      folders.emplace_back(info->dls_serpath[i].dls_name);
    }
  }
  return folders;
}

// The folder the modules of an installed program are in: <prefix>/bin/program
// has them in <prefix>/<libdir>/quindle, whatever the prefix.
std::string BesideProgram() {
  std::array<char, PATH_MAX> link{};
  const ssize_t length = readlink("/proc/self/exe", link.data(), link.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= link.size()) return {};
  std::string prefix(link.data(), static_cast<std::size_t>(length));
  // Two folders up from the program: its own, then bin.
  for (int up = 0; up < 2; ++up) {
    const std::size_t slash = prefix.rfind('/');
    if (slash == std::string::npos) return {};
    prefix.resize(slash);
  }
  return prefix + "/" + QUINDLE_MODULE_RELATIVE_DIR;
}

}  // namespace

const char* RuntimeVersion() { return kRuntimeVersion; }

std::expected<void*, std::string> LoadModuleEntry(const char* file, const char* entry) {
  // RTLD_NODELETE: dlclose below only drops this reference; the module stays.
  constexpr int kFlags = RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE;
  std::vector<std::string> folders = LoaderFolders();
  folders.push_back(BesideProgram());
  folders.emplace_back(QUINDLE_MODULE_DIR);
  void* module = nullptr;
  std::string why = std::string("no ") + file + " in";
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    const std::string path = folder + "/" + file;
    if (access(path.c_str(), F_OK) != 0) {
      why += ' ';
      why += folder;
      continue;
    }
    module = dlopen(path.c_str(), kFlags);
    if (module != nullptr) break;
    return std::unexpected(dlerror());
  }
  if (module == nullptr) return std::unexpected(why);
  void* function = dlsym(module, entry);
  dlclose(module);
  if (function == nullptr) return std::unexpected(std::string(file) + " has no " + entry);
  return function;
}

}  // namespace runtime
