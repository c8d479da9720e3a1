# Puts the web page together (web/CMakeLists.txt):
#   cmake -DSOURCE_DIR=web -DMODULE=tesk-extract-worker.js -DPAGE=out.html -P assemble.cmake
# page.html's @STYLE@, @SCRIPT@ and @WORKER@ take page.css, sources.js with
# page.js after it, and the module with worker.js after it. Scripts go in as they are: none may hold
# "</script", which would end its element early.
file(READ "${SOURCE_DIR}/page.html" html)
file(READ "${SOURCE_DIR}/page.css" style)
file(READ "${SOURCE_DIR}/sources.js" sources)
file(READ "${SOURCE_DIR}/page.js" script)
set(script "${sources}\n${script}")
file(READ "${MODULE}" module)
file(READ "${SOURCE_DIR}/worker.js" worker)
set(worker "${module}\n${worker}")
foreach(part script worker)
  string(TOLOWER "${${part}}" lower)
  string(FIND "${lower}" "</script" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "assemble.cmake: the ${part} holds \"</script\"")
  endif()
endforeach()
# string(CONFIGURE) would read ${...} in the scripts: plain replacement.
string(REPLACE "@STYLE@" "${style}" html "${html}")
string(REPLACE "@SCRIPT@" "${script}" html "${html}")
string(REPLACE "@WORKER@" "${worker}" html "${html}")
file(WRITE "${PAGE}" "${html}")
