# The web build's tests: the WebAssembly sim's traces under node, and the
# page in headless Chromium on a private PulseAudio server.
add_test(NAME web_sim_traces COMMAND bash ${CMAKE_SOURCE_DIR}/tests/web/web_sim_traces.sh)
set_tests_properties(web_sim_traces PROPERTIES LABELS web TIMEOUT 900
  ENVIRONMENT "SKYREND_WASM_SIM=${CMAKE_BINARY_DIR}/skyrend-sim.js;SKYREND_DATA=${SKYREND_HOST_DATA}")
add_test(NAME web_page COMMAND bash ${CMAKE_SOURCE_DIR}/tests/web/e2e_web_page.sh)
set_tests_properties(web_page PROPERTIES LABELS web TIMEOUT 600
  ENVIRONMENT "SKYREND_WEB_SITE=${SITE};SKYREND_NODE_MODULES=${SKYREND_NODE_MODULES}")
