// Starting the runtime for a program and running its main routine.
#pragma once

#include <version>

// Said here, at the top of what every program includes, rather than by an
// error deep in a header: libstdc++ declares std::expected only to a compiler
// that announces C++20's concepts in full (GCC 12 does, clang 16 does not).
#if !defined(__cpp_lib_expected)
#error "the Quindle runtime: its headers need C++23 with std::expected; compile with GCC 12 or newer and -std=c++23"
#endif

#include <expected>
#include <memory>
#include <string>

#include "runtime/display/Display.h"
#include "runtime/module/Module.h"

namespace runtime {

// Initialises the runtime from the program module and the display, runs the
// main routine on this thread and returns the process's exit status: 0 when
// the routine returns. A display that could not be opened is reported on
// standard error and gives kStartFailedExitStatus: nothing of the program
// runs. A display whose connection was lost while the program ran ends its
// window as a close request would; the loss is then reported on standard
// error and gives kErrorExitStatus.
inline constexpr int kStartFailedExitStatus = 2;
int RunProgram(const ModuleDescription& module, std::expected<std::unique_ptr<Display>, std::string> display,
               void (*main_routine)());

}  // namespace runtime
