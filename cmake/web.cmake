# The web build (configured through emcmake, with Debian's emscripten): the
# same runtime and game over the web platform (site/skyrend.js and .wasm, the
# page, the sounds as FLAC, espeak-ng as WebAssembly), and skyrend-sim for
# node over the headless platform, which must write the Linux sim's traces.
# The sounds come from the Linux build's soundgen (make web passes its data
# folder as SKYREND_HOST_DATA). Included by the top CMakeLists.txt, which
# declares the portable objects.
set(SKYREND_NODE_MODULES "${CMAKE_SOURCE_DIR}/tools/web/node_modules" CACHE PATH
  "where npm ci put the page's packages (espeak-ng) and the tests' (puppeteer-core)")
set(SITE ${CMAKE_BINARY_DIR}/site)
set(SKYREND_WEB_ZIP ${CMAKE_BINARY_DIR}/skyrend-${PROJECT_VERSION}-web.zip)

# The page's program opens a data file only once the page has it
# (src/platform/web/files.cpp), and then with the POSIX open under this name.
add_library(skyrend_host_page OBJECT src/platform/host/posix/host.cpp)
target_include_directories(skyrend_host_page PUBLIC src)
target_compile_definitions(skyrend_host_page PRIVATE open_regular_file=open_regular_file_now)

# The page's program. One thread: ASYNCIFY lets the game's blocking loops
# sleep by giving the thread back to the browser; its stack holds every
# frame from main down to the sleep (the story reader inside a frame inside
# the menu), hence the room.
add_executable(skyrend src/main.cpp ${PLATFORM_SRC}
  $<TARGET_OBJECTS:skyrend_runtime> $<TARGET_OBJECTS:skyrend_game> $<TARGET_OBJECTS:skyrend_host_page>)
target_include_directories(skyrend PRIVATE src)
target_link_options(skyrend PRIVATE
  -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=131072 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
  -sINVOKE_RUN=0 -sEXIT_RUNTIME=1 -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 -lidbfs.js
  "-sEXPORTED_RUNTIME_METHODS=['FS','callMain','stringToUTF8','addRunDependency','removeRunDependency']")
set_target_properties(skyrend PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${SITE})

# skyrend-sim for node: the real file system (the data and the trace files
# are the Linux run's), exit codes as the process's.
file(GLOB SIM_SRC CONFIGURE_DEPENDS tools/sim/*.cpp)
add_executable(skyrend-sim ${SIM_SRC} ${HEADLESS_SRC} src/platform/host/posix/files.cpp src/platform/web/sim/espeak_absent.cpp
  $<TARGET_OBJECTS:skyrend_runtime> $<TARGET_OBJECTS:skyrend_game> $<TARGET_OBJECTS:skyrend_host>)
target_include_directories(skyrend-sim PRIVATE src tools/sim)
target_link_options(skyrend-sim PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=134217728 -sEXIT_RUNTIME=1 -sTOTAL_STACK=1048576
  --pre-js ${CMAKE_SOURCE_DIR}/src/platform/web/sim/node_env.js)
set_target_properties(skyrend-sim PROPERTIES LINK_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/web/sim/node_env.js)

# The page, the worklet and the speech worker; espeak-ng with the English
# data only; the sounds as FLAC.
file(GLOB PAGE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/web/page/*)
set(ESPEAK_PACKAGE ${SKYREND_NODE_MODULES}/@echogarden/espeak-ng-emscripten)
add_custom_command(OUTPUT ${SITE}/page.stamp
  COMMAND ${CMAKE_COMMAND} -E copy ${PAGE_FILES} ${SITE}
  COMMAND node ${CMAKE_SOURCE_DIR}/tools/web/espeak_subset.mjs ${ESPEAK_PACKAGE} ${SITE}/espeak
  COMMAND ${CMAKE_COMMAND} -E touch ${SITE}/page.stamp
  DEPENDS ${PAGE_FILES} ${CMAKE_SOURCE_DIR}/tools/web/espeak_subset.mjs ${ESPEAK_PACKAGE}/espeak-ng.js
  COMMENT "The page and espeak-ng")
file(GLOB_RECURSE HOST_DATA_FILES CONFIGURE_DEPENDS ${SKYREND_HOST_DATA}/*)
add_custom_command(OUTPUT ${SITE}/data/manifest.json
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${SITE}/data
  COMMAND node ${CMAKE_SOURCE_DIR}/tools/web/pack_data.mjs ${SKYREND_HOST_DATA} ${SITE}/data
  DEPENDS ${HOST_DATA_FILES} ${CMAKE_SOURCE_DIR}/tools/web/pack_data.mjs
  COMMENT "The sounds as FLAC")
add_custom_target(site ALL DEPENDS ${SITE}/page.stamp ${SITE}/data/manifest.json skyrend)

add_custom_target(web_zip ALL
  COMMAND ${CMAKE_COMMAND} -E rm -f ${SKYREND_WEB_ZIP}
  COMMAND ${CMAKE_COMMAND} -E chdir ${SITE} ${CMAKE_COMMAND} -E tar cf ${SKYREND_WEB_ZIP} --format=zip
          index.html page.js data.js audio-worklet.js speech-worker.js skyrend.js skyrend.wasm espeak data
  DEPENDS site
  COMMENT "Packing ${SKYREND_WEB_ZIP}")

