# quindle_embed_resources(TARGET <target> FUNCTION <name>
#                         RESOURCE <type> <name> <file> [RESOURCE ...])
#
# Embeds files as resources of <target>. At build time each file becomes a byte
# array in a generated C++ source, and a function
#   std::span<const runtime::Resource> <name>();
# lists them with their type, name and language 1033, for the program module
# that the target hands the runtime. A file that is itself generated at build
# time may be named: the generated source depends on it.
#
# The source is written by the tool quindle-embed, which a build without CMake
# runs itself: the target quindle_embed in the runtime's own build, and
# Quindle::embed where the package is installed (QuindleConfig.cmake imports
# it and includes this file).

# find_package(Quindle) imports Quindle::embed in its own folder only; the
# function may be called in a sibling folder, which does not see the target.
# So the tool's file is kept where every folder sees it.
if(TARGET Quindle::embed)
  get_target_property(_quindle_embed_file Quindle::embed LOCATION)
  set_property(GLOBAL PROPERTY QUINDLE_EMBED_TOOL ${_quindle_embed_file})
  unset(_quindle_embed_file)
endif()

function(quindle_embed_resources)
  cmake_parse_arguments(PARSE_ARGV 0 ARG "" "TARGET;FUNCTION" "RESOURCE")
  if(NOT ARG_TARGET OR NOT ARG_FUNCTION OR NOT ARG_RESOURCE)
    message(FATAL_ERROR "quindle_embed_resources needs TARGET, FUNCTION and RESOURCE")
  endif()
  list(LENGTH ARG_RESOURCE count)
  math(EXPR remainder "${count} % 3")
  if(NOT remainder EQUAL 0)
    message(FATAL_ERROR "RESOURCE takes a type, a name and a file")
  endif()
  get_property(tool GLOBAL PROPERTY QUINDLE_EMBED_TOOL)
  if(TARGET quindle_embed)
    set(tool quindle_embed)
  elseif(TARGET Quindle::embed)
    set(tool Quindle::embed)
  elseif(NOT tool)
    message(FATAL_ERROR "quindle_embed_resources needs the tool quindle-embed (find_package(Quindle) imports it)")
  endif()
  set(arguments "")
  set(files "")
  math(EXPR last "${count} - 1")
  foreach(i RANGE 0 ${last} 3)
    math(EXPR n "${i} + 1")
    math(EXPR f "${i} + 2")
    list(GET ARG_RESOURCE ${i} type)
    list(GET ARG_RESOURCE ${n} name)
    list(GET ARG_RESOURCE ${f} file)
    cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND arguments ${type} ${name} ${file})
    list(APPEND files ${file})
  endforeach()
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${ARG_FUNCTION}_embedded.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${tool} ${output} ${ARG_FUNCTION} ${arguments}
    DEPENDS ${files} ${tool}
    COMMENT "Embedding resources for ${ARG_FUNCTION}"
    VERBATIM)
  target_sources(${ARG_TARGET} PRIVATE ${output})
endfunction()
