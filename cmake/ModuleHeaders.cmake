# A platform module names its headers in two sets: the public ones, which other modules, the game
# and the tests build against, and the detail ones (detail/), which are the module's own:
#
#   rs_module_headers(rs_physics
#     PUBLIC Collider.h RigidBody.h ...
#     DETAIL detail/PhysicsWorld.h ...)
#
# They become the target's PUBLIC header file set and a PRIVATE one named `detail`, so an install
# or an export carries the public headers alone. Configuring fails when a header of the module's
# folder is in neither list, in both, or in the wrong one, so the lists stay the truth about the
# folder.
#
# Every target still finds headers from src/ (the game's folders sit beside the platform's), so the
# compiler alone would let any file include any detail header; the `include_boundaries` test of
# `make test` refuses a detail include from outside its module (tests/boundaries).
include_guard(GLOBAL)

function(rs_module_headers target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "PUBLIC;DETAIL")
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  file(RELATIVE_PATH where ${PROJECT_SOURCE_DIR} ${dir})
  file(GLOB_RECURSE found RELATIVE ${dir} CONFIGURE_DEPENDS ${dir}/*.h)
  set(problems "")
  foreach(h IN LISTS arg_PUBLIC)
    if(h MATCHES "(^|/)detail/")
      string(APPEND problems "\n  ${where}/${h} is listed as public but lies in detail/")
    endif()
  endforeach()
  foreach(h IN LISTS arg_DETAIL)
    if(NOT h MATCHES "(^|/)detail/")
      string(APPEND problems "\n  ${where}/${h} is listed as detail but lies outside detail/")
    endif()
    if(h IN_LIST arg_PUBLIC)
      string(APPEND problems "\n  ${where}/${h} is listed both as public and as detail")
    endif()
  endforeach()
  foreach(h IN LISTS found)
    if(NOT h IN_LIST arg_PUBLIC AND NOT h IN_LIST arg_DETAIL)
      string(APPEND problems "\n  ${where}/${h} is in neither list of rs_module_headers(${target})")
    endif()
  endforeach()
  foreach(h IN LISTS arg_PUBLIC arg_DETAIL)
    if(NOT h IN_LIST found)
      string(APPEND problems "\n  ${where}/${h} is listed but does not exist")
    endif()
  endforeach()
  if(problems)
    message(FATAL_ERROR "${where}/CMakeLists.txt: the header lists of ${target} do not match the folder:${problems}")
  endif()
  target_sources(${target} PUBLIC FILE_SET HEADERS BASE_DIRS ${PROJECT_SOURCE_DIR}/src FILES ${arg_PUBLIC})
  if(arg_DETAIL)
    target_sources(${target} PRIVATE FILE_SET detail TYPE HEADERS BASE_DIRS ${PROJECT_SOURCE_DIR}/src FILES ${arg_DETAIL})
  endif()
endfunction()
