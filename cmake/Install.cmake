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

# The documents, compressed as Debian keeps them; gzip -n leaves the file's
# name and time out, so that the same text always gives the same bytes.
find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(compressed_documents)
function(quindle_compress source output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND sh -c "\"$1\" -9 -n -c \"$2\" > \"$3\"" sh ${GZIP_EXECUTABLE} ${source} ${output}
    DEPENDS ${source}
    COMMENT "Compressing ${output}"
    VERBATIM)
  set(compressed_documents ${compressed_documents} ${output} PARENT_SCOPE)
endfunction()
set(man_page ${packaging_build}/quindle.1.gz)
quindle_compress(${packaging_source}/quindle.1 ${man_page})
quindle_compress(${PROJECT_SOURCE_DIR}/README.md ${packaging_build}/README.md.gz)
# The changelogs under the names Debian gives them: the upstream one and the package's.
quindle_compress(${PROJECT_SOURCE_DIR}/CHANGELOG.md ${packaging_build}/changelog.gz)
quindle_compress(${packaging_source}/changelog.Debian ${packaging_build}/changelog.Debian.gz)

# The copyright file in Debian's machine-readable form, carrying the licence.
set(copyright ${packaging_build}/copyright)
add_custom_command(
  OUTPUT ${copyright}
  COMMAND ${CMAKE_COMMAND} -DHEADER=${packaging_source}/copyright.in -DLICENSE=${PROJECT_SOURCE_DIR}/LICENSE
          -DOUTPUT=${copyright} -P ${CMAKE_CURRENT_LIST_DIR}/make_copyright.cmake
  DEPENDS ${packaging_source}/copyright.in ${PROJECT_SOURCE_DIR}/LICENSE ${CMAKE_CURRENT_LIST_DIR}/make_copyright.cmake
  COMMENT "Writing the copyright file"
  VERBATIM)

add_custom_target(desktop_data ALL DEPENDS ${icon_files} ${compressed_documents} ${copyright})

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
install(FILES ${packaging_build}/README.md.gz ${packaging_build}/changelog.gz ${packaging_build}/changelog.Debian.gz
              ${copyright}
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT program)
# What lintian is told to leave unsaid, and why (in the file).
install(FILES ${packaging_source}/quindle.lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME quindle COMPONENT program)

include(${CMAKE_CURRENT_LIST_DIR}/Development.cmake)
