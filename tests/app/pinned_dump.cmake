# A long seeded autoplay of the garage must end in the very state pinned in pinned_dump.sha256: any
# change to what the game does (a field of the scene, a rule, the platform's arithmetic) shows here.
# After a deliberate change, put the hash printed below into that file.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(
  COMMAND ${RUNNER} --headless --autoplay --seed 5 --frames 36000 --data-dir ${WORK}/data --dump-state ${WORK}/dump.json
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the autoplay failed (${rc}): ${out} ${err}")
endif()
file(SHA256 ${WORK}/dump.json got)
file(STRINGS ${PINNED} pinned LIMIT_COUNT 1 REGEX "^[0-9a-f]+$")
if(NOT got STREQUAL pinned)
  message(FATAL_ERROR "the state after 36 000 frames of the seeded autoplay changed:\n"
    "  pinned ${pinned}\n  now    ${got}\n"
    "the dump is ${WORK}/dump.json; if the change is meant, pin the new hash in ${PINNED}")
endif()
