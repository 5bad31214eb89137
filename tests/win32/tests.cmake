# The Windows build's own tests, beside the unit tests (included by
# tests/CMakeLists.txt): the programs themselves under Wine, and the Win32
# platform's tests.

# tests/wine/wine_*.sh. The Linux build that made the data also gives the
# Linux skyrend-sim to compare with.
set(SKYREND_LINUX_BUILD "" CACHE PATH "the Linux build folder (its skyrend-sim and data)")
file(GLOB WINE_SCRIPTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/wine/wine_*.sh)
foreach(script ${WINE_SCRIPTS})
  get_filename_component(name ${script} NAME_WE)
  add_test(NAME ${name} COMMAND bash ${script})
  # A script that starts an X session restarts the prefix's Wine server on
  # its display, ending every other program of the prefix: it runs alone
  # (label x_session). The others keep the server and may run beside the
  # unit tests.
  file(READ ${script} body)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${script})
  string(FIND "${body}" "start_x11_session" x_at)
  if(x_at GREATER -1)
    set_tests_properties(${name} PROPERTIES LABELS "e2e;x_session" RUN_SERIAL TRUE)
  else()
    set_tests_properties(${name} PROPERTIES LABELS e2e)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT 900 FIXTURES_REQUIRED wine
    ENVIRONMENT "${WINE_ENV};SKYREND_WIN_SIM=$<TARGET_FILE:skyrend-sim>;SKYREND_WIN_BIN=$<TARGET_FILE:skyrend>;SKYREND_WIN_BUILD=${CMAKE_BINARY_DIR};SKYREND_WIN_ZIP=${SKYREND_ZIP};SKYREND_LINUX_SIM=${SKYREND_LINUX_BUILD}/skyrend-sim;SKYREND_DATA=${SKYREND_HOST_DATA};SKYREND_SOURCE=${CMAKE_SOURCE_DIR}")
endforeach()

# tests/win32/test_*.cpp link the real platform: one program, test_win32.exe,
# each file its own ctest entry (as test_units.exe).
file(GLOB WIN32_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/win32/test_*.cpp)
add_executable(test_win32 ${CMAKE_SOURCE_DIR}/tests/support/file_main.cpp ${WIN32_TEST_SOURCES})
# version: the game's version information is read back.
target_link_libraries(test_win32 PRIVATE skyrend_core GTest::gtest version)
target_compile_options(test_win32 PRIVATE -Og)
target_compile_definitions(test_win32 PRIVATE SKYREND_TEST_PROGRAM="$<TARGET_FILE_NAME:test_win32>")
add_dependencies(test_win32 skyrend)
foreach(src ${WIN32_TEST_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  skyrend_unit_test(${name} test_win32)
endforeach()

# The stand-in NVDA of the screen-reader test: the server side of the game's
# own interface definition.
add_executable(nvda_standin ${CMAKE_SOURCE_DIR}/tests/win32/nvda_standin.cpp ${NVDA_STUBS}/nvda_controller_s.c)
target_include_directories(nvda_standin PRIVATE ${NVDA_STUBS})
target_link_libraries(nvda_standin PRIVATE rpcrt4)
set_target_properties(nvda_standin PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
# The stubs are made with the platform's (cmake/nvda_stubs.cmake).
add_dependencies(nvda_standin skyrend_platform)
# widl leaves a dispatch table's reserved field to zero itself.
set_source_files_properties(${NVDA_STUBS}/nvda_controller_s.c PROPERTIES
  COMPILE_OPTIONS -Wno-missing-field-initializers)

# The stand-in JAWS of wine_jaws: its automation object (an in-process
# server the test registers in its Wine prefix) and the window that tells
# that JAWS runs.
add_library(jaws_standin SHARED ${CMAKE_SOURCE_DIR}/tests/win32/jaws_standin.cpp)
set_target_properties(jaws_standin PROPERTIES PREFIX "" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_link_libraries(jaws_standin PRIVATE oleaut32 uuid)
target_link_options(jaws_standin PRIVATE -static -static-libgcc -static-libstdc++)
add_executable(jaws_window ${CMAKE_SOURCE_DIR}/tests/win32/jaws_standin.cpp)
target_compile_definitions(jaws_window PRIVATE JAWS_STANDIN_WINDOW)
set_target_properties(jaws_window PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# wine_window_answers asks the game's window whether it takes its messages.
add_executable(window_answers ${CMAKE_SOURCE_DIR}/tests/win32/window_answers.cpp)
set_target_properties(window_answers PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
