# link_alone.cmake - builds a program of a floor linked with the floors below
# it alone, and runs it.
#
#   cmake -DBUILD_DIR=<tree> -DTARGET=<program target> -DFLOOR=<floor>
#         [-DPROGRAM=<path>] -P link_alone.cmake
#
# Fails, showing the linker's complaints, when the program does not link (a
# file of the floor or below calls something above the floor); then runs
# PROGRAM when given.
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET}
                RESULT_VARIABLE built OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT built EQUAL 0)
  string(REGEX MATCHALL "undefined reference to `[^']+'" refs "${output}")
  list(REMOVE_DUPLICATES refs)
  list(LENGTH refs count)
  list(JOIN refs "\n  " text)
  message(FATAL_ERROR "${TARGET} does not link: ${count} call(s) above ${FLOOR}/:\n  ${text}")
endif()
if(PROGRAM)
  execute_process(COMMAND ${PROGRAM} --gtest_shuffle RESULT_VARIABLE ran)
  if(NOT ran EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} failed")
  endif()
endif()
message(STATUS "${TARGET}: ${FLOOR} links alone")
