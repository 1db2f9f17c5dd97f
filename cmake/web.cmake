# The web build's libraries: static builds from Debian's sources in VANTOR_WEB_PREFIX (scripts/web.sh makes
# them), under the same target names the desktop build gets from pkg-config and find_package.
set(VANTOR_WEB_PREFIX "$ENV{HOME}/.cache/vantor-web/prefix" CACHE PATH "Where scripts/web.sh installed the web libraries")
if(NOT EXISTS ${VANTOR_WEB_PREFIX}/lib/libSDL2.a)
  message(FATAL_ERROR "No web libraries in ${VANTOR_WEB_PREFIX}: run scripts/web.sh deps")
endif()

function(vantor_web_target NAME)
  add_library(${NAME} INTERFACE IMPORTED GLOBAL)
  set(libs)
  foreach(lib ${ARGN})
    if(NOT EXISTS ${VANTOR_WEB_PREFIX}/lib/lib${lib}.a)
      message(FATAL_ERROR "The web library lib${lib}.a is missing from ${VANTOR_WEB_PREFIX}/lib")
    endif()
    list(APPEND libs ${VANTOR_WEB_PREFIX}/lib/lib${lib}.a)
  endforeach()
  set_target_properties(${NAME} PROPERTIES INTERFACE_LINK_LIBRARIES "${libs}"
    INTERFACE_INCLUDE_DIRECTORIES "${VANTOR_WEB_PREFIX}/include;${VANTOR_WEB_PREFIX}/include/SDL2")
endfunction()

vantor_web_target(PkgConfig::SDL2 SDL2_ttf SDL2_image SDL2 harfbuzz freetype)
vantor_web_target(PkgConfig::VORBIS vorbisfile vorbisenc vorbis ogg)
vantor_web_target(PkgConfig::LIBZIP zip)
vantor_web_target(ZLIB::ZLIB z)
# Header-only, or not there at all in a browser (fonts are files packed with the page, the scores go
# through the browser's fetch, there are no threads).
vantor_web_target(nlohmann_json::nlohmann_json)
vantor_web_target(PkgConfig::FONTCONFIG)
vantor_web_target(CURL::libcurl)
vantor_web_target(OpenSSL::SSL)
vantor_web_target(Threads::Threads)

# Coroutines' symmetric transfer needs tail calls; the saves' errors are exceptions (native wasm ones).
set(VANTOR_WEB_FLAGS -mtail-call -fwasm-exceptions)
# clang 14 also turns ordinary last calls into tail calls when an argument is a struct copied on the
# caller's stack, which the tail call frees first: only the coroutines' own (musttail) ones are kept.
add_compile_options(${VANTOR_WEB_FLAGS} -fno-optimize-sibling-calls -Wno-deprecated-experimental-coroutine)
add_link_options(${VANTOR_WEB_FLAGS})
