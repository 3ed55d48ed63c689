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
# the services headers of base/).
#
# Inside executor/ the modules (a source file and its header, named alike
# with "_internal" left out) stand on inner levels in the same way, lowest
# first:
#
#   tables < popups < input < refresh < load < group_run < loop < dispatch
#
# An executor file may include a header of a module of its own level or of a
# lower one, never of a higher one, and its module must stand on a level.
# Besides, the check fails (and lists every fault) when, in the tree:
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
#
# Included by a CMakeLists (not run as a script), the file only sets its
# tables: floors, executor_levels and executor_<level>.
cmake_minimum_required(VERSION 3.25)

# The floors, lowest first; a folder's floor is its place in this list.
set(floors base datafunc script parts loaders executor tasks)

# The inner levels of executor/, lowest first, and the modules of each.
set(executor_levels tables popups input refresh load group_run loop dispatch)
# Records, tables and the words every module reads; the console and the stop
# screens; the touch ring and its reader; the screen-change check.
set(executor_tables change_check crtconv_names err_format fatal gconv_table
    loop_flags notice_screen power_on_words screen_tables touch_ring)
# The popup windows, the boxes' drawing, the pads and the debugger windows.
set(executor_popups debug_windows input_pad list_popup pad_run pad_texts popup_draw)
# Touches, switches, keys, key-in, focus, list and combo boxes, the screen
# groups and their events, the message and text boxes.
set(executor_input action_info cursor_focus data_input group_lookup info_lines keyin
    keyin_input keyin_line keyin_link list_items mdi_dispatch message_box screen_events
    touch_input touch_switches tsw_actions)
# The refresh of the shown group.
set(executor_refresh screen_refresh)
# Loading and leaving screens, leaving the popups, the steps of a change, the
# power-on check of the names the screen data refers to.
set(executor_load autochg_requests change_steps name_refs screen_leave screen_load)
# The run of one group and its operation loop.
set(executor_group_run group_run screen_loop)
# The main loop and the power-on sequence.
set(executor_loop main_loop main_task power_on)
# The actions of a touched switch or a key, and what names the levels below
# it: the task entry, the hook record's installation (the dispatch's handlers
# of a pass into the operation loop among them) and the list of module resets.
set(executor_dispatch executor_resets hooks task_entry tsw_dispatch)

if(NOT CMAKE_SCRIPT_MODE_FILE)
  return()
endif()

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "check_layering: give -DSOURCE_DIR=<tree>")
endif()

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

# The inner level of an executor file or header (its module's place in
# executor_levels) in out_index and its name in out_name; -1 and "" when the
# module stands on none.
function(executor_level path out_index out_name)
  get_filename_component(module ${path} NAME_WLE)
  string(REGEX REPLACE "_internal$" "" module "${module}")
  set(index -1)
  set(name "")
  foreach(level IN LISTS executor_levels)
    if(module IN_LIST executor_${level})
      list(FIND executor_levels ${level} index)
      set(name ${level})
    endif()
  endforeach()
  set(${out_index} ${index} PARENT_SCOPE)
  set(${out_name} "${name}" PARENT_SCOPE)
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
    if(folder STREQUAL "executor")
      executor_level(${rel} level level_name)
      if(level LESS 0)
        list(APPEND faults "${rel} stands on no inner level of executor/")
      endif()
    endif()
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
      # Every climb from one inner level of the executor to a higher one.
      if(folder STREQUAL "executor" AND inc_folder STREQUAL "executor" AND level GREATER_EQUAL 0)
        executor_level(${inc} inc_level inc_level_name)
        if(inc_level GREATER level)
          string(CONCAT fault "${rel} includes ${inc}, a header of the inner level "
                 "${inc_level_name} above ${level_name} of executor/")
          list(APPEND faults "${fault}")
        endif()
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
