# link_alone.cmake - builds a program of a floor linked with the floors below
# it alone, and runs it.
#
#   cmake -DBUILD_DIR=<tree> -DTARGET=<program target> -DFLOOR=<floor or level>
#         [-DPROGRAM=<path>] -P link_alone.cmake
#
# Fails, showing the linker's complaints, when the program does not link (a
# file of the floor, or of the executor's inner level, or below calls
# something above it); then runs PROGRAM when given. FLOOR names the floor
# ("base/") or the level ("the inner level tables of executor/") in the
# messages.
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET}
                RESULT_VARIABLE built OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT built EQUAL 0)
  string(REGEX MATCHALL "undefined reference to `[^']+'" refs "${output}")
  list(REMOVE_DUPLICATES refs)
  list(LENGTH refs count)
  list(JOIN refs "\n  " text)
  message(FATAL_ERROR "${TARGET} does not link: ${count} call(s) above ${FLOOR}:\n  ${text}")
endif()
if(PROGRAM)
  execute_process(COMMAND ${PROGRAM} --gtest_shuffle RESULT_VARIABLE ran)
  if(NOT ran EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} failed")
  endif()
endif()
message(STATUS "${TARGET}: ${FLOOR} links alone")
