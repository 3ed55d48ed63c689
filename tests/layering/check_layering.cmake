# check_layering.cmake - the include arrows of the runtime point one way.
#
#   cmake -DSOURCE_DIR=<tree> -P check_layering.cmake
#
# Fails (and lists every fault) when, in the tree:
#   - a file of base/ includes a header of executor/, loaders/, parts/,
#     datafunc/ or script/ (what base calls in the executor is declared in
#     base/executor_services.h and defined there);
#   - a file of loaders/, parts/, datafunc/ or script/ includes a header of
#     executor/ (the executor runs them; they reach it through
#     base/executor_services.h);
#   - any other include climbs the floors base < datafunc < script < parts <
#     loaders < executor < tasks: the scripts stand on the controller data
#     functions, the parts on both, the screen-definition readers on the parts
#     (what a lower floor calls above it is declared in the services headers
#     of base/: base/script_services.h, base/parts_services.h);
#   - a file of the runtime (base, executor, loaders, parts, datafunc, script,
#     tasks)
#     includes the simulated platform's own header (tovi_sim.h) or a header of
#     the task host (host/);
#   - a file outside a folder of the runtime includes that folder's internal
#     header (a name ending in "_internal.h"). The simulator and the tools are
#     checked too; test code (tests/, fuzz/, bench/) is not.
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "check_layering: give -DSOURCE_DIR=<tree>")
endif()

set(runtime_folders base executor loaders parts datafunc script tasks)
set(checked_folders ${runtime_folders} platform host tools)
set(upper_folders executor loaders parts datafunc script)
set(below_executor loaders parts datafunc script)
set(floors base datafunc script parts loaders executor tasks)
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
  file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.h
       ${SOURCE_DIR}/${folder}/*.cpp)
  foreach(rel IN LISTS files)
    included_paths(${SOURCE_DIR}/${rel} includes)
    foreach(inc IN LISTS includes)
      string(REGEX MATCH "^[^/]+" inc_folder "${inc}")
      if(NOT inc MATCHES "/")
        set(inc_folder "")
      endif()
      # Upper folders seen from base/.
      if(folder STREQUAL "base" AND inc_folder IN_LIST upper_folders)
        list(APPEND faults "${rel} includes ${inc}, a header of an upper folder")
      endif()
      # The executor seen from the folders it runs.
      if(folder IN_LIST below_executor AND inc_folder STREQUAL "executor")
        list(APPEND faults "${rel} includes ${inc}, a header of the executor")
      endif()
      # Every other climb from one floor to a higher one.
      list(FIND floors "${folder}" floor)
      list(FIND floors "${inc_folder}" inc_floor)
      if(floor GREATER 0 AND inc_floor GREATER floor AND NOT inc_folder STREQUAL "executor")
        list(APPEND faults "${rel} includes ${inc}, a header of a floor above ${folder}/")
      endif()
      # The simulated platform and the host stay outside the runtime.
      if(folder IN_LIST runtime_folders
         AND (inc MATCHES "(^|/)tovi_sim(\\.h|/)" OR inc MATCHES "^host/"))
        list(APPEND faults "${rel} includes ${inc}, which belongs to the simulator")
      endif()
      # Internal headers stay inside their folder.
      if(inc MATCHES "_internal\\.h$" AND inc_folder IN_LIST runtime_folders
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
