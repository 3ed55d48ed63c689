# check_tolerances.cmake - tests compare decimal values exactly.
#
#   cmake -DSOURCE_DIR=<tree> -DALLOWED=<list file> -P check_tolerances.cmake
#
# A decimal value (a typed number, a field's value, a {value, decimals} pair,
# a macro variable, a sum or a rescale of them) has one right result, the
# digits of its decimal arithmetic; a comparison with a tolerance hides a
# result one unit off (-7.43999999 for -7.44). The check fails, naming each
# one, on every EXPECT_NEAR, ASSERT_NEAR, EXPECT_DOUBLE_EQ, ASSERT_DOUBLE_EQ,
# EXPECT_FLOAT_EQ and ASSERT_FLOAT_EQ in the tests of the tree (tests/,
# vendored code left out) that the list file does not name: the list holds
# the comparisons of reals computed as reals (the platform's math functions,
# script arithmetic on reals), each as "<file>|<its line, blanks trimmed>",
# so a new tolerance, or an old one moved onto another value, fails until it
# is written as an exact comparison or listed with its reason.
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR OR NOT ALLOWED)
  message(FATAL_ERROR "check_tolerances: give -DSOURCE_DIR=<tree> -DALLOWED=<list file>")
endif()

# The lines of a file as a list: semicolons and brackets, which a list
# would read, stand as placeholders.
function(lines_of path out)
  file(READ ${path} text)
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REPLACE "[" "<open>" text "${text}")
  string(REPLACE "]" "<close>" text "${text}")
  string(REPLACE "\n" ";" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

lines_of(${ALLOWED} allowed)
list(FILTER allowed EXCLUDE REGEX "^#")
file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/tests/*.cpp ${SOURCE_DIR}/tests/*.h)
list(FILTER files EXCLUDE REGEX "/vendor/|^tests/layering/faulty_tree/")
list(SORT files)
set(faults "")
set(count 0)
foreach(file IN LISTS files)
  lines_of(${SOURCE_DIR}/${file} lines)
  list(FILTER lines INCLUDE REGEX "(EXPECT|ASSERT)_(NEAR|DOUBLE_EQ|FLOAT_EQ)[ \t]*\\(")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    list(FIND allowed "${file}|${line}" at)
    if(at EQUAL -1)
      string(REPLACE "<semicolon>" ";" shown "${line}")
      string(REPLACE "<open>" "[" shown "${shown}")
      string(REPLACE "<close>" "]" shown "${shown}")
      string(APPEND faults "  ${file}: ${shown}\n")
      math(EXPR count "${count} + 1")
    endif()
  endforeach()
endforeach()
if(count GREATER 0)
  message(FATAL_ERROR "tolerances: ${count} comparison(s) with a tolerance on a value the list "
                      "of reals does not name (compare decimal results exactly):\n${faults}")
endif()
message(STATUS "tolerances: every comparison with a tolerance is a listed real's")
