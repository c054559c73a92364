# The include check must catch what it is there for: a small tree of two game folders, run once as
# it should be and then with a wrong include planted in each of four ways (a folder not linked,
# another folder's detail/, a platform module not linked, a platform module's detail/). Each run must fail, naming the file,
# the line and the missing link.
#   cmake -DCHECK=<game_boundaries.cmake> -DWORK=<scratch folder> -P game_boundaries_planted.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/src/shell/Sound.h "#pragma once\n#include \"platform/audio/AudioClip.h\"\n")
file(WRITE ${WORK}/src/shell/detail/Mixer.h "#pragma once\n")
file(WRITE ${WORK}/src/service/Truck.h "#pragma once\n#include \"shell/Sound.h\"\n")
file(WRITE ${WORK}/src/service/Truck.cpp "#include \"service/Truck.h\"\n\n#include \"platform/core/Engine.h\"\n")
file(WRITE ${WORK}/src/economy/Stats.h "#pragma once\n")
file(WRITE ${WORK}/boundaries.txt
  "rs_shell|shell||core,audio|||\nrs_service|service|shell|core,audio|||\nrs_economy|economy|service,shell|core|||\n")

function(run_check expect_ok)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSRC=${WORK}/src -DBOUNDARIES=${WORK}/boundaries.txt -P ${CHECK}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(out "${out}${err}")
  if(expect_ok AND NOT rc EQUAL 0)
    message(FATAL_ERROR "the clean tree failed the check:\n${out}")
  elseif(NOT expect_ok AND rc EQUAL 0)
    message(FATAL_ERROR "a planted wrong include passed the check:\n${out}")
  endif()
  set(check_output "${out}" PARENT_SCOPE)
endfunction()

run_check(TRUE)
# line | planted include | what the message must say
set(cases
  "4|economy/Stats.h|service/Truck.cpp:4: includes \"economy/Stats.h\": rs_service does not link economy (it links shell)"
  "4|shell/detail/Mixer.h|service/Truck.cpp:4: includes \"shell/detail/Mixer.h\": shell/detail/ is private to shell"
  "4|platform/physics/RigidBody.h|service/Truck.cpp:4: includes \"platform/physics/RigidBody.h\": rs_service does not link platform/physics (it links core, audio)"
  "4|platform/audio/detail/AudioVoice.h|service/Truck.cpp:4: includes \"platform/audio/detail/AudioVoice.h\": platform/audio/detail/ is private to the platform")
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" parts "${c}")
  list(GET parts 1 header)
  list(GET parts 2 expected)
  file(WRITE ${WORK}/src/service/Truck.cpp
    "#include \"service/Truck.h\"\n\n#include \"platform/core/Engine.h\"\n#include \"${header}\"\n")
  run_check(FALSE)
  string(FIND "${check_output}" "${expected}" at)
  if(at LESS 0)
    message(FATAL_ERROR "planted \"${header}\": expected \"${expected}\" in:\n${check_output}")
  endif()
endforeach()
# The economy, linking shell through service as well, may include both.
file(WRITE ${WORK}/src/economy/Stats.h "#pragma once\n#include \"service/Truck.h\"\n#include \"shell/Sound.h\"\n")
file(WRITE ${WORK}/src/service/Truck.cpp "#include \"service/Truck.h\"\n")
run_check(TRUE)
message("the check caught every planted include")
