// The resources embedded in the program: its window definition "QUINDLE_RSC"
// (type "DABDUMP"), the four slider pictures and the window icon
// "PROGRAM-ICON_PNG" (type "IMAGE").
#pragma once

#include <span>

#include "runtime/module/Module.h"

// Generated at build time from the files that app/CMakeLists.txt names.
std::span<const runtime::Resource> ProgramResources();
