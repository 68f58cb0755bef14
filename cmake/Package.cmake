# The Debian package, made in the build folder with `cpack -G DEB`.
#
# Packages are made per component: quindle holds the component "program".
# A later component gets a package of its own by being added to
# CPACK_COMPONENTS_ALL with a CPACK_DEBIAN_<COMPONENT>_PACKAGE_NAME.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quindle)
set(CPACK_PACKAGE_VENDOR "The Quindle developers")
set(CPACK_PACKAGE_CONTACT "The Quindle developers <developers@quindle.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL https://quindle.org/)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the program links, found by dpkg-shlibdeps, become its dependencies.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME quindle)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION x11)
# Beside them, Xinerama's library, which the program opens itself on an X
# server whose RandR lists no monitor. Nothing is recommended: on
# compositors that draw no title bars (GNOME, weston) it draws its own.
set(CPACK_DEBIAN_PROGRAM_PACKAGE_DEPENDS "libxinerama1")
# The first line is the package's summary, the rest its long description.
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION [=[dialog with an image-based slider switch
Quindle shows one dialog holding a slider switch drawn from pictures, an
ordinary check box and a Close button. Every change of either setting shows a
message box with its new value. The program runs on its own small application
runtime and shows its window on Wayland or on an X display.]=])

# CPack has the package call ldconfig whenever a shared object lies one folder
# below /usr/lib, as the modules in /usr/lib/quindle do. They are private to
# the program, which opens them by path; ldconfig does not index that folder.
# The finished package is unpacked and made again without those scripts.
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/drop_ldconfig_scripts.cmake)

include(CPack)
cpack_add_component(program DISPLAY_NAME "Quindle" DESCRIPTION "The program, its desktop entry, icon, metadata and manual page")
