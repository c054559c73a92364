# Imported targets for the Debian packages that ship no usable CMake package.

# Bullet's own CMake config is broken on Debian (relative include dir); pkg-config works.
pkg_check_modules(BULLET IMPORTED_TARGET bullet)

# Recast/Detour: headers and libraries only.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation)
foreach(lib Recast Detour DetourCrowd)
  find_library(${lib}_LIBRARY ${lib})
  if(${lib}_LIBRARY AND RECAST_INCLUDE_DIR AND NOT TARGET recast::${lib})
    add_library(recast::${lib} UNKNOWN IMPORTED)
    set_target_properties(recast::${lib} PROPERTIES
      IMPORTED_LOCATION ${${lib}_LIBRARY}
      INTERFACE_INCLUDE_DIRECTORIES ${RECAST_INCLUDE_DIR})
  endif()
endforeach()

find_path(STB_INCLUDE_DIR stb_truetype.h PATH_SUFFIXES stb)
if(STB_INCLUDE_DIR AND NOT TARGET stb::headers)
  add_library(stb::headers INTERFACE IMPORTED)
  set_target_properties(stb::headers PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${STB_INCLUDE_DIR})
endif()

find_package(SDL2 CONFIG)
find_package(OpenGL COMPONENTS OpenGL EGL)
find_package(GTest)
find_package(benchmark)
