# The manual pages curview(1) and curview-render(1), and the bash completion
# of both programs, with their installation and their tests (label docs).
# The pages are scdoc sources in man/, turned into roff and compressed with
# gzip -9n when scdoc is found, and left out with one note when it is not.
# The completion is completion/curview.bash.in with the options, the formats
# and the renderer's key names filled in by make_completion from the option
# table (app/option_table.h) and the key table (platform/keys.h); the one
# script is installed under both programs' names. Included from the top
# CMakeLists.txt after the programs and the tests are defined.
include(GNUInstallDirs)

# ---- Completion ----------------------------------------------------------

set(CURVIEW_COMPLETION_DIR "${CMAKE_INSTALL_DATADIR}/bash-completion/completions")
set(CURVIEW_COMPLETION_SCRIPT "${CMAKE_BINARY_DIR}/completion/curview")

add_executable(make_completion completion/make_completion.cpp)
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/completion")
add_custom_command(
  OUTPUT "${CURVIEW_COMPLETION_SCRIPT}"
  COMMAND make_completion "${CMAKE_SOURCE_DIR}/completion/curview.bash.in" "${CURVIEW_COMPLETION_SCRIPT}"
  DEPENDS make_completion "${CMAKE_SOURCE_DIR}/completion/curview.bash.in"
  COMMENT "Generating the bash completion with the options and the key names of the programs"
  VERBATIM)
add_custom_target(curview_completion ALL DEPENDS "${CURVIEW_COMPLETION_SCRIPT}")

if(TARGET curview)
  install(FILES "${CURVIEW_COMPLETION_SCRIPT}" DESTINATION "${CURVIEW_COMPLETION_DIR}")
endif()
install(FILES "${CURVIEW_COMPLETION_SCRIPT}" DESTINATION "${CURVIEW_COMPLETION_DIR}" RENAME curview-render)

# ---- Manual pages --------------------------------------------------------

find_program(CURVIEW_SCDOC scdoc)
find_program(CURVIEW_GZIP gzip)
set(CURVIEW_MAN_PAGES curview.1 curview-render.1)
set(CURVIEW_BUILT_PAGES "")

if(CURVIEW_SCDOC AND CURVIEW_GZIP)
  # The date in the pages' footer: SOURCE_DATE_EPOCH when the build is given
  # one (reproducible builds), else the time the newer page source was changed.
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(curview_page_epoch "$ENV{SOURCE_DATE_EPOCH}")
  else()
    set(curview_page_epoch 0)
    foreach(page ${CURVIEW_MAN_PAGES})
      file(TIMESTAMP "${CMAKE_SOURCE_DIR}/man/${page}.scd" changed "%s" UTC)
      if(changed GREATER curview_page_epoch)
        set(curview_page_epoch ${changed})
      endif()
    endforeach()
  endif()

  file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/man")
  foreach(page ${CURVIEW_MAN_PAGES})
    set(source "${CMAKE_BINARY_DIR}/man/${page}.scd")
    set(roff "${CMAKE_BINARY_DIR}/man/${page}")
    configure_file("${CMAKE_SOURCE_DIR}/man/${page}.scd" "${source}" @ONLY)
    # Each output is written beside itself and renamed, so a failed step leaves no
    # half-written page that a later build would take as up to date.
    add_custom_command(
      OUTPUT "${roff}" "${roff}.gz"
      COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${curview_page_epoch}
              sh -c "\"$1\" < \"$3\" > \"$4.new\" && mv \"$4.new\" \"$4\" && \"$2\" -9n -c \"$4\" > \"$4.gz.new\" && mv \"$4.gz.new\" \"$4.gz\""
              sh "${CURVIEW_SCDOC}" "${CURVIEW_GZIP}" "${source}" "${roff}"
      DEPENDS "${source}"
      COMMENT "Generating the manual page ${page}"
      VERBATIM)
    list(APPEND CURVIEW_BUILT_PAGES "${roff}.gz")
  endforeach()
  add_custom_target(curview_man_pages ALL DEPENDS ${CURVIEW_BUILT_PAGES})
  install(FILES ${CURVIEW_BUILT_PAGES} DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
else()
  message(STATUS "scdoc (or gzip) not found: the manual pages are not built; install scdoc to have them")
endif()

# ---- Tests ---------------------------------------------------------------

if(CURVIEW_TESTS)
  set(curview_docs_tests "${CMAKE_SOURCE_DIR}/tests/docs")
  set(curview_docs_programs "$<TARGET_FILE:curview-render>")
  if(TARGET curview)
    set(curview_docs_programs "$<TARGET_FILE:curview>" "$<TARGET_FILE:curview-render>")
  endif()

  if(CURVIEW_BUILT_PAGES)
    add_test(NAME docs_pages_render_without_warnings
             COMMAND "${curview_docs_tests}/page_warnings_test.sh" ${CURVIEW_BUILT_PAGES})
    add_test(NAME docs_pages_list_every_option
             COMMAND "${curview_docs_tests}/page_contents_test.sh" options "${CMAKE_BINARY_DIR}/man"
                     "$<TARGET_FILE:make_completion>" ${curview_docs_programs})
    add_test(NAME docs_pages_list_every_exit_status
             COMMAND "${curview_docs_tests}/page_contents_test.sh" statuses "${CMAKE_BINARY_DIR}/man"
                     "${CMAKE_SOURCE_DIR}/platform/process.h")
    add_test(NAME docs_render_page_lists_every_key_name
             COMMAND "${curview_docs_tests}/page_contents_test.sh" keys "${CMAKE_BINARY_DIR}/man"
                     "$<TARGET_FILE:make_completion>")
    add_test(NAME docs_page_examples_run
             COMMAND "${curview_docs_tests}/page_contents_test.sh" examples "${CMAKE_BINARY_DIR}/man"
                     "$<TARGET_FILE:curview-render>" "${CMAKE_SOURCE_DIR}")
  else()
    # Without scdoc there are no pages to check: each page test says so and is skipped.
    foreach(name docs_pages_render_without_warnings docs_pages_list_every_option
                 docs_pages_list_every_exit_status docs_render_page_lists_every_key_name
                 docs_page_examples_run)
      add_test(NAME ${name} COMMAND sh -c "echo 'scdoc was not found when configuring: no manual pages to check'; exit 77")
    endforeach()
  endif()

  add_test(NAME docs_completion_offers_every_option
           COMMAND "${curview_docs_tests}/completion_test.sh" options "${CURVIEW_COMPLETION_SCRIPT}"
                   "$<TARGET_FILE:make_completion>" ${curview_docs_programs})
  add_test(NAME docs_completion_offers_every_key_name
           COMMAND "${curview_docs_tests}/completion_test.sh" keys "${CURVIEW_COMPLETION_SCRIPT}"
                   "$<TARGET_FILE:make_completion>" "$<TARGET_FILE:curview-render>")
  add_test(NAME docs_completion_cases
           COMMAND "${curview_docs_tests}/completion_test.sh" cases "${CURVIEW_COMPLETION_SCRIPT}")
  set(curview_docs_installed curview-render)
  if(TARGET curview)
    list(APPEND curview_docs_installed curview)
  endif()
  if(CURVIEW_BUILT_PAGES)
    list(APPEND curview_docs_installed pages)
  endif()
  add_test(NAME docs_install_puts_pages_and_completion_under_prefix
           COMMAND "${curview_docs_tests}/install_test.sh" "${CMAKE_BINARY_DIR}" "${CMAKE_INSTALL_MANDIR}"
                   "${CURVIEW_COMPLETION_DIR}" ${curview_docs_installed})

  set(curview_docs_test_names
      docs_pages_render_without_warnings docs_pages_list_every_option docs_pages_list_every_exit_status
      docs_render_page_lists_every_key_name docs_page_examples_run docs_completion_offers_every_option
      docs_completion_offers_every_key_name docs_completion_cases
      docs_install_puts_pages_and_completion_under_prefix)
  set_tests_properties(${curview_docs_test_names} PROPERTIES LABELS docs SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()
