# Runs one scene headless for a few seconds of game time; fails on a non-zero exit or an error line.
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${RUNNER} --headless --scene ${SCENE} --frames 300 --data-dir ${WORK}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "scene ${SCENE} exited with ${rc}: ${err}")
endif()
if(err MATCHES "error:")
  message(FATAL_ERROR "scene ${SCENE} logged errors:\n${err}")
endif()
