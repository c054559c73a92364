# cmake -DCPACK=... -DCONFIG=<build>/CPackConfig.cmake -DWORK=<dir> -DDPKG=... -DDPKG_DEB=...
#       -DDESKTOP_FILE_VALIDATE=... -DAPPSTREAMCLI=... -DVERSION=... -DAPP_ID=... -DICON_SIZES=...
#       -P package_installs_and_runs.cmake
foreach(tool DPKG DPKG_DEB DESKTOP_FILE_VALIDATE APPSTREAMCLI)
  if(NOT ${tool} OR ${tool} MATCHES "NOTFOUND")
    message(FATAL_ERROR "${tool} is missing: run tools/bootstrap.sh (make test does)")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(run what)
  cmake_parse_arguments(R "" "CODE;OUT" "COMMAND" ${ARGN})
  execute_process(COMMAND ${R_COMMAND} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(R_CODE)
    set(${R_CODE} ${code} PARENT_SCOPE)
  elseif(NOT code EQUAL 0)
    message(FATAL_ERROR "${what} failed (${code}):\n${out}")
  endif()
  if(R_OUT)
    set(${R_OUT} "${out}" PARENT_SCOPE)
  endif()
endfunction()

# 1. The package.
run("cpack" COMMAND ${CPACK} --config ${CONFIG} -B ${WORK}/out)
file(GLOB debs ${WORK}/out/*.deb)
list(LENGTH debs n)
if(NOT n EQUAL 1)
  message(FATAL_ERROR "cpack made ${n} .deb files: ${debs}")
endif()
run("dpkg-deb -f" COMMAND ${DPKG_DEB} -f ${debs} Package Version Depends OUT fields)
message(STATUS "package fields:\n${fields}")
foreach(expected "Package: roadside-garage" "Version: ${VERSION}" "libsdl2-2.0-0" "libbullet" "librecast1"
                 "libegl1" "libgl1," "libc6" "fonts-dejavu-core")
  string(FIND "${fields}" "${expected}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the package's fields lack \"${expected}\":\n${fields}")
  endif()
endforeach()

# 2. Unpacked into a temporary root: everything in its standard place.
set(root ${WORK}/root)
run("dpkg -x" COMMAND ${DPKG} -x ${debs} ${root})
set(files usr/bin/roadside usr/share/applications/${APP_ID}.desktop usr/share/metainfo/${APP_ID}.metainfo.xml
          usr/share/man/man6/roadside.6 usr/share/roadside-garage/assets/scenes/build.json
          usr/share/roadside-garage/assets/prefabs/shell.json)
foreach(size IN LISTS ICON_SIZES)
  list(APPEND files usr/share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
endforeach()
foreach(f IN LISTS files)
  if(NOT EXISTS ${root}/${f})
    message(FATAL_ERROR "the package does not install ${f}")
  endif()
endforeach()
# Each icon is a PNG of its size (the width and height words of the IHDR chunk).
foreach(size IN LISTS ICON_SIZES)
  file(READ ${root}/usr/share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png head LIMIT 24 HEX)
  math(EXPR hex "${size}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${hex}" 2 -1 hex)
  string(LENGTH "${hex}" len)
  while(len LESS 8)
    string(PREPEND hex "0")
    string(LENGTH "${hex}" len)
  endwhile()
  string(TOLOWER "${hex}" hex)
  if(NOT head MATCHES "^89504e470d0a1a0a0000000d49484452${hex}${hex}")
    message(FATAL_ERROR "icon ${size}x${size} is not a ${size}x${size} PNG: ${head}")
  endif()
endforeach()

# 3. The desktop entry and the metadata pass their validators (offline).
run("desktop-file-validate" COMMAND ${DESKTOP_FILE_VALIDATE} ${root}/usr/share/applications/${APP_ID}.desktop OUT out)
if(NOT out STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate complains:\n${out}")
endif()
run("appstreamcli validate" COMMAND ${APPSTREAMCLI} validate --no-net --explain
    ${root}/usr/share/metainfo/${APP_ID}.metainfo.xml OUT out)
message(STATUS "appstreamcli: ${out}")

# 4. The installed game: its version, then 60 headless frames on its own installed assets.
set(clean_env ${CMAKE_COMMAND} -E env --unset=ROADSIDE_ASSETS --unset=DISPLAY --unset=WAYLAND_DISPLAY)
run("roadside --version" COMMAND ${clean_env} ${root}/usr/bin/roadside --version OUT out)
if(NOT out STREQUAL "roadside ${VERSION}\n")
  message(FATAL_ERROR "roadside --version printed \"${out}\"")
endif()
run("the installed game" COMMAND ${clean_env} ${root}/usr/bin/roadside --headless --frames 60 --scene garage
    --data-dir ${WORK}/data --dump-state ${WORK}/state.json)
file(READ ${WORK}/state.json state)
string(JSON frame GET "${state}" frame)
string(JSON scene GET "${state}" scene name)
if(NOT frame EQUAL 60 OR NOT scene STREQUAL "garage")
  message(FATAL_ERROR "the installed game ran to frame ${frame} of scene \"${scene}\", not frame 60 of the garage")
endif()
# The assets it used were the installed ones: without them it stops, naming the installed file.
file(REMOVE ${root}/usr/share/roadside-garage/assets/scenes/build.json)
run("the game without its build list" COMMAND ${clean_env} ${root}/usr/bin/roadside --headless --frames 1
    --data-dir ${WORK}/data CODE code OUT out)
string(FIND "${out}" "${root}/usr/share/roadside-garage/assets" at)
if(code EQUAL 0 OR at LESS 0)
  message(FATAL_ERROR "without the installed build list the game should stop naming it (exit ${code}):\n${out}")
endif()
message(STATUS "package ok: ${debs}")
