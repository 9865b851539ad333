# Runs one command line and fails unless it exits with STATUS and its
# output (standard output and error together) matches EXPECTED, a CMake
# regular expression in which \n stands for a line end.
# cmake -DSTATUS=N -DEXPECTED=REGEX [-DWORKING_DIRECTORY=DIR] -P expect_run.cmake -- COMMAND...
cmake_minimum_required(VERSION 3.25)

set(command "")
set(in_command FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
  if(in_command)
    list(APPEND command "${CMAKE_ARGV${i}}")
  elseif("${CMAKE_ARGV${i}}" STREQUAL "--")
    set(in_command TRUE)
  endif()
endforeach()
if(NOT command)
  message(FATAL_ERROR "no command line after --")
endif()
if(NOT DEFINED WORKING_DIRECTORY)
  set(WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endif()

execute_process(COMMAND ${command} WORKING_DIRECTORY ${WORKING_DIRECTORY}
                OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
string(REPLACE "\\n" "\n" expected "${EXPECTED}")
set(problems "")
if(NOT status STREQUAL STATUS)
  list(APPEND problems "exit status ${status}, not ${STATUS}")
endif()
if(NOT output MATCHES "${expected}")
  list(APPEND problems "output does not match '${EXPECTED}'")
endif()
if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "${command}:\n  ${text}\noutput:\n${output}")
endif()
