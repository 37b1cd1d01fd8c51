# Glyphs of the device's bitmap fonts: make_font_source reads the console
# fonts of Debian's console-setup-linux package at build time and writes
# ${CMAKE_BINARY_DIR}/generated/font_glyphs.cpp, listed in CURVIEW_FONT_SOURCES.
# The fonts of each list are merged, the first file that has a character
# giving its glyph: FullGreek carries the true double-line box drawing and
# pointing triangles of code page 437, Uni2 and Uni1 add the wider coverage.
set(CURVIEW_FONT_DIR "/usr/share/consolefonts" CACHE PATH "Directory of the console fonts (package console-setup-linux)")
set(CURVIEW_GRAPHICS_FONTS FullGreek-VGA8.psf.gz Uni2-VGA8.psf.gz Uni1-VGA8.psf.gz)
set(CURVIEW_TEXT_FONTS FullGreek-VGA16.psf.gz Uni2-VGA16.psf.gz Uni1-VGA16.psf.gz)

set(curview_graphics_font_paths "")
set(curview_text_font_paths "")
foreach(list_name GRAPHICS TEXT)
  foreach(font_file ${CURVIEW_${list_name}_FONTS})
    set(font_path "${CURVIEW_FONT_DIR}/${font_file}")
    if(NOT EXISTS "${font_path}")
      message(FATAL_ERROR
        "The console font ${font_path} is missing. curview reads its bitmap fonts at "
        "build time from the Debian package console-setup-linux: install it "
        "(apt-get install console-setup-linux) or set CURVIEW_FONT_DIR to a directory "
        "holding its fonts.")
    endif()
    string(TOLOWER ${list_name} list_lower)
    list(APPEND curview_${list_lower}_font_paths "${font_path}")
  endforeach()
endforeach()

add_executable(make_font_source platform/fontgen/make_font_source.cpp)
target_link_libraries(make_font_source PRIVATE ZLIB::ZLIB)

file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/generated)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/generated/font_glyphs.cpp
  COMMAND make_font_source ${CMAKE_BINARY_DIR}/generated/font_glyphs.cpp
          --graphics ${curview_graphics_font_paths}
          --text ${curview_text_font_paths}
  DEPENDS make_font_source ${curview_graphics_font_paths} ${curview_text_font_paths}
  COMMENT "Generating the bitmap fonts from ${CURVIEW_FONT_DIR}"
  VERBATIM)

set(CURVIEW_FONT_SOURCES ${CMAKE_BINARY_DIR}/generated/font_glyphs.cpp)
