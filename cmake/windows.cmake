# The Windows build (cross-built with cmake/mingw-w64-x86_64.cmake): the same
# runtime and game over the Win32 platform (skyrend.exe) and over the headless
# one (skyrend-sim.exe and the unit tests, run under Wine by ctest). No
# espeak-ng or speech-dispatcher: the game speaks through SAPI 5.
set(CMAKE_EXECUTABLE_SUFFIX .exe)
# The zip a Windows player unpacks (windows_zip below; tested under Wine).
set(SKYREND_ZIP ${CMAKE_BINARY_DIR}/skyrend-${PROJECT_VERSION}-windows-x86_64.zip)
set(SKYREND_BUILD_DATA "${CMAKE_BINARY_DIR}/data")
# The data tree the tests read: the sounds are made by the Linux build's
# soundgen (make windows passes its data folder here).
set(SKYREND_HOST_DATA "${SKYREND_BUILD_DATA}" CACHE PATH "the data tree the Windows tests read")

file(GLOB RUNTIME_SRC CONFIGURE_DEPENDS src/runtime/*.cpp src/settings/*.cpp)
file(GLOB GAME_SRC CONFIGURE_DEPENDS src/game/*.cpp)
file(GLOB HEADLESS_SRC CONFIGURE_DEPENDS src/platform/headless/*.cpp)
file(GLOB WIN32_SRC CONFIGURE_DEPENDS src/platform/win32/*.cpp)
# What both Windows platforms take from the host: the executable's folder.
set(HOST_SRC src/platform/win32/host/host.cpp src/platform/win32/host/files.cpp src/platform/win32/host/voices.cpp
  src/platform/win32/host/utf16.cpp)
# Of the speech sources only the in-process voice's machinery, which SAPI
# builds on: the others need espeak-ng or speech-dispatcher.
set(SPEECH_SRC src/platform/speech/pcm_voice.cpp src/platform/win32/host/espeak_absent.cpp)

add_library(skyrend_runtime OBJECT ${RUNTIME_SRC})
target_include_directories(skyrend_runtime PUBLIC src)
target_compile_definitions(skyrend_runtime PRIVATE SKYREND_DATADIR="")
add_library(skyrend_game OBJECT ${GAME_SRC})
target_compile_definitions(skyrend_game PRIVATE SKYREND_VERSION="${PROJECT_VERSION}")
target_include_directories(skyrend_game PUBLIC src)
add_library(skyrend_host OBJECT ${HOST_SRC} ${SPEECH_SRC})
target_include_directories(skyrend_host PUBLIC src)
add_library(skyrend_headless OBJECT ${HEADLESS_SRC})
target_include_directories(skyrend_headless PUBLIC src)
include(cmake/nvda_stubs.cmake)
add_library(skyrend_win32 OBJECT ${WIN32_SRC} ${NVDA_STUBS}/nvda_controller_c.c)
target_include_directories(skyrend_win32 PUBLIC src PRIVATE ${NVDA_STUBS})

# shell32 and ole32 also for the host part (the settings folder).
set(HOST_LIBS shell32 ole32 uuid)
set(WIN32_LIBS sapi oleaut32 ksuser winmm ws2_32 rpcrt4 ${HOST_LIBS})
add_library(skyrend_core_win32 STATIC
  $<TARGET_OBJECTS:skyrend_runtime> $<TARGET_OBJECTS:skyrend_game>
  $<TARGET_OBJECTS:skyrend_host> $<TARGET_OBJECTS:skyrend_win32>)
target_include_directories(skyrend_core_win32 PUBLIC src)
target_link_libraries(skyrend_core_win32 PUBLIC Threads::Threads ${WIN32_LIBS})

add_library(skyrend_core_headless STATIC
  $<TARGET_OBJECTS:skyrend_runtime> $<TARGET_OBJECTS:skyrend_game>
  $<TARGET_OBJECTS:skyrend_host> $<TARGET_OBJECTS:skyrend_headless>)
target_include_directories(skyrend_core_headless PUBLIC src)
target_link_libraries(skyrend_core_headless PUBLIC Threads::Threads ${HOST_LIBS})

# skyrend.exe's manifest, version information and icon (packaging/windows).
enable_language(RC)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(SKYREND_ICON ${CMAKE_BINARY_DIR}/skyrend.ico)
add_custom_command(OUTPUT ${SKYREND_ICON}
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/packaging/windows/make_icon.py ${SKYREND_ICON}
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/windows/make_icon.py)
foreach(part MAJOR MINOR PATCH TWEAK)
  if("${PROJECT_VERSION_${part}}" STREQUAL "")
    set(PROJECT_VERSION_${part} 0)
  endif()
endforeach()
set(SKYREND_VERSION_QUAD
  "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.${PROJECT_VERSION_TWEAK}")
string(REPLACE "." "," SKYREND_VERSION_COMMAS "${SKYREND_VERSION_QUAD}")
set(SKYREND_MANIFEST ${CMAKE_BINARY_DIR}/skyrend.manifest)
configure_file(packaging/windows/skyrend.manifest.in ${SKYREND_MANIFEST} @ONLY)
configure_file(packaging/windows/skyrend.rc.in ${CMAKE_BINARY_DIR}/skyrend.rc @ONLY)
set_source_files_properties(${CMAKE_BINARY_DIR}/skyrend.rc PROPERTIES
  OBJECT_DEPENDS "${SKYREND_ICON};${SKYREND_MANIFEST}")

add_executable(skyrend src/main.cpp ${CMAKE_BINARY_DIR}/skyrend.rc)
target_link_libraries(skyrend PRIVATE skyrend_core_win32)
# A window program: no console of its own (stderr still reaches a console or
# a redirection it was started with).
target_link_options(skyrend PRIVATE -mwindows)
add_subdirectory(tools/sim)
# The listening report's measures: the data test measures the music with them
# (the report itself needs libebur128, which this tool chain has not).
add_subdirectory(tools/listen)

# The committed menu files go into the build's data tree, as on Linux.
file(GLOB_RECURSE MENU_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*)
set(MENU_STAMP ${CMAKE_BINARY_DIR}/data-copied.stamp)
add_custom_command(OUTPUT ${MENU_STAMP}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/data ${SKYREND_BUILD_DATA}
  COMMAND ${CMAKE_COMMAND} -E touch ${MENU_STAMP}
  DEPENDS ${MENU_FILES})
add_custom_target(data_files ALL DEPENDS ${MENU_STAMP})

enable_testing()
include(cmake/windows_tests.cmake)

# The key probe of the end-to-end tests, on the Win32 platform.
add_executable(keyprobe tests/tools/keyprobe.cpp)
target_link_libraries(keyprobe PRIVATE skyrend_core_win32)
# The stand-in NVDA of the screen-reader test: the server side of the game's
# own interface definition.
add_executable(nvda_standin tests/win32/nvda_standin.cpp ${NVDA_STUBS}/nvda_controller_s.c)
target_include_directories(nvda_standin PRIVATE ${NVDA_STUBS})
target_link_libraries(nvda_standin PRIVATE rpcrt4)

# The zip a Windows player unpacks: the programs with the data beside them
# (the generated sounds and the menu files), the player's guide and the
# licence, both with Windows line endings for Notepad.
set(ZIP_STAGE ${CMAKE_BINARY_DIR}/zip/Skyrend)
add_custom_target(windows_zip
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/zip ${SKYREND_ZIP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZIP_STAGE}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${SKYREND_HOST_DATA} ${ZIP_STAGE}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/data ${ZIP_STAGE}
  COMMAND ${CMAKE_STRIP} -o ${ZIP_STAGE}/skyrend.exe $<TARGET_FILE:skyrend>
  COMMAND ${CMAKE_STRIP} -o ${ZIP_STAGE}/skyrend-sim.exe $<TARGET_FILE:skyrend-sim>
  COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_SOURCE_DIR}/packaging/windows/README.txt
          -DOUT=${ZIP_STAGE}/README.txt -P ${CMAKE_SOURCE_DIR}/cmake/crlf.cmake
  COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_SOURCE_DIR}/LICENSE -DOUT=${ZIP_STAGE}/LICENSE.txt
          -P ${CMAKE_SOURCE_DIR}/cmake/crlf.cmake
  COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/zip
          ${CMAKE_COMMAND} -E tar cf ${SKYREND_ZIP} --format=zip Skyrend
  DEPENDS skyrend skyrend-sim
  COMMENT "Packing ${SKYREND_ZIP}")

# The sleep benchmark on the Win32 platform (run by hand under Wine or on Windows).
add_executable(bench_delay bench/bench_delay.cpp)
target_link_libraries(bench_delay PRIVATE skyrend_core_win32)
