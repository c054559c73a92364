# The `fuzz` preset includes this file right after the top-level project() call
# (CMAKE_PROJECT_RoadsideGarage_INCLUDE), so the fuzz targets exist only in that configuration.
# Their definitions wait for the end of the top level, when every library they link is defined
# (a deferred call reads its arguments only when it runs, hence the variable).
set(RS_FUZZ_TARGETS_FILE "${CMAKE_CURRENT_LIST_DIR}/FuzzTargets.cmake")
cmake_language(DEFER CALL include "${RS_FUZZ_TARGETS_FILE}")
