# Install rules of the component "development": the runtime, its displays
# (opened as the environment asks, OpenDisplay.h, the Wayland one from its
# module) and the slider switch manager as static libraries for other programs, with
# their public headers, a CMake package (find_package(Quindle CONFIG)), a
# pkg-config file, the resource embedding tool quindle-embed and its CMake
# function, and the slider pictures.
#
# The component is kept out of the program's Debian package
# (cmake/Package.cmake packages "program" only); packaging/files-development.txt
# lists what it installs and scripts/check-package.sh holds it to that list.
include(CMakePackageConfigHelpers)

set(QUINDLE_INCLUDE_INSTALL_DIR include/quindle)
set(QUINDLE_CMAKE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Quindle)
set(QUINDLE_PICTURES_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/quindle/pictures)

# Every library that Quindle::runtime, Quindle::display and Quindle::slider
# bring along, from the bottom layer up. A program names the three; the rest
# come through their links (and are exported as Quindle::<target>).
set(quindle_exported_libraries
  windef runtime_loadable runtime_module runtime_error runtime_data runtime_paint runtime_picture runtime_display
  runtime_headless runtime_events runtime_window runtime_accessibility runtime_system runtime runtime_x11_scale
  runtime_x11 runtime_wayland_loader runtime_open_display slider)
set_target_properties(runtime_x11 PROPERTIES EXPORT_NAME x11)
set_target_properties(runtime_open_display PROPERTIES EXPORT_NAME display)
foreach(library IN LISTS quindle_exported_libraries)
  get_target_property(type ${library} TYPE)
  if(type STREQUAL "STATIC_LIBRARY")
    # Installed beside other libraries, the archives carry the project's name.
    set_target_properties(${library} PROPERTIES OUTPUT_NAME quindle_${library})
  endif()
  # The public headers need C++23 (std::expected); a program using them gets it.
  target_compile_features(${library} INTERFACE cxx_std_23)
endforeach()

install(TARGETS ${quindle_exported_libraries} quindle_embed EXPORT QuindleTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT development
        INCLUDES DESTINATION ${QUINDLE_INCLUDE_INSTALL_DIR})
install(EXPORT QuindleTargets NAMESPACE Quindle:: FILE QuindleTargets.cmake
        DESTINATION ${QUINDLE_CMAKE_INSTALL_DIR} COMPONENT development)

# The public headers: what a program includes (runtime/Runtime.h for the
# operations it calls, runtime/system/Program.h to start the runtime,
# runtime/display/open/OpenDisplay.h or a display's own open function, slider/SliderSwitchManager.h, and for a tool that
# writes window definitions resources/DefinitionWriter.h), and the few small
# headers those include, kept at their paths under include/quindle. The
# runtime's inner headers (the context, windows, the loop) stay private.
set(quindle_public_headers
  runtime/Runtime.h
  runtime/system/Program.h
  runtime/display/Display.h
  runtime/display/open/OpenDisplay.h
  runtime/display/x11/X11Display.h
  runtime/display/headless/HeadlessDisplay.h
  slider/SliderSwitchManager.h
  resources/DefinitionWriter.h
  # What those include.
  resources/Definition.h
  runtime/data/ClearMode.h
  runtime/data/Handle.h
  runtime/data/VariableKind.h
  runtime/display/Monitors.h
  runtime/events/EventNumber.h
  runtime/module/Module.h
  runtime/paint/Bitmap.h
  runtime/paint/Color.h
  runtime/paint/DeviceScale.h
  runtime/paint/Dpi.h
  runtime/paint/FramePainter.h
  runtime/paint/Geometry.h
  runtime/system/ControlOperations.h
  runtime/system/DataOperations.h
  runtime/system/EventOperations.h
  runtime/system/MessageOperations.h
  runtime/system/WindowHandle.h
  runtime/system/WindowOperations.h
  runtime/window/ControlKind.h
  runtime/window/Property.h)
foreach(header IN LISTS quindle_public_headers)
  cmake_path(GET header PARENT_PATH folder)
  install(FILES ${PROJECT_SOURCE_DIR}/${header} DESTINATION ${QUINDLE_INCLUDE_INSTALL_DIR}/${folder}
          COMPONENT development)
endforeach()

# The CMake package: the targets, their system libraries, the embedding helper.
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/QuindleConfig.cmake.in
  ${PROJECT_BINARY_DIR}/QuindleConfig.cmake
  INSTALL_DESTINATION ${QUINDLE_CMAKE_INSTALL_DIR}
  PATH_VARS QUINDLE_INCLUDE_INSTALL_DIR QUINDLE_PICTURES_INSTALL_DIR)
# Before 1.0 a minor version may change the interface.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/QuindleConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/QuindleConfig.cmake ${PROJECT_BINARY_DIR}/QuindleConfigVersion.cmake
              ${PROJECT_SOURCE_DIR}/cmake/EmbedResources.cmake
        DESTINATION ${QUINDLE_CMAKE_INSTALL_DIR} COMPONENT development)

# The pkg-config file, relocatable: its prefix is found from its own folder.
set(pkgconfig_install_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
cmake_path(RELATIVE_PATH CMAKE_INSTALL_PREFIX BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX}/${pkgconfig_install_dir}
           OUTPUT_VARIABLE QUINDLE_PC_PREFIX)
string(REGEX REPLACE "/$" "" QUINDLE_PC_PREFIX "${QUINDLE_PC_PREFIX}")
# Static archives: each comes before the ones it uses.
set(QUINDLE_PC_LIBS "")
foreach(library slider runtime_system runtime_accessibility runtime_open_display runtime_x11 runtime_x11_scale
                runtime_wayland_loader
                runtime_headless runtime_window runtime_picture runtime_paint
                runtime_events runtime_data runtime_loadable runtime_module runtime_error windef)
  string(APPEND QUINDLE_PC_LIBS " -lquindle_${library}")
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/packaging/quindle.pc.in ${PROJECT_BINARY_DIR}/packaging/quindle.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/quindle.pc DESTINATION ${pkgconfig_install_dir} COMPONENT development)

# The slider pictures, for programs that embed them as the switch's look.
install(FILES ${PROJECT_SOURCE_DIR}/resources/pictures/slider-off.png
              ${PROJECT_SOURCE_DIR}/resources/pictures/slider-on.png
              ${PROJECT_SOURCE_DIR}/resources/pictures/slider-off-disabled.png
              ${PROJECT_SOURCE_DIR}/resources/pictures/slider-on-disabled.png
              ${PROJECT_SOURCE_DIR}/resources/pictures/slider-off@2x.png
              ${PROJECT_SOURCE_DIR}/resources/pictures/slider-on@2x.png
              ${PROJECT_SOURCE_DIR}/resources/pictures/slider-off-disabled@2x.png
              ${PROJECT_SOURCE_DIR}/resources/pictures/slider-on-disabled@2x.png
        DESTINATION ${QUINDLE_PICTURES_INSTALL_DIR} COMPONENT development)

# The authoring tools and their manual pages: a text form of window
# definitions, its compiler and a live previewer.
install(TARGETS windef_compile windef_dump windef_preview RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        COMPONENT development)
find_program(GZIP_EXECUTABLE gzip REQUIRED)
foreach(page windef_compile windef_preview)
  set(page_gz ${PROJECT_BINARY_DIR}/packaging/${page}.1.gz)
  add_custom_command(
    OUTPUT ${page_gz}
    COMMAND sh -c "\"$1\" -9 -n -c \"$2\" > \"$3\"" sh ${GZIP_EXECUTABLE} ${PROJECT_SOURCE_DIR}/packaging/${page}.1 ${page_gz}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/${page}.1
    COMMENT "Compressing the manual page ${page}(1)"
    VERBATIM)
  list(APPEND authoring_man_pages ${page_gz})
  install(FILES ${page_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT development)
endforeach()
add_custom_target(authoring_man_pages ALL DEPENDS ${authoring_man_pages})
