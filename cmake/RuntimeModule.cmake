# quindle_add_module(<target> FILE <file name> SOURCES <files...> LIBS <libraries...>
#                    [COMPONENTS <install components...>])
#
# A module the runtime loads with runtime/loadable/LoadableModule.h, its entry
# written with runtime/loadable/ModuleEntry.h: a shared
# object named <file name>, built into the folder on every build-tree
# program's run path and installed with the program. It exports only its
# entry function (marked visibility("default")), and leaves nothing undefined
# for the program to provide: it calls the runtime only through interfaces.
# It is installed with the program and, unless COMPONENTS says otherwise,
# with the development files, for every program that links the runtime.
function(quindle_add_module target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "FILE" "SOURCES;LIBS;COMPONENTS")
  if(NOT ARG_COMPONENTS)
    set(ARG_COMPONENTS program development)
  endif()
  add_library(${target} MODULE ${ARG_SOURCES})
  string(REGEX REPLACE "\\.so$" "" output_name ${ARG_FILE})
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME ${output_name}
    LIBRARY_OUTPUT_DIRECTORY ${QUINDLE_MODULE_BUILD_DIR}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    # No run path: an installed target's would be padded for editing at
    # install, and an empty element stands for the current folder.
    SKIP_BUILD_RPATH ON)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} runtime_version)
  if(NOT QUINDLE_SANITIZE AND NOT QUINDLE_FUZZ)
    # The sanitizers' runtimes are the one thing a program provides.
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  foreach(component IN LISTS ARG_COMPONENTS)
    install(TARGETS ${target} LIBRARY DESTINATION ${QUINDLE_MODULE_INSTALL_DIR} COMPONENT ${component})
  endforeach()
endfunction()
