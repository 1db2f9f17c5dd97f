# Installs the build into a scratch prefix, starts the installed vantor headless from there and checks
# that it read its archives from <prefix>/share/vantor, kept its log in the user's data folder, drew a
# frame, and that the desktop entry and the icons are in place and valid.
#   cmake -DBUILD_DIR=<build> -DWORK_DIR=<scratch> -P tests/install_check.cmake
cmake_minimum_required(VERSION 3.25)
set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
set(faults "")

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "install_check: cmake --install failed: ${err}")
endif()

# Started from somewhere else, so nothing beside the build tree can be found by accident; without
# --data-dir, so the saves go to the user's data folder, which is named after the game.
execute_process(COMMAND ${CMAKE_COMMAND} -E env XDG_DATA_HOME=${WORK_DIR}/xdg
                        ${prefix}/bin/vantor --headless --frames 60 --screenshot ${WORK_DIR}/shot.png
                WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT result EQUAL 0)
  list(APPEND faults "the installed vantor exited with ${result}")
endif()
if(NOT out MATCHES "content archives from ${prefix}/share/vantor")
  list(APPEND faults "the installed vantor did not read ${prefix}/share/vantor")
endif()
# The campaign's clusters come from gamecontent.zip: without the archive there are none.
if(NOT out MATCHES "Loaded [1-9][0-9]* clusters")
  list(APPEND faults "no clusters were loaded from the installed content")
endif()
if(out MATCHES "Archive.Open: cannot open")
  list(APPEND faults "an archive could not be opened")
endif()
if(NOT EXISTS ${WORK_DIR}/xdg/Kesto/Vantor/vantor.log)
  list(APPEND faults "no log in the user's data folder ${WORK_DIR}/xdg/Kesto/Vantor")
endif()
file(READ ${WORK_DIR}/shot.png png_head LIMIT 8 HEX)
if(NOT png_head STREQUAL "89504e470d0a1a0a")
  list(APPEND faults "no PNG screenshot")
endif()

foreach(file share/vantor/gamecontent.zip share/vantor/localisation.zip share/applications/vantor.desktop
             share/icons/hicolor/scalable/apps/vantor.svg share/icons/hicolor/48x48/apps/vantor.png
             share/icons/hicolor/256x256/apps/vantor.png)
  if(NOT EXISTS ${prefix}/${file})
    list(APPEND faults "${file} is not installed")
  endif()
endforeach()
if(EXISTS ${prefix}/share/icons/hicolor/256x256/apps/vantor.png)
  # A PNG's width and height sit at bytes 16 to 23 of its header.
  file(READ ${prefix}/share/icons/hicolor/256x256/apps/vantor.png icon_head OFFSET 16 LIMIT 8 HEX)
  if(NOT icon_head STREQUAL "0000010000000100")
    list(APPEND faults "the 256x256 icon is ${icon_head} (hex width and height)")
  endif()
endif()
file(READ ${prefix}/share/icons/hicolor/scalable/apps/vantor.svg svg)
if(NOT svg MATCHES "^<svg xmlns=\"http://www.w3.org/2000/svg\"" OR NOT svg MATCHES "</svg>")
  list(APPEND faults "the SVG icon is not an SVG document")
endif()

find_program(validate desktop-file-validate REQUIRED)
execute_process(COMMAND ${validate} ${prefix}/share/applications/vantor.desktop
                RESULT_VARIABLE result OUTPUT_VARIABLE report ERROR_VARIABLE report)
if(NOT result EQUAL 0 OR report MATCHES "error")
  list(APPEND faults "desktop-file-validate refuses the entry: ${report}")
endif()

if(faults)
  message("${out}")
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "install_check:\n  ${text}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
message("install_check: the installed copy starts from ${prefix} and finds its content")
