# libFuzzer targets for every kind of file the game reads. Only the `fuzz` preset builds them (clang,
# -fsanitize=fuzzer,address,undefined); FuzzHook.cmake brings this file into that configuration.
# `make fuzz` builds and runs them (fuzz/run.sh); the test suite replays their seed corpora.

# The checks of each target, without libFuzzer, shared with tests/reliability.
set(RS_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})
add_library(rs_fuzz_harness OBJECT
  ${RS_FUZZ_DIR}/targets/FieldProbe.cpp ${RS_FUZZ_DIR}/targets/SceneTargets.cpp
  ${RS_FUZZ_DIR}/targets/PreferenceTarget.cpp ${RS_FUZZ_DIR}/targets/InputScriptTarget.cpp
  ${RS_FUZZ_DIR}/targets/detail/FuzzSupport.cpp)
target_link_libraries(rs_fuzz_harness PUBLIC rs_runner rs_game_code)
target_compile_definitions(rs_fuzz_harness PUBLIC ROADSIDE_FUZZ_DIR="${RS_FUZZ_DIR}")

set(RS_FUZZ_TARGETS scene:SceneText prefab:PrefabFile prefs:PreferenceFile input_script:InputScriptText)
add_custom_target(fuzzers)
foreach(pair IN LISTS RS_FUZZ_TARGETS)
  string(REPLACE ":" ";" parts ${pair})
  list(GET parts 0 name)
  list(GET parts 1 entry)
  add_executable(fuzz_${name} ${RS_FUZZ_DIR}/targets/FuzzMain.cpp)
  target_compile_definitions(fuzz_${name} PRIVATE ROADSIDE_FUZZ_ENTRY=${entry})
  target_link_libraries(fuzz_${name} PRIVATE rs_fuzz_harness)
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  rs_link_game(fuzz_${name})
  add_dependencies(fuzzers fuzz_${name})
endforeach()
