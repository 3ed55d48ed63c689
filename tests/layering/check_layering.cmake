# check_layering.cmake - the include arrows of the runtime point one way.
#
#   cmake -DSOURCE_DIR=<tree> -P check_layering.cmake
#
# Fails (and lists every fault) when, in the tree:
#   - a file of base/ includes a header of executor/, parts/, datafunc/ or
#     script/ that the allow-list below does not name for that file;
#   - a file of the runtime (base, executor, parts, datafunc, script, tasks)
#     includes the simulated platform's own header (tovi_sim.h) or a header of
#     the task host (host/);
#   - a file outside a folder includes that folder's internal header (a name
#     ending in "_internal.h"); the tests may;
#   - an allow-list entry matches no include any more (the list stays short).
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "check_layering: give -DSOURCE_DIR=<tree>")
endif()

# Includes of an upper folder that base/ may make: "file|header|reason". Each
# follows the data flow of screen data into the upper layers' tables.
set(allow_list
  "base/noact_table.cpp|datafunc/pmc_image.h|a dynamic no-action slot points at its byte in the PMC area image"
  "base/signals.cpp|datafunc/pmc_image.h|the signal refresh copies the PMC ranges into the PMC area image"
  "base/screen_groups.cpp|datafunc/pmc_image.h|the group display bits are written through the resolved variables"
  "base/screen_groups.cpp|datafunc/var_names.h|the group signals of \"Screen.inf\" are variable names resolved to locations"
  "base/screen_groups.cpp|executor/screen_tables.h|the member screens of \"Screen.inf\" are registered in the loaded-screen name table"
  "base/def_reader.cpp|datafunc/var_names.h|the switch, clock and no-action variables of a \".def\" member are names resolved to locations"
  "base/crt_records.h|datafunc/qvfunc_table.h|the field and part rows of a \".crt\" member hold the QV functions and argument blocks of their call texts"
  "base/crt_fields.cpp|datafunc/call_text.h|a field's call text is parsed into the argument block of its QV function"
  "base/crt_fields.cpp|datafunc/var_names.h|the variables and enable signals of data fields are names resolved to locations"
  "base/crt_fields.cpp|datafunc/field_calls.h|key fields read their value through the reader call text of their arguments"
  "base/crt_fields.cpp|parts/text_cells.h|a field's columns are its box in character cells of its kind"
  "base/crt_messages.cpp|parts/text_cells.h|the sizes of message parts are their boxes in character cells"
  "base/crt_messages.cpp|parts/date_texts.h|computed history columns are as wide as their date and time texts"
  "base/mcd_row_scan.cpp|datafunc/var_names.h|the signals of the \".mcd\" parts and fields are variable names resolved to locations"
  "base/mcd_field_rows.cpp|datafunc/var_names.h|the default text of a switched-text field goes into the text buffer behind its variable"
  "base/mcd_parts.cpp|datafunc/call_text.h|the call text of a lamp is parsed into its QV function and arguments once, when the part is read"
  "base/mcd_parts.cpp|parts/part_id.h|the loader gives each displayed part its role and sub-kind in its part identifier"
  "base/mcd_parts.cpp|parts/button_lamp.h|the button state machine's change flag is cleared once the roles of the new parts are set"
  "base/symbol_parts.cpp|parts/display_list.h|a part member drawn once runs its list through the graphic commands from the drawing origin"
  "base/symbol_parts.cpp|parts/part_redraw.h|the colours of a part member drawn once are substituted in its list before it runs"
  "base/symbol_parts.cpp|parts/prop_rows.h|the substituted colours are given as the colour texts of their palette indexes"
  "base/drawing_records.cpp|parts/display_list.h|display-list entries name the graphic commands and the elements of their value tables"
  "base/msgbox_areas.cpp|parts/display_list.h|the text rows are drawn through the graphic commands and leave the drawing origin at 0, 0"
  "base/drawing_records.cpp|parts/draw_state.h|colour-number records point their entries at the colour-set row of the number"
  "base/crt_reader.cpp|executor/screen_tables.h|a loaded screen is recorded in ScreenFlg, its clock part in its screen table row, and a full-area rectangle is the top popup's window"
  "base/crt_reader.cpp|parts/part_id.h|records read after an \"ID:\" line are stamped with the parsed part identifier"
)

set(runtime_folders base executor parts datafunc script tasks)
set(upper_folders executor parts datafunc script)
set(faults "")
set(used_allows "")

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

foreach(folder IN LISTS runtime_folders)
  file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.h
       ${SOURCE_DIR}/${folder}/*.cpp)
  foreach(rel IN LISTS files)
    included_paths(${SOURCE_DIR}/${rel} includes)
    foreach(inc IN LISTS includes)
      string(REGEX MATCH "^[^/]+" inc_folder "${inc}")
      # Upper folders seen from base/.
      if(folder STREQUAL "base" AND inc MATCHES "/" AND inc_folder IN_LIST upper_folders)
        set(allowed FALSE)
        foreach(entry IN LISTS allow_list)
          string(REPLACE "|" ";" fields "${entry}")
          list(GET fields 0 allow_file)
          list(GET fields 1 allow_header)
          if(rel STREQUAL allow_file AND inc STREQUAL allow_header)
            set(allowed TRUE)
            list(APPEND used_allows "${allow_file}|${allow_header}")
          endif()
        endforeach()
        if(NOT allowed)
          list(APPEND faults "${rel} includes ${inc}, a header of an upper folder")
        endif()
      endif()
      # The simulated platform and the host stay outside the runtime.
      if(inc MATCHES "(^|/)tovi_sim(\\.h|/)" OR inc MATCHES "^host/")
        list(APPEND faults "${rel} includes ${inc}, which belongs to the simulator")
      endif()
      # Internal headers stay inside their folder.
      if(inc MATCHES "_internal\\.h$" AND inc MATCHES "/" AND NOT inc_folder STREQUAL folder)
        list(APPEND faults "${rel} includes ${inc}, an internal header of ${inc_folder}/")
      endif()
    endforeach()
  endforeach()
endforeach()

foreach(entry IN LISTS allow_list)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 allow_file)
  list(GET fields 1 allow_header)
  if(NOT "${allow_file}|${allow_header}" IN_LIST used_allows)
    list(APPEND faults "allow-list entry ${allow_file} -> ${allow_header} matches no include")
  endif()
endforeach()

if(faults)
  list(LENGTH faults count)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "layering: ${count} fault(s):\n  ${text}")
endif()
message(STATUS "layering: the include arrows point one way")
