# check_layering.cmake - the include arrows of the runtime point one way.
#
#   cmake -DSOURCE_DIR=<tree> -P check_layering.cmake
#
# The folders of the runtime stand on each other in one table of floors,
# lowest first:
#
#   base < datafunc < script < parts < loaders < executor < tasks
#
# Every folder is checked against every other: a file may include a header of
# its own floor or of a lower one, never of a higher one (what a lower floor
# calls above it goes through the hook record of base/executor_services.h or
# the services headers of base/). Besides, the check fails (and lists every
# fault) when, in the tree:
#   - a file of the runtime includes the simulated platform's own header
#     (tovi_sim.h) or a header of the task host (host/);
#   - a file outside a folder of the runtime includes that folder's internal
#     header (a name ending in "_internal.h"). The simulator and the tools are
#     checked too; test code (tests/, fuzz/, bench/) is not.
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "check_layering: give -DSOURCE_DIR=<tree>")
endif()

# The floors, lowest first; a folder's floor is its place in this list.
set(floors base datafunc script parts loaders executor tasks)
set(checked_folders ${floors} platform host tools)
set(faults "")

# The included paths of a file ("..." and <...>), one list element each.
function(included_paths file out)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  set(paths "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*" "\\1" path "${line}")
    list(APPEND paths "${path}")
  endforeach()
  set(${out} "${paths}" PARENT_SCOPE)
endfunction()

foreach(folder IN LISTS checked_folders)
  if(NOT IS_DIRECTORY ${SOURCE_DIR}/${folder})
    continue()
  endif()
  file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.h
       ${SOURCE_DIR}/${folder}/*.cpp)
  list(FIND floors "${folder}" floor)
  foreach(rel IN LISTS files)
    included_paths(${SOURCE_DIR}/${rel} includes)
    foreach(inc IN LISTS includes)
      set(inc_folder "")
      if(inc MATCHES "/")
        string(REGEX MATCH "^[^/]+" inc_folder "${inc}")
      endif()
      list(FIND floors "${inc_folder}" inc_floor)
      # Every climb from one floor to a higher one.
      if(floor GREATER_EQUAL 0 AND inc_floor GREATER floor)
        list(APPEND faults "${rel} includes ${inc}, a header of a floor above ${folder}/")
      endif()
      # The simulated platform and the host stay outside the runtime.
      if(floor GREATER_EQUAL 0
         AND (inc MATCHES "(^|/)tovi_sim(\\.h|/)" OR inc MATCHES "^host/"))
        list(APPEND faults "${rel} includes ${inc}, which belongs to the simulator")
      endif()
      # Internal headers stay inside their folder.
      if(inc MATCHES "_internal\\.h$" AND inc_floor GREATER_EQUAL 0
         AND NOT inc_folder STREQUAL folder)
        list(APPEND faults "${rel} includes ${inc}, an internal header of ${inc_folder}/")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(LENGTH faults count)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "layering: ${count} fault(s):\n  ${text}")
endif()
message(STATUS "layering: the include arrows point one way")
