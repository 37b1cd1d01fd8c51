# The long series rest on no part of the viewer: no file of longdata/ includes
# a header of app/ but its sizes (app/constants.h), nor one of input/ or
# output/. Run as cmake -DSOURCE_DIR=top -P includes_check.cmake; fails with
# the includes found.
file(GLOB LONGDATA_FILES ${SOURCE_DIR}/longdata/*.h ${SOURCE_DIR}/longdata/*.cpp)
set(FOUND "")
foreach(path ${LONGDATA_FILES})
  file(STRINGS ${path} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"(app|input|output)/")
  foreach(line ${includes})
    if(NOT line MATCHES "\"app/constants\\.h\"")
      list(APPEND FOUND "${path}: ${line}")
    endif()
  endforeach()
endforeach()
list(LENGTH LONGDATA_FILES COUNT)
if(COUNT EQUAL 0)
  message(FATAL_ERROR "no file found in ${SOURCE_DIR}/longdata")
endif()
if(FOUND)
  string(REPLACE ";" "\n" FOUND "${FOUND}")
  message(FATAL_ERROR "longdata/ includes the viewer:\n${FOUND}")
endif()
