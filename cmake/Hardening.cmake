# The protections Debian 12 builds its packages with (what dpkg-buildflags
# gives, with stack clash and control-flow protection added): every target,
# the program, its modules, the libraries, the tests and the benchmarks, is
# built with them, so that the start-up benchmark measures what is shipped.
#
# PIE needs nothing here: Debian's GCC makes position-independent
# executables unless told otherwise (scripts/check-package.sh checks that the
# program is one). The sanitizer and fuzzing builds bring checks of their own
# and go without.
include(CheckCXXCompilerFlag)
cmake_dependent_option(QUINDLE_HARDEN "Build with stack protection, fortified functions and read-only relocations"
                       ON "NOT QUINDLE_SANITIZE;NOT QUINDLE_FUZZ" OFF)
# Binding every symbol at start-up makes the whole relocation table
# read-only, at the cost of resolving symbols the program may never call.
option(QUINDLE_BIND_NOW "Resolve every symbol at start-up (-z now)" ON)

if(QUINDLE_HARDEN)
  add_compile_options(-fstack-protector-strong -fstack-clash-protection -Wformat -Werror=format-security)
  # glibc's fortified functions need the optimiser; a -O0 build would only warn that they are off.
  add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
  # Control-flow protection exists on x86 only.
  check_cxx_compiler_flag(-fcf-protection QUINDLE_HAS_CF_PROTECTION)
  if(QUINDLE_HAS_CF_PROTECTION)
    add_compile_options(-fcf-protection)
  endif()
  add_link_options(LINKER:-z,relro)
  if(QUINDLE_BIND_NOW)
    add_link_options(LINKER:-z,now)
  endif()
endif()
