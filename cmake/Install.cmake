# Install rules: the program and the data a desktop needs to show it.
#
# Every file belongs to a component. "program" is what a person needs to run
# Quindle, and all that the Debian package (cmake/Package.cmake) ships.
# "development" (cmake/Development.cmake) is the runtime as a library for
# other programs.
include(GNUInstallDirs)

# The application id names the desktop entry, the icon and the AppStream metadata.
set(QUINDLE_APP_ID org.quindle.Quindle)
set(QUINDLE_ICON_SIZES 48 64 128)
set(packaging_source ${PROJECT_SOURCE_DIR}/packaging)
set(packaging_build ${PROJECT_BINARY_DIR}/packaging)

# The icon theme files, drawn by make_app_icon: one SVG and a PNG for each size.
set(icon_theme ${packaging_build}/hicolor)
set(icon_svg ${icon_theme}/scalable/apps/${QUINDLE_APP_ID}.svg)
set(icon_files ${icon_svg})
foreach(size IN LISTS QUINDLE_ICON_SIZES)
  list(APPEND icon_files ${icon_theme}/${size}x${size}/apps/${QUINDLE_APP_ID}.png)
endforeach()
add_custom_command(
  OUTPUT ${icon_files}
  COMMAND make_app_icon ${QUINDLE_APP_ID} ${icon_theme} ${QUINDLE_ICON_SIZES}
  DEPENDS make_app_icon
  COMMENT "Drawing the program's icon"
  VERBATIM)

# The manual page, compressed as Debian keeps them; gzip -n leaves the file's
# name and time out, so that the same page always gives the same bytes.
find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(man_page ${packaging_build}/quindle.1.gz)
add_custom_command(
  OUTPUT ${man_page}
  COMMAND sh -c "\"$1\" -9 -n -c \"$2\" > \"$3\"" sh ${GZIP_EXECUTABLE} ${packaging_source}/quindle.1 ${man_page}
  DEPENDS ${packaging_source}/quindle.1
  COMMENT "Compressing the manual page"
  VERBATIM)

add_custom_target(desktop_data ALL DEPENDS ${icon_files} ${man_page})

install(TARGETS quindle RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
install(FILES ${packaging_source}/${QUINDLE_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT program)
install(FILES ${packaging_source}/${QUINDLE_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT program)
install(FILES ${icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT program)
foreach(size IN LISTS QUINDLE_ICON_SIZES)
  install(FILES ${icon_theme}/${size}x${size}/apps/${QUINDLE_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT program)
endforeach()
install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/CHANGELOG.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT program)
# The licence under the name Debian gives it.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright
        COMPONENT program)

include(${CMAKE_CURRENT_LIST_DIR}/Development.cmake)
