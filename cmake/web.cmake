# The browser build (the `web` preset, through Emscripten): the client only, linked
# against the libraries scripts/web-deps built for WebAssembly. KHELA_WEB_DEPS is
# their prefix; by default the cache's "current" one.
set(khela_web_cache "$ENV{KHELA_WEB_CACHE}")
if(NOT khela_web_cache)
  if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(khela_web_cache "$ENV{XDG_CACHE_HOME}/khela/web-deps")
  else()
    set(khela_web_cache "$ENV{HOME}/.cache/khela/web-deps")
  endif()
endif()
set(KHELA_WEB_DEPS "${khela_web_cache}/current" CACHE PATH "Prefix of the WebAssembly libraries (scripts/web-deps)")
get_filename_component(khela_web_deps "${KHELA_WEB_DEPS}" REALPATH)
if(NOT EXISTS "${khela_web_deps}/.complete")
  message(FATAL_ERROR "No WebAssembly libraries at ${KHELA_WEB_DEPS}: run scripts/web-deps first")
endif()

list(APPEND CMAKE_FIND_ROOT_PATH "${khela_web_deps}")
list(APPEND CMAKE_PREFIX_PATH "${khela_web_deps}")
set(ENV{PKG_CONFIG_LIBDIR} "${khela_web_deps}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# SDL2 as built here, not the sysroot's port (which would download its own).
set(SDL2_DIR "${khela_web_deps}/lib/cmake/SDL2" CACHE PATH "SDL2 for WebAssembly" FORCE)
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE "${khela_web_deps}/include")

# The C++ library lacks <coroutine>; the shim maps its experimental form.
include_directories(BEFORE SYSTEM "${PROJECT_SOURCE_DIR}/src/platform/web/compat")
add_compile_options(-Wno-deprecated-experimental-coroutine)
# Exceptions are caught across the engine (errors as values at the edges, exceptions inside).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# The desktop-only parts (the server, the tools, the test and bench suites) stay out.
list(FILTER KHELA_DIRS EXCLUDE REGEX "^(server|tools/)")
set(BUILD_TESTING OFF)
set(KHELA_BENCH OFF)
