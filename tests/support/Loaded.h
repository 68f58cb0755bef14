// Whether the process has a shared object of a given file name loaded, without loading it.
#pragma once

#include <link.h>

#include <string_view>

namespace testing_support {

// True when an object whose file name (the last part of its path, as the
// dynamic loader lists it) is `file` is loaded, whichever folder it came from.
inline bool IsLoaded(std::string_view file) {
  struct Search {
    std::string_view file;
    bool found = false;
  } search{file};
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        auto& s = *static_cast<Search*>(data);
        const std::string_view path = info->dlpi_name != nullptr ? info->dlpi_name : "";
        const std::size_t slash = path.rfind('/');
        if (path.substr(slash == std::string_view::npos ? 0 : slash + 1) == s.file) s.found = true;
        return s.found ? 1 : 0;
      },
      &search);
  return search.found;
}

}  // namespace testing_support
