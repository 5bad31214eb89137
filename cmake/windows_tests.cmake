# The unit tests of the Windows build, on the headless platform, run under
# Wine through CMAKE_CROSSCOMPILING_EMULATOR. GoogleTest is built here from
# the sources Debian's googletest package ships.
set(GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
if(NOT EXISTS ${GTEST_SOURCE}/CMakeLists.txt)
  message(STATUS "No GoogleTest sources in ${GTEST_SOURCE}: the Windows tests are not built")
  return()
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(${GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# Left out on Windows, and why:
set(LINUX_ONLY_TESTS
  test_speech                 # espeak-ng synthesises (not built for Windows)
  test_speech_concurrency     # the same, under load
  test_speech_dispatcher      # a speech-dispatcher daemon over a Unix socket
  test_text_encoding          # checks our Windows-1252 table against glibc's iconv
  test_paths                  # counts directory reads by wrapping opendir (dlsym), copies /proc/self/exe
)

# Every run starts from a fresh Wine prefix inside the build folder, so no
# state of an earlier run (or of the user's own Wine) can decide a result.
set(WINE_ENV "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=")
add_test(NAME wine_prefix COMMAND sh -c
  "rm -rf '${CMAKE_BINARY_DIR}/wineprefix' && wineboot -i && wineserver -w")
set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine ENVIRONMENT "${WINE_ENV}" TIMEOUT 300)

file(GLOB TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/test_*.cpp)
foreach(src ${TEST_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  if(name IN_LIST LINUX_ONLY_TESTS)
    continue()
  endif()
  add_executable(${name} ${src})
  target_link_libraries(${name} PRIVATE skyrend_core_headless gtest gtest_main)
  target_compile_definitions(${name} PRIVATE
    SKYREND_TEST_DATA="${SKYREND_HOST_DATA}"
    SKYREND_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # One ctest entry per program: under Wine each start costs a second.
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS unit FIXTURES_REQUIRED wine
    ENVIRONMENT "SKYREND_TEST_DATA=${SKYREND_HOST_DATA};${WINE_ENV}")
endforeach()

# The listening report's measures are tested, and the data files' music
# measured, with the report's own library.
foreach(name test_listen_signal test_data_files)
  if(TARGET ${name})
    target_link_libraries(${name} PRIVATE skyrend_listen_signal)
  endif()
endforeach()

# The programs themselves under Wine (tests/wine/wine_*.sh). The Linux build
# that made the data also gives the Linux skyrend-sim to compare with.
set(SKYREND_LINUX_BUILD "" CACHE PATH "the Linux build folder (its skyrend-sim and data)")
file(GLOB WINE_SCRIPTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/wine/wine_*.sh)
foreach(script ${WINE_SCRIPTS})
  get_filename_component(name ${script} NAME_WE)
  add_test(NAME ${name} COMMAND bash ${script})
  # Alone: the window test restarts the prefix's Wine server, ending every
  # other program of the prefix.
  set_tests_properties(${name} PROPERTIES LABELS e2e TIMEOUT 900 FIXTURES_REQUIRED wine RUN_SERIAL TRUE
    ENVIRONMENT "${WINE_ENV};SKYREND_WIN_SIM=$<TARGET_FILE:skyrend-sim>;SKYREND_WIN_BIN=$<TARGET_FILE:skyrend>;SKYREND_WIN_BUILD=${CMAKE_BINARY_DIR};SKYREND_WIN_ZIP=${SKYREND_ZIP};SKYREND_LINUX_SIM=${SKYREND_LINUX_BUILD}/skyrend-sim;SKYREND_DATA=${SKYREND_HOST_DATA};SKYREND_SOURCE=${CMAKE_SOURCE_DIR}")
endforeach()

# The Win32 platform's own tests (tests/win32), which link the real platform.
file(GLOB WIN32_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/win32/test_*.cpp)
foreach(src ${WIN32_TEST_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name} ${src})
  # version: the game's version information is read back.
  target_link_libraries(${name} PRIVATE skyrend_core_win32 gtest gtest_main version)
  add_dependencies(${name} skyrend)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS unit FIXTURES_REQUIRED wine ENVIRONMENT "${WINE_ENV}")
endforeach()
