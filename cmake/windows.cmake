# What only the Windows build has (included by the top CMakeLists.txt once
# skyrend.exe is declared): its manifest, version information and icon, and
# the zip a Windows player unpacks.
set(SKYREND_ZIP ${CMAKE_BINARY_DIR}/skyrend-${PROJECT_VERSION}-windows-x86_64.zip)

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
target_sources(skyrend PRIVATE ${CMAKE_BINARY_DIR}/skyrend.rc)
# A window program: no console of its own (stderr still reaches a console or
# a redirection it was started with).
target_link_options(skyrend PRIVATE -mwindows)

# The programs with the data beside them (the generated sounds and the menu
# files), the player's guide and the licence, both with Windows line endings
# for Notepad. Tested under Wine (tests/wine).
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
