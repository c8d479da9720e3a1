# The web build (cmake/emscripten.cmake): its libraries, and how its programs
# are linked. Programs run under node (the tool, the tests, the tools) see
# the host's files through node (NODERAWFS); the page's worker (web/) sees
# the files the user picks, mounted read-only, and marks itself with the
# target property TESK_WEB_WORKER to be linked without that.
include(cmake/emscripten-deps.cmake)

# The tool's failures of memory and of threads are caught exceptions; the
# heap grows as a run needs it, up to what wasm32 addresses.
add_compile_options(-fexceptions)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=4GB)
# Under node: the host's files, with a dup that works on every descriptor
# (src/platform/web/node_dup.js), and the host's environment and terminals
# (src/platform/web/node_host.js).
set(tesk_under_node "$<NOT:$<BOOL:$<TARGET_PROPERTY:TESK_WEB_WORKER>>>")
add_link_options("$<${tesk_under_node}:-sNODERAWFS=1>"
                 "$<${tesk_under_node}:--js-library=${PROJECT_SOURCE_DIR}/src/platform/web/node_dup.js>"
                 "$<${tesk_under_node}:--pre-js=${PROJECT_SOURCE_DIR}/src/platform/web/node_host.js>")
