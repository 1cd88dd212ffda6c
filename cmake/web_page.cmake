# Lays out the folder khela-server serves under /play/ (cmake -P, after the browser
# app was linked). BUILT: the folder holding NAME.js, NAME.wasm and NAME.data; PAGE:
# the page's own files; ICONS: the icons khela-icons drew; OUT: the folder to (re)make.
#
# Every file but index.html, the manifest and the service worker gets a name with its
# content's hash, so the server may let browsers keep them for a year; index.html
# names the current ones and is never kept for long. Each file gets a gzip twin.
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
find_program(GZIP gzip REQUIRED)

set(shell_files)
# Copies SOURCE to OUT as STEM.<hash>.EXT; the new name goes into VAR.
function(hashed_copy source stem ext var)
  file(SHA256 "${source}" hash)
  string(SUBSTRING "${hash}" 0 12 hash)
  set(name "${stem}.${hash}.${ext}")
  configure_file("${source}" "${OUT}/${name}" COPYONLY)
  set(${var} "${name}" PARENT_SCOPE)
  set(shell_files ${shell_files} "${name}" PARENT_SCOPE)
endfunction()

hashed_copy("${BUILT}/${NAME}.js" "${NAME}" js APP)
hashed_copy("${BUILT}/${NAME}.wasm" "${NAME}" wasm WASM)
hashed_copy("${BUILT}/${NAME}.data" "${NAME}" data DATA)
hashed_copy("${PAGE}/boot.js" boot js BOOT)
hashed_copy("${PAGE}/style.css" style css STYLE)
# The icons, named by their content like the rest; the manifest and index.html name them.
hashed_copy("${ICONS}/icon-192.png" icon-192 png ICON_192)
hashed_copy("${ICONS}/icon-512.png" icon-512 png ICON_512)
hashed_copy("${ICONS}/icon-maskable-192.png" icon-maskable-192 png ICON_MASKABLE_192)
hashed_copy("${ICONS}/icon-maskable-512.png" icon-maskable-512 png ICON_MASKABLE_512)
hashed_copy("${ICONS}/apple-touch-icon.png" apple-touch-icon png APPLE_TOUCH_ICON)
set(WORKER "sw.js")
configure_file("${PAGE}/index.html" "${OUT}/index.html" @ONLY)
configure_file("${PAGE}/manifest.webmanifest" "${OUT}/manifest.webmanifest" @ONLY)
# The service worker keeps the app shell: index.html and every hashed file. Its own
# text changes with them, so the browser installs the new shell when the app changes.
list(JOIN shell_files "\",\n  \"" SHELL_FILES)
set(SHELL_FILES "\"./\",\n  \"${SHELL_FILES}\",\n  \"manifest.webmanifest\"")
configure_file("${PAGE}/sw.js" "${OUT}/sw.js" @ONLY)

file(GLOB served "${OUT}/*")
foreach(f IN LISTS served)
  execute_process(COMMAND "${GZIP}" -9 -n -k -f "${f}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip failed on ${f}")
  endif()
endforeach()
