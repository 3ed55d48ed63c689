# check_layering.cmake - the include arrows of the runtime point one way.
#
#   cmake -DSOURCE_DIR=<tree> [-DTEST_LINKS=<file>] -P check_layering.cmake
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
# A floor's tests stand on that floor: a file of tests/<floor>/ includes no
# header of a higher floor, neither itself nor through the test headers it
# includes (tests/support/, the fixtures of other test folders), and, given
# TEST_LINKS (lines "<test folder>|<program>|<library>;<library>...", written
# by tests/CMakeLists.txt), no program of tests/<floor>/ links a library of a
# higher floor (zel1 and zel1_static are the executor's floor).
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

# The header a test file includes: beside the file, else in tests/ (the test
# programs' include folder); empty when it is no test header.
function(test_header file inc out)
  get_filename_component(dir ${file} DIRECTORY)
  set(found "")
  if(EXISTS ${dir}/${inc} AND NOT IS_DIRECTORY ${dir}/${inc})
    get_filename_component(found ${dir}/${inc} ABSOLUTE)
  elseif(EXISTS ${SOURCE_DIR}/tests/${inc} AND NOT IS_DIRECTORY ${SOURCE_DIR}/tests/${inc})
    get_filename_component(found ${SOURCE_DIR}/tests/${inc} ABSOLUTE)
  endif()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Every climb of a test file of floor, and of the test headers it includes
# (each followed once), reported against rel.
function(test_climbs rel file floor folder visited_var)
  set(visited ${${visited_var}})
  included_paths(${file} includes)
  foreach(inc IN LISTS includes)
    string(REGEX MATCH "^[^/]+" inc_folder "${inc}")
    if(NOT inc MATCHES "/")
      set(inc_folder "")
    endif()
    list(FIND floors "${inc_folder}" inc_floor)
    test_header(${file} ${inc} header)
    if(header)
      if(NOT header IN_LIST visited)
        list(APPEND visited ${header})
        test_climbs(${rel} ${header} ${floor} ${folder} visited)
      endif()
    elseif(inc_floor GREATER floor)
      file(RELATIVE_PATH through ${SOURCE_DIR}/tests ${file})
      set(via "")
      if(NOT "${SOURCE_DIR}/${rel}" STREQUAL "${file}")
        set(via " (through ${through})")
      endif()
      set_property(GLOBAL APPEND PROPERTY test_faults
                   "${rel} includes ${inc}${via}, a header of a floor above ${folder}/")
    endif()
  endforeach()
  set(${visited_var} ${visited} PARENT_SCOPE)
endfunction()

foreach(folder IN LISTS floors)
  if(NOT IS_DIRECTORY ${SOURCE_DIR}/tests/${folder})
    continue()
  endif()
  list(FIND floors "${folder}" floor)
  file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/tests/${folder}/*.h
       ${SOURCE_DIR}/tests/${folder}/*.cpp)
  foreach(rel IN LISTS files)
    set(visited "")
    test_climbs(${rel} ${SOURCE_DIR}/${rel} ${floor} ${folder} visited)
  endforeach()
endforeach()
get_property(test_faults GLOBAL PROPERTY test_faults)
list(APPEND faults ${test_faults})

# The libraries each floor's test programs link.
if(TEST_LINKS)
  if(NOT EXISTS ${TEST_LINKS})
    message(FATAL_ERROR "check_layering: no list of test programs at ${TEST_LINKS}")
  endif()
  file(STRINGS ${TEST_LINKS} programs)
  foreach(line IN LISTS programs)
    string(REPLACE "|" ";" fields "${line}")
    list(GET fields 0 dir)
    list(GET fields 1 program)
    list(GET fields 2 libs)
    string(REPLACE "," ";" libs "${libs}")
    string(REGEX MATCH "^tests/([^/]+)" _ "${dir}")
    set(folder "${CMAKE_MATCH_1}")
    list(FIND floors "${folder}" floor)
    if(floor LESS 0)
      continue()
    endif()
    foreach(lib IN LISTS libs)
      set(lib_folder "")
      if(lib MATCHES "^zel1(_static)?$")
        set(lib_folder executor)
      elseif(lib MATCHES "^zel[0-9]+$")
        set(lib_folder tasks)
      elseif(lib MATCHES "^qv_floor_([a-z]+)$")
        set(lib_folder "${CMAKE_MATCH_1}")
      elseif(lib MATCHES "^qv_([a-z]+)_obj$")
        set(lib_folder "${CMAKE_MATCH_1}")
      endif()
      list(FIND floors "${lib_folder}" lib_floor)
      if(lib_floor GREATER floor)
        list(APPEND faults "${dir}/${program} links ${lib}, a library of a floor above ${folder}/")
      endif()
    endforeach()
  endforeach()
endif()

if(faults)
  list(LENGTH faults count)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "layering: ${count} fault(s):\n  ${text}")
endif()
message(STATUS "layering: the include arrows point one way")
