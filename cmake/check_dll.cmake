# Checks the built plug-in DLL as a host would find it: a 32-bit x86 DLL
# with Q7DLLFunc as its one, undecorated export, needing no DLL beyond
# Windows' own, and carrying its string table as LNG/ENG in language 0x1409,
# the dialogs of its two options pages and its icon.
# cmake -DDLL=... -DOBJDUMP=... -DWINDRES=... -P check_dll.cmake
cmake_minimum_required(VERSION 3.25)

set(windows_dlls KERNEL32 USER32 GDI32 COMCTL32 COMDLG32 ADVAPI32 SHELL32
    OLE32 OLEAUT32 MSVCRT)
set(problems "")

execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE headers
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${DLL} failed")
endif()

if(NOT headers MATCHES "file format pei-i386")
  list(APPEND problems "not an i386 PE image")
endif()
if(NOT headers MATCHES "Magic[\t ]+010b[\t ]+\\(PE32\\)")
  list(APPEND problems "not PE32")
endif()
if(NOT headers MATCHES "Characteristics[^\n]*\n([\t][^\n]*\n)*[\t]DLL\n")
  list(APPEND problems "not flagged as a DLL")
endif()

string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n([\t][^\n]*\n)*" names "${headers}")
string(REGEX MATCHALL "\t\\[ *[0-9]+\\] [^\n]+" exports "${names}")
list(TRANSFORM exports REPLACE "^\t\\[ *[0-9]+\\] " "")
if(NOT exports STREQUAL "Q7DLLFunc")
  list(APPEND problems "exports '${exports}' instead of Q7DLLFunc alone")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
list(TRANSFORM imports REPLACE "^DLL Name: " "")
# Every Windows DLL imports from KERNEL32: none found is an import table
# this check did not read.
set(upper_imports "${imports}")
list(TRANSFORM upper_imports TOUPPER)
if(NOT "KERNEL32.DLL" IN_LIST upper_imports)
  list(APPEND problems "no import of KERNEL32.dll found (imports: '${imports}')")
endif()
foreach(import IN LISTS imports)
  string(TOUPPER "${import}" name)
  string(REGEX REPLACE "\\.DLL$" "" name "${name}")
  if(NOT name IN_LIST windows_dlls)
    list(APPEND problems "imports ${import}, not a Windows system DLL")
  endif()
endforeach()

execute_process(COMMAND ${WINDRES} -i ${DLL} -O rc OUTPUT_VARIABLE resources
                ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR
   NOT resources MATCHES "LANGUAGE 9, 5[\r\n ]*\"ENG\" \"LNG\"")
  list(APPEND problems "no resource LNG/ENG in language 0x1409")
endif()
foreach(resource "20 DIALOG 105, 40, 256, 180" "21 DIALOG 0, 0, 240, 79" "101 14 /\\* RT_GROUP_ICON")
  if(NOT resources MATCHES "\n${resource}")
    list(APPEND problems "no resource '${resource}'")
  endif()
endforeach()

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "${DLL}:\n  ${text}")
endif()
message(STATUS "${DLL}: PE32 i386 DLL, exports Q7DLLFunc, imports ${imports}")
