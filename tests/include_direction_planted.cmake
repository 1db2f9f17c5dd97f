# Plants one include of every forbidden kind (and some allowed ones) in a scratch tree and checks that
# include_direction.cmake names exactly the forbidden ones.
#   cmake -DWORK_DIR=<scratch folder> -P tests/include_direction_planted.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})
# file | the include it holds | expected to be refused
set(cases
  "engine/core/a.cpp|lib/game/board.h|refused"
  "engine/core/b.h|game/data/cluster.h|refused"
  "engine/scene/c.cpp|app/demo_scene.h|refused"
  "lib/game/d.cpp|game/menu/x.h|refused"
  "lib/save/e.h|app/main.h|refused"
  "game/menu/f.cpp|app/demo_scene.h|refused"
  "game/menu/g.cpp|tools/content/campaign.h|refused"
  "tools/content/h.cpp|app/demo_scene.h|refused"
  "tools/content/i.cpp|game/menu/game_screen.h|refused"
  "server/j.cpp|game/data/cluster.h|refused"
  "lib/k.cpp|server/protocol.h|refused"
  "game/l.cpp|../lib/game/board.h|refused"
  "engine/ui/m.cpp|engine/render/renderer.h|allowed"
  "game/n.cpp|lib/game/board.h|allowed"
  "app/o.cpp|game/application/scenes.h|allowed"
  "tools/content/p.cpp|game/data/cluster.h|allowed"
  "lib/q.cpp|SDL2/SDL.h|allowed"
  # A circle inside the engine: tween -> routine -> tween.
  "engine/tween/r.cpp|engine/routine/routine.h|allowed"
  "engine/routine/s.cpp|engine/tween/tween.h|circle")
set(refused 0)
foreach(c ${cases})
  string(REPLACE "|" ";" parts "${c}")
  list(GET parts 0 file)
  list(GET parts 1 include)
  list(GET parts 2 verdict)
  file(WRITE ${WORK_DIR}/${file} "#include <vector>\n  #include \"${include}\"\n")
  if(NOT verdict STREQUAL "allowed")
    math(EXPR refused "${refused} + 1")
  endif()
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${WORK_DIR} -P ${CMAKE_CURRENT_LIST_DIR}/include_direction.cmake
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
set(faults "")
if(result EQUAL 0)
  list(APPEND faults "the check passed a tree with forbidden includes")
endif()
foreach(c ${cases})
  string(REPLACE "|" ";" parts "${c}")
  list(GET parts 0 file)
  list(GET parts 1 include)
  list(GET parts 2 verdict)
  string(FIND "${out}" "${file} includes ${include}" at)
  if(verdict STREQUAL "refused" AND at EQUAL -1)
    list(APPEND faults "not refused: ${file} -> ${include}")
  elseif(verdict STREQUAL "allowed" AND NOT at EQUAL -1)
    list(APPEND faults "refused although allowed: ${file} -> ${include}")
  endif()
endforeach()
string(FIND "${out}" "engine/routine/ and engine/tween/ include each other" circle)
if(circle EQUAL -1)
  list(APPEND faults "the tween <-> routine circle was not found")
endif()
if(NOT out MATCHES "${refused} faults in the layer direction")
  list(APPEND faults "expected ${refused} faults in all")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
if(faults)
  message("${out}")
  message(FATAL_ERROR "include_direction_planted: ${faults}")
endif()
message("include_direction_planted: all ${refused} planted faults found, nothing allowed refused")
