# Names each of the web build's files after its own bytes: index.html asks for index.js?v=HASH and
# the page for index.wasm?v=HASH, index.data?v=HASH and the files it fetches later, each with the
# hash of that file alone. A new build changes the names of the files that changed and no others, so
# a browser (and the offline worker) downloads only those; the page also learns each file's size for
# its loading bar. Run after linking: cmake -DBIN=<dir> -DCJK_FONT=<its name in dir> -P web_build_id.cmake
set(files index.data index.wasm index.js music.zip ${CJK_FONT})

# The packer stamps the data's loader in index.js with a random id of its own: the data's hash
# instead, so a build whose data and script are unchanged writes the same index.js.
file(SHA256 ${BIN}/index.data data_hash)
file(READ ${BIN}/index.js script)
string(REGEX REPLACE "\"package_uuid\": *\"[^\"]*\"" "\"package_uuid\": \"${data_hash}\"" stamped "${script}")
if(NOT stamped STREQUAL script)
  file(WRITE ${BIN}/index.js "${stamped}")
endif()

set(all "")
set(entries "")
foreach(f ${files})
  if(NOT EXISTS ${BIN}/${f})
    continue() # the music and the CJK font are optional for a page built without them
  endif()
  file(SHA256 ${BIN}/${f} hash)
  string(SUBSTRING ${hash} 0 16 hash)
  string(APPEND all ${hash})
  file(SIZE ${BIN}/${f} size)
  if(entries)
    string(APPEND entries ", ")
  endif()
  string(APPEND entries "\"${f}\": {\"v\": \"${hash}\", \"size\": ${size}}")
  if(f STREQUAL "index.js")
    set(script_hash ${hash})
  endif()
endforeach()
string(SHA256 id "${all}")
string(SUBSTRING ${id} 0 16 id)
file(READ ${BIN}/index.html html)
string(REPLACE "@VANTOR_BUILD@" ${id} html "${html}")
string(REPLACE "/*@VANTOR_FILES@*/{}" "{${entries}}" html "${html}")
string(REPLACE "src=\"index.js\"" "src=\"index.js?v=${script_hash}\"" html "${html}")
file(WRITE ${BIN}/index.html "${html}")
message(STATUS "web build ${id}")
