# check_names.cmake - each name stands once: a file name on one floor, a
# function in one header.
#
#   cmake -DSOURCE_DIR=<tree> -P check_names.cmake
#
# The check fails, listing every fault, when in the tree:
#   - a header or source file of one floor folder has the name of a file of
#     another floor folder (the extension and an "_internal" ending left out;
#     subfolders count with their floor): a module's name says what it holds,
#     so that the records of base/ and the code above that reads or draws them
#     never share a name;
#   - a function is declared (or defined) at file level in two headers of the
#     floor folders: two texts to keep in step, or two functions that share a
#     name. A declaration is a line that starts at the first column with its
#     return type and names the function before its opening parenthesis;
#     members, macros and lines inside a function body are indented or start
#     otherwise, and are not read;
#   - a variable is declared "extern" at file level twice in the headers of
#     the floor folders, in one or in two (a line that starts with extern and
#     ends with the name, its bounds and a semicolon).
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "check_names: give -DSOURCE_DIR=<tree>")
endif()

set(floors base datafunc script parts loaders executor tasks)
set(faults "")

# ---- file names ----

set(names "")
foreach(folder IN LISTS floors)
  if(NOT IS_DIRECTORY ${SOURCE_DIR}/${folder})
    continue()
  endif()
  file(GLOB_RECURSE files ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  foreach(file IN LISTS files)
    get_filename_component(name ${file} NAME_WLE)
    string(REGEX REPLACE "_internal$" "" name "${name}")
    list(APPEND names ${name})
    list(APPEND "floors_of_${name}" ${folder})
  endforeach()
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)

foreach(name IN LISTS names)
  set(on ${floors_of_${name}})
  list(REMOVE_DUPLICATES on)
  list(LENGTH on count)
  if(count GREATER 1)
    string(REPLACE ";" " " on "${on}")
    list(APPEND faults "${name} stands on the floors ${on}")
  endif()
endforeach()

# ---- function and variable declarations ----

# Statements that start at the first column and may hold a parenthesis.
set(not_declarations
    "^(return|static_assert|using|typedef|struct|enum|class|union|template|if|for|while|switch|case|sizeof|decltype|alignas|namespace)[ (<{;]")
set(declared "")
foreach(folder IN LISTS floors)
  if(NOT IS_DIRECTORY ${SOURCE_DIR}/${folder})
    continue()
  endif()
  file(GLOB_RECURSE headers RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.h)
  foreach(header IN LISTS headers)
    file(STRINGS ${SOURCE_DIR}/${header} lines REGEX "^[A-Za-z_][^;{}=]*[A-Za-z0-9_]\\(")
    set(seen "")
    foreach(line IN LISTS lines)
      if(line MATCHES "${not_declarations}")
        continue()
      endif()
      string(REGEX MATCH "[A-Za-z_][A-Za-z0-9_]*\\(" name "${line}")
      string(REGEX REPLACE "\\($" "" name "${name}")
      if(name STREQUAL "" OR name IN_LIST seen)
        continue()
      endif()
      list(APPEND seen ${name})
      list(APPEND declared ${name})
      list(APPEND "headers_of_${name}" ${header})
    endforeach()
    # Global variables: every extern declaration counts, one header's twice too.
    file(STRINGS ${SOURCE_DIR}/${header} lines REGEX "^extern [^(]*;")
    foreach(line IN LISTS lines)
      if(line MATCHES "([A-Za-z_][A-Za-z0-9_]*)(\\[[^]]*\\])*;")
        list(APPEND declared ${CMAKE_MATCH_1})
        list(APPEND "headers_of_${CMAKE_MATCH_1}" ${header})
      endif()
    endforeach()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES declared)
list(SORT declared)

foreach(name IN LISTS declared)
  list(LENGTH "headers_of_${name}" count)
  if(count GREATER 1)
    string(REPLACE ";" " " in "${headers_of_${name}}")
    list(APPEND faults "${name} is declared in ${in}")
  endif()
endforeach()

list(LENGTH faults fault_count)
if(fault_count GREATER 0)
  string(REPLACE ";" "\n  " text "${faults}")
  message(FATAL_ERROR "names: ${fault_count} name(s) stand twice:\n  ${text}")
endif()
message(STATUS "names: every file name stands on one floor, every function and variable in one header")
