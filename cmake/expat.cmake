# Logiqx XML dats read with expat (Debian: libexpat1-dev; for Windows built
# into the MinGW prefix by tools/mingw-deps.sh), its static archive where one
# is installed. Without it an XML dat is refused, saying so; clrmamepro's
# text dats are read all the same.
#
#   TESK_WITH_EXPAT=OFF   build without XML dats
option(TESK_WITH_EXPAT "Read Logiqx XML dats with expat where it is found" ON)

set(TESK_EXPAT_ON OFF)
if(TESK_WITH_EXPAT)
  tesk_forget_missing(TESK_EXPAT_LIBRARY TESK_EXPAT_INCLUDE)
  find_path(TESK_EXPAT_INCLUDE NAMES expat.h)
  find_library(TESK_EXPAT_LIBRARY
               NAMES ${CMAKE_STATIC_LIBRARY_PREFIX}expat${CMAKE_STATIC_LIBRARY_SUFFIX} expat)
  if(TESK_EXPAT_INCLUDE AND TESK_EXPAT_LIBRARY)
    set(TESK_EXPAT_ON ON)
  endif()
endif()
if(TESK_EXPAT_ON)
  target_sources(tesk_dat PRIVATE src/dat/dat_logiqx.cpp)
  target_include_directories(tesk_dat SYSTEM PRIVATE ${TESK_EXPAT_INCLUDE})
  target_link_libraries(tesk_dat PUBLIC ${TESK_EXPAT_LIBRARY})
  if(TESK_EXPAT_LIBRARY MATCHES "\\.a$")
    target_compile_definitions(tesk_dat PRIVATE XML_STATIC)
  endif()
else()
  target_sources(tesk_dat PRIVATE src/dat/dat_logiqx_none.cpp)
endif()
# A build told to go without names no package that would turn it on.
if(TESK_WITH_EXPAT AND WIN32 AND CMAKE_CROSSCOMPILING)
  # tools/mingw-deps.sh cross-builds expat into the MinGW prefix, with
  # dpkg-dev fetching its sources, unless TESK_MINGW_DEPS turns that off.
  set(tesk_expat_package dpkg-dev)
  if(NOT TESK_MINGW_DEPS)
    set(tesk_expat_package "")
  endif()
  tesk_feature("expat for Logiqx XML dats (--dat)" ${TESK_EXPAT_ON} "${tesk_expat_package}")
elseif(TESK_WITH_EXPAT)
  tesk_feature("expat for Logiqx XML dats (--dat)" ${TESK_EXPAT_ON} libexpat1-dev)
else()
  tesk_feature("expat for Logiqx XML dats (--dat)" OFF "")
endif()
