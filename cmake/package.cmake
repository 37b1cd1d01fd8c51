# The viewer as a desktop application and as a Debian package: the desktop
# entry and the hicolor icons (rendered at build time from packaging/curview.svg
# with rsvg-convert, package librsvg2-bin), the window's icon generated from
# the 64 px rendering, the Debian copyright and changelog, and CPack's Debian
# package of everything installed (prefix /usr). Rests on GNUInstallDirs and
# on the curview and curview_window targets of the top-level CMakeLists.txt.
# Without rsvg-convert the build goes on without the PNG icons and without the
# window icon. Sets CURVIEW_WINDOW_ICON_PNG (the 64 px icon, empty without it)
# and CURVIEW_DEB_NAME (the package file's name) for the tests.

# ---- The desktop entry and the icons ----
set(CURVIEW_ICON_SVG ${CMAKE_SOURCE_DIR}/packaging/curview.svg)
set(CURVIEW_ICON_SIZES 16 32 48 64 128)
set(CURVIEW_WINDOW_ICON_SIZE 64)
set(CURVIEW_WINDOW_ICON_PNG "")
find_program(CURVIEW_RSVG_CONVERT rsvg-convert)

if(TARGET curview)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/curview.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CURVIEW_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  if(CURVIEW_RSVG_CONVERT)
    set(curview_icon_pngs "")
    foreach(size ${CURVIEW_ICON_SIZES})
      set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/curview.png)
      add_custom_command(
        OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
        COMMAND ${CURVIEW_RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${CURVIEW_ICON_SVG}
        DEPENDS ${CURVIEW_ICON_SVG}
        COMMENT "Rendering the ${size} px icon"
        VERBATIM)
      list(APPEND curview_icon_pngs ${png})
      install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
    add_custom_target(curview_icons ALL DEPENDS ${curview_icon_pngs})
    set(CURVIEW_WINDOW_ICON_PNG ${CMAKE_BINARY_DIR}/icons/${CURVIEW_WINDOW_ICON_SIZE}x${CURVIEW_WINDOW_ICON_SIZE}/curview.png)

    # The window's icon: the pixels of the 64 px rendering, compiled in.
    add_executable(make_window_icon ${CMAKE_SOURCE_DIR}/packaging/make_window_icon.cpp)
    target_link_libraries(make_window_icon PRIVATE PNG::PNG)
    add_custom_command(
      OUTPUT ${CMAKE_BINARY_DIR}/generated/window_icon.cpp
      COMMAND make_window_icon ${CURVIEW_WINDOW_ICON_PNG} ${CMAKE_BINARY_DIR}/generated/window_icon.cpp
      DEPENDS make_window_icon ${CURVIEW_WINDOW_ICON_PNG}
      COMMENT "Generating the window icon"
      VERBATIM)
    target_sources(curview_window PRIVATE ${CMAKE_BINARY_DIR}/generated/window_icon.cpp)
  else()
    message(STATUS "rsvg-convert not found (package librsvg2-bin): building without the PNG icons "
                   "and without the window icon")
    target_sources(curview_window PRIVATE ${CMAKE_SOURCE_DIR}/platform/window_icon_none.cpp)
  endif()
endif()

# ---- The Debian copyright and changelog ----
# NOTE: the package is built here from its own source, a native package in
# Debian's terms (its version has no Debian revision), whose changelog is
# changelog.gz rather than changelog.Debian.gz.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# NOTE: the changelog's newest entry names the version the package carries, so a
# version raised without an entry there stops the configuration.
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/changelog curview_changelog_top LIMIT_COUNT 1)
if(NOT curview_changelog_top MATCHES "^curview \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog begins with '${curview_changelog_top}', not with an entry "
                      "for curview ${PROJECT_VERSION}: add one")
endif()
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND sh -c "gzip -9 -n -c \"$0\" > \"$1.part\" && mv \"$1.part\" \"$1\"" ${CMAKE_SOURCE_DIR}/packaging/changelog
          ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog
  COMMENT "Compressing the Debian changelog"
  VERBATIM)
add_custom_target(curview_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# ---- The Debian package ----
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME curview)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "curview maintainers <maintainers@users.noreply.c-seed-a6d2f469.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keyboard-driven viewer for numeric data files")
# The long description as the control file shows it, lines of at most 72 characters.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "curview shows up to six series of a numeric data file as curves in a"
  "window: titles, axes with tick labels, an optional grid, each series in"
  "its own colour and symbol, in the look of a 640 x 480, 16-colour PC"
  "screen. Function keys switch series, the curve format and the grid; a"
  "typed number or the arrow keys change the bounds of the view. It reads"
  "its own five-line format and comma- or tab-separated tables, from files"
  "or standard input, and can follow a file as it grows."
  ""
  "curview-render writes what the viewer shows after a list of keys as a"
  "PNG image.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)

# The package file's name as DEB-DEFAULT forms it, for the tests.
find_program(CURVIEW_DPKG dpkg)
if(CURVIEW_DPKG)
  execute_process(COMMAND ${CURVIEW_DPKG} --print-architecture OUTPUT_VARIABLE curview_deb_arch
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(CURVIEW_DEB_NAME curview_${PROJECT_VERSION}_${curview_deb_arch}.deb)
endif()
