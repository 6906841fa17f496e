# Copies the site's static files and the game's loader next to the game's .wasm and writes the
# service worker with a cache name taken from the contents of every file it serves, so each build
# that changes anything is a new cache, and with each file's digest, so it can tell this build's
# copy of a file. With TERSER set, every served script is minified.
#   cmake -DSOURCE=dir -DSITE=dir -DLINKED=dir [-DTERSER=path] -DFILES="a;b" -P make_site.cmake
set(digests "")
set(SITE_DIGESTS "")
# The sound worker calls the WebAssembly directly, by the (minified) names the loader uses.
file(READ ${LINKED}/merge-trails.js loader)
function(export_name variable pattern)
  string(REGEX MATCH "${pattern}" match "${loader}")
  if(NOT match)
    message(FATAL_ERROR "make_site: no match for ${pattern} in merge-trails.js")
  endif()
  set(${variable} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()
# The loader takes each export as `_name=asm["x"]`, the memory as `wasmMemory=asm["x"]`, calls the
# constructors first thing in initRuntime, and lists its imports as `"x":_name`.
export_name(RENDER "_mt_sfx_render=asm\\[\"([A-Za-z0-9_$]+)\"\\]")
export_name(LENGTH "_mt_sfx_length=asm\\[\"([A-Za-z0-9_$]+)\"\\]")
export_name(COUNT "_mt_sfx_count=asm\\[\"([A-Za-z0-9_$]+)\"\\]")
export_name(MEMORY "wasmMemory=asm\\[\"([A-Za-z0-9_$]+)\"\\]")
export_name(CTORS "function initRuntime\\(asm\\){asm\\[\"([A-Za-z0-9_$]+)\"\\]\\(\\)")
export_name(RESIZE_HEAP "\"([A-Za-z0-9_$]+)\":_emscripten_resize_heap")

# Served scripts carry no comment lines and no indentation (the sources keep both).
function(strip_lines path)
  file(READ ${path} text)
  string(REGEX REPLACE "\n[ ]*//[^\n]*" "" text "\n${text}")
  string(REGEX REPLACE "\n[ ]+" "\n" text "${text}")
  string(SUBSTRING "${text}" 1 -1 text)
  file(WRITE ${path} "${text}")
endfunction()

# Terser shortens the names a script keeps to itself (all of them with `toplevel`: the loader and
# the workers share nothing by name with the page) and folds what it can. Debian's terser finds
# its own modules under /usr/share/nodejs.
if(TERSER AND NOT DEFINED ENV{NODE_PATH})
  set(ENV{NODE_PATH} /usr/share/nodejs)
endif()
function(minify path)
  if(NOT TERSER)
    return()
  endif()
  execute_process(COMMAND ${TERSER} ${path} --compress passes=2 --mangle ${ARGN} -o ${path}.min
                  RESULT_VARIABLE failed ERROR_VARIABLE errors)
  if(failed)
    message(FATAL_ERROR "make_site: terser failed on ${path}: ${errors}")
  endif()
  file(RENAME ${path}.min ${path})
endfunction()

# The page's own small script goes through the same minifier as the files.
function(minify_inline_script path)
  if(NOT TERSER)
    return()
  endif()
  file(READ ${path} page)
  string(REGEX MATCH "<script>\n(.*)</script>\n<script async id=\"paint-script\"" match "${page}")
  if(NOT match)
    message(FATAL_ERROR "make_site: no inline script in ${path}")
  endif()
  file(WRITE ${path}.script.js "${CMAKE_MATCH_1}")
  minify(${path}.script.js)
  file(READ ${path}.script.js script)
  file(REMOVE ${path}.script.js)
  string(REPLACE "${CMAKE_MATCH_1}" "${script}\n" page "${page}")
  file(WRITE ${path} "${page}")
endfunction()

foreach(name IN LISTS FILES)
  if(name STREQUAL "sfx-worker.js")
    configure_file(${SOURCE}/${name} ${SITE}/${name} @ONLY)
  else()
    configure_file(${SOURCE}/${name} ${SITE}/${name} COPYONLY)
  endif()
  if(name MATCHES "\\.(html|js)$")
    strip_lines(${SITE}/${name})
  endif()
  if(name MATCHES "\\.js$")
    minify(${SITE}/${name} --toplevel)
  elseif(name MATCHES "\\.html$")
    minify_inline_script(${SITE}/${name})
  endif()
endforeach()
# The page fetches the game's code and compiles it as it comes in, before the loader is there:
# the loader takes that download (the page's `mergeTrails.wasm`) instead of starting another.
set(loader_fetch "WebAssembly.instantiateStreaming(fetch(\"merge-trails.wasm\"),")
string(FIND "${loader}" "${loader_fetch}" at)
if(at LESS 0)
  message(FATAL_ERROR "make_site: the loader does not fetch merge-trails.wasm as expected")
endif()
string(REPLACE "${loader_fetch}" "WebAssembly.instantiateStreaming(mergeTrails.wasm," loader "${loader}")
file(WRITE ${SITE}/merge-trails.js "${loader}")
# Inside the loader every property whose name starts with `$` is the page side's own.
minify(${SITE}/merge-trails.js --toplevel --mangle-props "regex=/^[$][A-Za-z]/")
foreach(name IN LISTS FILES ITEMS merge-trails.js merge-trails.wasm)
  file(SHA256 ${SITE}/${name} digest)
  string(APPEND digests "${name}:${digest};")
  # The first 64 bits of a file's digest are plenty to tell one build's copy from another's.
  string(SUBSTRING ${digest} 0 16 digest)
  if(NOT SITE_DIGESTS STREQUAL "")
    string(APPEND SITE_DIGESTS ", ")
  endif()
  string(APPEND SITE_DIGESTS "'${name}': '${digest}'")
endforeach()
string(SHA256 SITE_VERSION "${digests}")
string(SUBSTRING ${SITE_VERSION} 0 16 SITE_VERSION)
configure_file(${SOURCE}/sw.js.in ${SITE}/sw.js @ONLY)
strip_lines(${SITE}/sw.js)
minify(${SITE}/sw.js --toplevel)
